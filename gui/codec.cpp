/*
 * Converts between code page 1251 bytes and QString by way of UTF-8 strings.
 */
#include "gui/codec.h"

#include "common/codepage.h"

namespace klio::gui {

QString fromAnsi(std::string_view cp1251) {
    return QString::fromStdString(cp::cp1251ToUtf8(cp1251));
}

std::string toAnsi(const QString& text) {
    return cp::utf8ToCp1251(text.toStdString());
}

}  // namespace klio::gui
