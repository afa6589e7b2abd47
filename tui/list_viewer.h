#pragma once
// A one-column list of rows with a focused row.

#include <string>

#include "tui/view.h"

namespace klio::tui {

class TScrollBar;

class TListViewer : public TView {
  public:
    TListViewer(const TRect& bounds, TScrollBar* vScrollBar);
    void draw(Canvas& canvas) override;
    void handleEvent(TEvent& event) override;
    virtual std::string getText(int item) const = 0;
    // A double click or Enter on a row: broadcasts cmListItemSelected to the owner.
    virtual void selectItem(int item);
    void focusItem(int item);
    void setRange(int range);
    int range() const { return range_; }
    int focusedItem() const { return focused_; }
    int topItem() const { return top_; }
    TScrollBar* vScrollBar() const { return vScrollBar_; }

  private:
    void syncBar();
    TScrollBar* vScrollBar_;
    int range_ = 0;
    int focused_ = 0;
    int top_ = 0;
};

}  // namespace klio::tui
