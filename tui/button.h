#pragma once
// A push button: a click, Space or Enter on it, or its hot key, sends its command.

#include <cstdint>
#include <string>

#include "tui/view.h"

namespace klio::tui {

class TButton : public TView {
  public:
    enum : std::uint8_t { bfNormal = 0x00, bfDefault = 0x01 };
    TButton(const TRect& bounds, std::string title, std::uint16_t command, std::uint8_t flags);
    void draw(Canvas& canvas) override;
    void handleEvent(TEvent& event) override;
    // Sends the button's command, as a click does.
    virtual void press();
    bool isDefault() const { return (flags_ & bfDefault) != 0; }
    std::uint16_t command() const { return command_; }
    const std::string& title() const { return title_; }

  private:
    std::string title_;
    std::uint16_t command_;
    std::uint8_t flags_;
    bool down_ = false;
};

}  // namespace klio::tui
