/*
 * Lays out cluster items column by column and draws each one as a five-cell icon, a mark and a
 * label. Mouse clicks, cursor keys, Space and hot keys are mapped onto the selected item and the
 * subclass's press. sel_ tracks the selected item, and the cursor sits on its mark cell. mark,
 * press, icon and markChar come from the subclass, which decides what value_ means.
 */
#include "tui/cluster.h"

#include <algorithm>

#include "tui/hot_keys.h"

namespace klio::tui {

TCluster::TCluster(const TRect& bounds, std::vector<std::string> items)
    : TView(bounds), items_(std::move(items)) {
    options |= ofSelectable | ofFirstClick | ofPreProcess | ofPostProcess;
    state |= sfCursorVis;
    setCursor(2, 0);
}

int TCluster::column(int item) const {
    const int rows = std::max(1, size.y);
    if (item < rows) return 0;
    int width = 0;
    // Column-major: item i lies in row i % rows, and each new column starts six cells past the
    // widest label of the column before. With rows = 2 and labels of 3, 3 and 5 cells, item 2
    // starts at column 0 + 3 + 6 = 9.
    int col = -6;
    for (int i = 0; i <= item; ++i) {
        if (i % rows == 0) {
            col += width + 6;
            width = 0;
        }
        if (i < itemCount()) width = std::max(width, cstrlen(items_[static_cast<std::size_t>(i)]));
    }
    return col;
}

TPoint TCluster::itemPosition(int item) const {
    return {column(item), item % std::max(1, size.y)};
}

int TCluster::itemAt(TPoint local) const {
    for (int i = 0; i < itemCount(); ++i) {
        TPoint p = itemPosition(i);
        // The hit area is the five-cell icon plus the label, so a click in the gap between columns
        // yields -1.
        int w = cstrlen(items_[static_cast<std::size_t>(i)]) + 5;
        if (local.y == p.y && local.x >= p.x && local.x < p.x + w) return i;
    }
    return -1;
}

void TCluster::draw(Canvas& canvas) {
    std::uint8_t normal = color(Role::clusterNormal);
    canvas.fill(getExtent(), ' ', normal);
    const bool isFocused = focused();
    for (int i = 0; i < itemCount(); ++i) {
        TPoint p = itemPosition(i);
        std::uint8_t attr = (isFocused && i == sel_) ? color(Role::clusterSelected) : normal;
        canvas.text(p.x, p.y, icon(), attr);
        if (mark(i)) canvas.put(p.x + 2, p.y, markChar(), attr);
        canvas.ctext(p.x + 5, p.y, items_[static_cast<std::size_t>(i)], attr,
                     color(Role::clusterShortcut));
    }
}

void TCluster::moveSel(int item) {
    if (item < 0 || item >= itemCount()) return;
    sel_ = item;
    TPoint p = itemPosition(item);
    setCursor(p.x + 2, p.y);
}

void TCluster::handleEvent(TEvent& event) {
    if (event.what == evMouseDown) {
        int item = itemAt(makeLocal(event.mouse.where));
        if (item >= 0) {
            moveSel(item);
            press(item);
        }
        clearEvent(event);
        return;
    }
    if (event.what != evKeyDown || itemCount() == 0) return;
    const bool own = focused() && owner() && owner()->phase() == Phase::focused;
    const int rows = std::max(1, size.y);
    int target = -1;
    if (own) {
        switch (event.keyDown.keyCode) {
            case kbUp:
                target = (sel_ + itemCount() - 1) % itemCount();
                break;
            case kbDown:
                target = (sel_ + 1) % itemCount();
                break;
            case kbLeft:
                // In a single row, Left and Right wrap like Up and Down. Otherwise they jump a
                // whole column and stop at the ends: rows = 3, seven items and sel_ = 5 give 6 for
                // Right and 2 for Left.
                target =
                    rows == 1 ? (sel_ + itemCount() - 1) % itemCount() : std::max(0, sel_ - rows);
                break;
            case kbRight:
                target =
                    rows == 1 ? (sel_ + 1) % itemCount() : std::min(itemCount() - 1, sel_ + rows);
                break;
            default:
                break;
        }
        if (target >= 0) {
            moveSel(target);
            movedTo(target);
            clearEvent(event);
            return;
        }
        if (event.keyDown.charCode() == ' ') {
            press(sel_);
            clearEvent(event);
            return;
        }
    }
    for (int i = 0; i < itemCount(); ++i) {
        std::uint8_t hot = hotKey(items_[static_cast<std::size_t>(i)]);
        // A bare letter selects an item only while this cluster is focused; otherwise
        // hotKeyMatches decides. The item is pressed only if focus() succeeds, but the key is
        // consumed either way.
        bool letterHere = own && hot && isTyped(event) && upper866(event.keyDown.charCode()) == hot;
        if (letterHere || hotKeyMatches(*this, event, hot)) {
            if (focus()) {
                moveSel(i);
                press(i);
            }
            clearEvent(event);
            return;
        }
    }
}

}  // namespace klio::tui
