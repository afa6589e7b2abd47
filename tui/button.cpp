/*
 * Draws a push button with a shadow and turns its triggers into its command through press(): a
 * mouse click released inside it, Space or Enter while it is focused, its title's hot key, or a
 * cmDefault broadcast. The button holds the mouse capture from press to release, and down_ marks
 * that press. Every trigger and the drawing re-check commandEnabled, so a disabled command greys
 * the button and blocks it.
 */
#include "tui/button.h"

#include <algorithm>

#include "tui/hot_keys.h"

namespace klio::tui {

TButton::TButton(const TRect& bounds, std::string title, std::uint16_t command, std::uint8_t flags)
    : TView(bounds), title_(std::move(title)), command_(command), flags_(flags) {
    options |= ofSelectable | ofFirstClick | ofPreProcess | ofPostProcess;
    eventMask |= evBroadcast;
    // A command already disabled at construction starts the view disabled.
    if (!commandEnabled(command_)) state |= sfDisabled;
}

void TButton::draw(Canvas& canvas) {
    const int w = size.x;
    const int h = size.y;
    const bool disabled = !enabled() || !commandEnabled(command_);
    std::uint8_t face = disabled      ? color(Role::buttonDisabled)
                        : focused()   ? color(Role::buttonSelected)
                        : isDefault() ? color(Role::buttonDefault)
                                      : color(Role::buttonNormal);
    std::uint8_t hot = disabled ? face : color(Role::buttonShortcut);
    std::uint8_t shadow = color(Role::buttonShadow);
    const int faceRows = std::max(1, h - 1);
    // The title sits on the middle face row: h = 3 gives row 1, and h = 2 or 1 gives row 0.
    const int titleRow = h >= 3 ? (h - 1) / 2 : 0;
    const int shift = down_ ? 1 : 0;
    canvas.fill(getExtent(), ' ', shadow);
    canvas.fill(TRect(shift, 0, w - 1 + shift, faceRows), ' ', face);
    int len = cstrlen(title_);
    // Centres the title over the w - 1 face columns: w = 12 and a 4-cell title give x = 3, plus
    // one while pressed.
    int x = std::max(0, (w - 1 - len) / 2) + shift;
    canvas.ctext(x, titleRow, title_, face, hot, w - 1);
    // A pressed button moves its face one column right and leaves out the shadow characters, so it
    // is drawn without its raised edge.
    if (!down_ && h >= 2) {
        canvas.put(w - 1, 0, 0xDC, shadow);
        for (int y = 1; y < faceRows; ++y) canvas.put(w - 1, y, 0xDB, shadow);
        for (int i = 1; i < w; ++i) canvas.put(i, h - 1, 0xDF, shadow);
    }
}

void TButton::press() {
    putEvent(TEvent::command(command_, this));
}

void TButton::handleEvent(TEvent& event) {
    const bool usable = enabled() && commandEnabled(command_);
    switch (event.what) {
        case evMouseDown:
            if (usable) {
                down_ = true;
                mouseCapture() = this;
            }
            clearEvent(event);
            break;
        case evMouseUp:
            if (down_) {
                down_ = false;
                if (mouseCapture() == this) mouseCapture() = nullptr;
                if (mouseInView(event.mouse.where)) press();
            }
            clearEvent(event);
            break;
        case evMouseMove:
            if (down_) clearEvent(event);
            break;
        case evKeyDown: {
            if (!usable) break;
            bool own = focused() && owner() && owner()->phase() == Phase::focused &&
                       (event.keyDown.charCode() == ' ' || event.keyDown.keyCode == kbEnter);
            if (own || hotKeyMatches(*this, event, hotKey(title_))) {
                press();
                clearEvent(event);
            }
            break;
        }
        case evBroadcast:
            if (event.message.command == cmDefault && isDefault() && usable && visible()) {
                press();
                clearEvent(event);
            }
            break;
        default:
            break;
    }
}

}  // namespace klio::tui
