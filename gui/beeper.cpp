/*
 * Rings the bell through Qt's application-wide beep.
 */
#include "gui/beeper.h"

#include <QApplication>

namespace klio::gui {

void BellBeeper::beep() {
    QApplication::beep();
}

}  // namespace klio::gui
