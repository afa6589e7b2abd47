#pragma once
// A one-line text field that holds at most a given number of characters.

#include <string>
#include <string_view>

#include "tui/view.h"

namespace klio::tui {

class TInputLine : public TView {
  public:
    TInputLine(const TRect& bounds, int maxLen);
    void draw(Canvas& canvas) override;
    void handleEvent(TEvent& event) override;
    std::string getData() const { return data_; }
    void setData(std::string_view text);
    int maxLen() const { return maxLen_; }
    int curPos() const { return curPos_; }
    int firstPos() const { return firstPos_; }
    // True while the whole text is selected: the next typed character replaces it.
    bool allSelected() const { return allSelected_; }
    // Taking the focus selects the whole text, so that typing replaces what the line held; a
    // click then puts the cursor where it points instead.
    void selectedChanged(bool nowSelected) override;

  protected:
    std::string data_;
    bool selectsOnFocus_ = true;

  private:
    void fitCursor();
    void dropSelection();
    int maxLen_;
    int curPos_ = 0;
    int firstPos_ = 0;
    bool allSelected_ = false;
};

}  // namespace klio::tui
