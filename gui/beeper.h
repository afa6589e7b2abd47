#pragma once
// The default beep of the desktop edition behind one interface: the X bell in the program,
// a counter in tests.

namespace klio::gui {

class Beeper {
  public:
    virtual ~Beeper() = default;
    virtual void beep() = 0;
};

// Rings the display's bell.
class BellBeeper final : public Beeper {
  public:
    void beep() override;
};

}  // namespace klio::gui
