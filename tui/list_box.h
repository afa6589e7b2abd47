#pragma once
// A list viewer over a list of strings.

#include <string>
#include <vector>

#include "tui/list_viewer.h"

namespace klio::tui {

class TListBox : public TListViewer {
  public:
    TListBox(const TRect& bounds, int numCols, TScrollBar* vScrollBar);
    std::string getText(int item) const override;
    // Replaces the rows; the focus goes to the first row.
    void newList(std::vector<std::string> items);
    const std::vector<std::string>& list() const { return items_; }

  private:
    std::vector<std::string> items_;
};

}  // namespace klio::tui
