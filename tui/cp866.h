#pragma once
// Our own texts are written in UTF-8 in the source; the screen, the views and the stores hold
// code page 866. Every window converts its words through this one helper.

#include <string>
#include <string_view>

#include "common/codepage.h"

namespace klio::tui {

inline std::string cp866(std::string_view utf8) {
    return cp::utf8ToCp866(utf8);
}

}  // namespace klio::tui
