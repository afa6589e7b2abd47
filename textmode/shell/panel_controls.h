#pragma once
// The control panel's own controls: the password line, the pick list and the mode buttons.

#include <functional>
#include <string>
#include <string_view>

#include "tui/controls.h"

namespace klio::textmode {

// An input line that shows one star per typed character and keeps the real text hidden.
// The cursor cannot be moved inside it: only appending and Backspace (or Left arrow) edit it.
class TPasswordLine : public tui::TInputLine {
  public:
    static constexpr int kMaxLen = 120;

    TPasswordLine(const tui::TRect& bounds, std::function<void()> onSubmit);
    ~TPasswordLine() override;

    void handleEvent(tui::TEvent& event) override;
    // The hidden text, in code page 866.
    std::string getData() const { return hidden_; }
    // Sets the hidden text and shows `text` itself (the panel only ever passes "").
    void setData(std::string_view text);

  private:
    void wipe();
    std::string hidden_;
    std::function<void()> onSubmit_;
};

// The panel's list: Enter or a double click picks the focused row.
class TPickList : public tui::TListBox {
  public:
    TPickList(const tui::TRect& bounds, tui::TScrollBar* scrollBar, std::function<void()> onPick);
    void handleEvent(tui::TEvent& event) override;

  private:
    std::function<void()> onPick_;
};

// The four work modes; the value is the mode's number.
class TModeButtons : public tui::TRadioButtons {
  public:
    using tui::TRadioButtons::TRadioButtons;
};

}  // namespace klio::textmode
