/*
 * Draws a label's text with its shortcut highlighted, in the selected colour while the linked view
 * has the focus. A click on the label or its hot key gives the focus to that view.
 */
#include "tui/label.h"

#include "tui/hot_keys.h"

namespace klio::tui {

TLabel::TLabel(const TRect& bounds, std::string text, TView* link)
    : TStaticText(bounds, std::move(text)), link_(link) {
    options |= ofPreProcess | ofPostProcess;
}

void TLabel::draw(Canvas& canvas) {
    bool lit = link_ && link_->focused();
    std::uint8_t attr = color(lit ? Role::labelSelected : Role::labelNormal);
    canvas.fill(getExtent(), ' ', attr);
    canvas.ctext(1, 0, text(), attr, color(Role::labelShortcut), size.x - 1);
}

void TLabel::handleEvent(TEvent& event) {
    // A label without a link ignores every event.
    if (!link_) return;
    if (event.what == evMouseDown ||
        (event.what == evKeyDown && hotKeyMatches(*this, event, hotKey(text())))) {
        link_->focus();
        clearEvent(event);
    }
}

}  // namespace klio::tui
