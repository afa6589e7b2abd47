#pragma once
// How the controls tell a typed character and their hot key in a key press.

#include <cstdint>

#include "tui/view.h"

namespace klio::tui {

// A printable character, not a control key.
inline bool isTyped(const TEvent& event) {
    return event.keyDown.charCode() >= 32;
}

// Alt with the hot letter anywhere; the letter alone once the focused control had its chance at
// the key (the owner's post-process phase).
inline bool hotKeyMatches(const TView& view, const TEvent& event, std::uint8_t hot) {
    if (hot == 0) return false;
    std::uint16_t alt = getAltCode(hot);
    if (alt != 0 && event.keyDown.keyCode == alt) return true;
    bool lettersAllowed = view.owner() && view.owner()->phase() == Phase::postProcess;
    return lettersAllowed && isTyped(event) && upper866(event.keyDown.charCode()) == hot;
}

}  // namespace klio::tui
