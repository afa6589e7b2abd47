/*
 * Shows range_ rows, whose text comes from getText; focused_ is the highlighted row and top_ the
 * first row on screen. focusItem is the one method that moves the focus: it clamps the target,
 * scrolls top_ to keep that row on screen and hands the position to the optional scroll bar
 * through syncBar. A cmScrollBarChanged broadcast from that bar comes back into focusItem.
 */
#include "tui/list_viewer.h"

#include <algorithm>

#include "tui/scroll_bar.h"

namespace klio::tui {

TListViewer::TListViewer(const TRect& bounds, TScrollBar* vScrollBar)
    : TView(bounds), vScrollBar_(vScrollBar) {
    options |= ofSelectable | ofFirstClick;
    eventMask |= evBroadcast;
}

void TListViewer::syncBar() {
    if (vScrollBar_)
        vScrollBar_->setParams(focused_, 0, std::max(0, range_ - 1), std::max(1, size.y - 1), 1);
}

void TListViewer::setRange(int range) {
    range_ = std::max(0, range);
    // When the list shrinks below the focus, the focus and the top go back to row 0, not to the
    // new last row.
    if (focused_ >= range_) focused_ = 0;
    if (top_ >= range_) top_ = 0;
    syncBar();
    drawView();
}

void TListViewer::focusItem(int item) {
    drawView();
    if (range_ == 0) {
        focused_ = top_ = 0;
        syncBar();
        return;
    }
    // For example, with range_ 10, 4 rows on screen and top_ 0, item 7 sets top_ to 4, so rows 4
    // to 7 show.
    focused_ = std::clamp(item, 0, range_ - 1);
    if (focused_ < top_) top_ = focused_;
    if (focused_ >= top_ + size.y) top_ = focused_ - size.y + 1;
    syncBar();
}

void TListViewer::selectItem(int item) {
    (void)item;
    // The item number is not used; the broadcast carries this viewer.
    message(owner(), evBroadcast, cmListItemSelected, this);
}

void TListViewer::draw(Canvas& canvas) {
    const bool active = focused();
    for (int row = 0; row < size.y; ++row) {
        int item = top_ + row;
        std::uint8_t attr = color(Role::listNormal);
        // The focused row is drawn in one colour while the viewer has the focus and in another
        // while it does not.
        if (item < range_ && item == focused_)
            attr = color(active ? Role::listFocused : Role::listSelected);
        canvas.fill(TRect(0, row, size.x, row + 1), ' ', attr);
        if (item < range_) canvas.text(1, row, getText(item), attr, size.x - 1);
    }
}

void TListViewer::handleEvent(TEvent& event) {
    if (event.what == evMouseDown) {
        int item = top_ + makeLocal(event.mouse.where).y;
        // A click below the last row moves nothing, but the event is still consumed.
        if (item < range_) {
            focusItem(item);
            if (event.mouse.doubleClick) selectItem(focused_);
        }
        clearEvent(event);
    } else if (event.what == evKeyDown) {
        int target;
        switch (event.keyDown.keyCode) {
            case kbUp:
                target = focused_ - 1;
                break;
            case kbDown:
                target = focused_ + 1;
                break;
            case kbPgUp:
                // A page moves by one row less than the height, so one row stays in view.
                target = focused_ - (size.y - 1);
                break;
            case kbPgDn:
                target = focused_ + (size.y - 1);
                break;
            case kbHome:
                // Home and End go to the first and last rows on screen; Ctrl-PgUp and Ctrl-PgDn go
                // to the ends of the list. focusItem clamps every target, so range_ - 1 on an
                // empty list is harmless.
                target = top_;
                break;
            case kbEnd:
                target = top_ + size.y - 1;
                break;
            case kbCtrlPgUp:
                target = 0;
                break;
            case kbCtrlPgDn:
                target = range_ - 1;
                break;
            default:
                // Space selects the focused row, but never in an empty list. Other keys return
                // uncleared for the owner.
                if (event.keyDown.charCode() == ' ' && focused_ < range_) {
                    selectItem(focused_);
                    clearEvent(event);
                }
                return;
        }
        focusItem(target);
        clearEvent(event);
    } else if (event.what == evBroadcast && event.message.command == cmScrollBarChanged &&
               vScrollBar_ && event.message.infoPtr == vScrollBar_) {
        // When the bar reports the position focusItem has just set, nothing is done.
        if (vScrollBar_->value() != focused_) focusItem(vScrollBar_->value());
    }
}

}  // namespace klio::tui
