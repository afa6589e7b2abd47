/*
 * An integer value within [min, max] is drawn as a track with an arrow at each end and a thumb
 * placed in proportion to the value. Mouse clicks and keys compute a new value and pass it to
 * setValue, which calls setParams. setParams clamps the value, requests a redraw, and broadcasts
 * cmScrollBarChanged to the owner only when the value really changed.
 */
#include "tui/scroll_bar.h"

#include <algorithm>

namespace klio::tui {

TScrollBar::TScrollBar(const TRect& bounds) : TView(bounds) {}

int TScrollBar::trackLength() const {
    // The two end cells hold the arrows; a bar 10 cells long has a track of 8.
    return std::max(0, (vertical() ? size.y : size.x) - 2);
}

int TScrollBar::thumbPos() const {
    int track = trackLength();
    if (track <= 0) return 1;
    if (max_ <= min_) return 1;
    // This maps min..max linearly onto cells 1..track; with track 8, range 0..100 and value 50,
    // the thumb is at 1 + 50*7/100 = 4. The product is taken in long long so large ranges do not
    // overflow.
    return 1 +
           static_cast<int>(static_cast<long long>(value_ - min_) * (track - 1) / (max_ - min_));
}

void TScrollBar::draw(Canvas& canvas) {
    std::uint8_t page = color(Role::scrollPage);
    std::uint8_t ctl = color(Role::scrollControls);
    const int len = vertical() ? size.y : size.x;
    auto at = [&](int i, std::uint8_t ch, std::uint8_t attr) {
        if (vertical())
            canvas.put(0, i, ch, attr);
        else
            canvas.put(i, 0, ch, attr);
    };
    // The track is drawn first and the thumb then overwrites one of its cells; bars of two cells
    // or fewer get no thumb.
    for (int i = 1; i < len - 1; ++i) at(i, 0xB1, page);
    at(0, vertical() ? 0x1E : 0x11, ctl);
    at(len - 1, vertical() ? 0x1F : 0x10, ctl);
    if (len > 2) at(thumbPos(), 0xFE, ctl);
}

void TScrollBar::setParams(int value, int min, int max, int pageStep, int arrowStep) {
    // An inverted range collapses to the single value min, and the value is then clamped into the
    // range.
    max = std::max(max, min);
    value = std::clamp(value, min, max);
    bool changed = value != value_;
    // Only a change of value or range redraws the bar; step sizes alone do not.
    if (changed || min != min_ || max != max_) drawView();
    value_ = value;
    min_ = min;
    max_ = max;
    pageStep_ = pageStep;
    arrowStep_ = arrowStep;
    if (changed) message(owner(), evBroadcast, cmScrollBarChanged, this);
}

void TScrollBar::handleEvent(TEvent& event) {
    if (event.what == evMouseDown) {
        TPoint p = makeLocal(event.mouse.where);
        int pos = vertical() ? p.y : p.x;
        int len = vertical() ? size.y : size.x;
        // The click is announced before the value moves, and it is consumed even when it lands on
        // the thumb and changes nothing.
        message(owner(), evBroadcast, cmScrollBarClicked, this);
        if (pos <= 0)
            setValue(value_ - arrowStep_);
        else if (pos >= len - 1)
            setValue(value_ + arrowStep_);
        else if (pos < thumbPos())
            setValue(value_ - pageStep_);
        else if (pos > thumbPos())
            setValue(value_ + pageStep_);
        clearEvent(event);
        return;
    }
    // Keys are handled only when handlesKeyboard is set and the bar is visible; unknown keys
    // return without clearing the event, so other views still receive them.
    if (event.what != evKeyDown || !handlesKeyboard || !visible()) return;
    int v = value_;
    if (vertical()) {
        switch (event.keyDown.keyCode) {
            case kbUp:
                v -= arrowStep_;
                break;
            case kbDown:
                v += arrowStep_;
                break;
            case kbPgUp:
                v -= pageStep_;
                break;
            case kbPgDn:
                v += pageStep_;
                break;
            case kbCtrlPgUp:
                v = min_;
                break;
            case kbCtrlPgDn:
                v = max_;
                break;
            default:
                return;
        }
    } else {
        switch (event.keyDown.keyCode) {
            case kbLeft:
                v -= arrowStep_;
                break;
            case kbRight:
                v += arrowStep_;
                break;
            case kbCtrlLeft:
                v -= pageStep_;
                break;
            case kbCtrlRight:
                v += pageStep_;
                break;
            case kbHome:
                v = min_;
                break;
            case kbEnd:
                v = max_;
                break;
            default:
                return;
        }
    }
    // setValue clamps, so stepping past an end stops there; for example, value 2 minus an arrow
    // step of 5 becomes min 0.
    setValue(v);
    clearEvent(event);
}

}  // namespace klio::tui
