#include "tui/list_box.h"

namespace klio::tui {

TListBox::TListBox(const TRect& bounds, int numCols, TScrollBar* vScrollBar)
    : TListViewer(bounds, vScrollBar) {
    (void)numCols;  // one column is all the program uses
    setRange(0);
}

std::string TListBox::getText(int item) const {
    if (item < 0 || item >= static_cast<int>(items_.size())) return {};
    return items_[static_cast<std::size_t>(item)];
}

void TListBox::newList(std::vector<std::string> items) {
    items_ = std::move(items);
    drawView();  // the rows change even where their number does not
    setRange(static_cast<int>(items_.size()));
    focusItem(0);
}

}  // namespace klio::tui
