#pragma once
// The widget boundary of the desktop edition: names live in memory in code page 1251, Qt's
// widgets hold QString. A character 1251 cannot hold becomes "?".

#include <QString>
#include <string>
#include <string_view>

namespace klio::gui {

QString fromAnsi(std::string_view cp1251);
std::string toAnsi(const QString& text);

}  // namespace klio::gui
