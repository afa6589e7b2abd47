#pragma once
// The About box, shown once while the program starts: the program's picture and its name.
// OK or Enter closes it.

#include "gui/dialog.h"

namespace klio::desktop {

class AboutBox : public gui::Dialog {
  public:
    explicit AboutBox(QWidget* parent);
};

}  // namespace klio::desktop
