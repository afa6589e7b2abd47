#pragma once
// The application: status line, desktop and the event loop with its 18.2 Hz timer tick.

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "tui/view.h"

namespace klio::tui {

class TStatusLine : public TView {
  public:
    struct Item {
        std::string text;  // empty: a key without a label
        std::uint16_t keyCode;
        std::uint16_t command;
    };
    TStatusLine(const TRect& bounds, std::vector<Item> items);
    // The default line: "~Alt-X~ Exit" and the keys F10, Alt-F3, F5, Ctrl-F5.
    static std::vector<Item> defaultItems();
    void draw(Canvas& canvas) override;
    void handleEvent(TEvent& event) override;
    const std::vector<Item>& items() const { return items_; }

  private:
    std::vector<Item> items_;
};

class TDesktop : public TGroup {
  public:
    explicit TDesktop(const TRect& bounds);
    std::uint8_t pattern = kDesktopChar;

  protected:
    void drawBackground(Canvas& canvas) override;
};

// The program object: owns the backend and the screen, runs the event loop. One exists at a time.
class TProgram : public TGroup {
  public:
    explicit TProgram(std::unique_ptr<Backend> backend);
    ~TProgram() override;

    static TProgram* application() { return application_; }

    TDesktop* desktop() const { return desktop_; }
    TStatusLine* statusLine() const { return statusLine_; }
    Backend& backend() const { return *backend_; }
    const ScreenBuffer& screen() const { return screen_; }

    // Runs the application until Alt-X (cmQuit) or the end of input; returns the ending command.
    std::uint16_t run();

    // Keeps the timer ticking for as long as it lives. With no hold the loop sleeps until
    // input comes: an idle program wakes for nothing. Ticks count from the first hold; a
    // later hold after a pause starts a fresh 18.2 Hz phase, the count goes on.
    class TimerHold {
      public:
        TimerHold();
        ~TimerHold();
        TimerHold(const TimerHold&) = delete;
        TimerHold& operator=(const TimerHold&) = delete;

      private:
        TProgram* program_;
    };

    // The next event: queued events first, then timer ticks that are due, then input. Returns
    // evNothing after idle time. The screen is drawn before the loop waits, and only when an
    // event was handed out since the last drawing: nothing else changes the views.
    void getEvent(TEvent& event);
    void putEvent(const TEvent& event) { pending_.push_back(event); }
    void handleEvent(TEvent& event) override;
    virtual void idle() {}
    // Draws the invalidated views (and what overlaps them) and lets the backend write what
    // changed.
    void redraw();
    // Marks the cells `view` (and its shadow) covers on the screen as damaged; nothing while the
    // view is not in this program's tree or lies inside a hidden group.
    void invalidate(const TView& view);
    // How many views have been drawn since the program started: one per view per update that
    // drew it. Tests and benchmarks read it to see what an update repainted.
    std::uint64_t viewsPainted() const { return viewsPainted_; }
    void countPaint() { ++viewsPainted_; }

    std::uint64_t ticks() const { return ticks_; }
    bool inputClosed() const { return backend_->closed() && pending_.empty(); }

    static constexpr std::uint64_t kDoubleClickMs = 440;

    // Destroys a view at the start of the next loop turn (a window closing itself).
    void destroyLater(std::unique_ptr<TView> view);

  private:
    void layout();
    void checkResize();
    void startTimer();
    bool timerRuns() const { return timerHolds_ > 0; }
    bool tickDue(std::uint64_t now) const;
    std::uint64_t nextTickTime() const;
    void markDoubleClick(TEvent& event);

    static TProgram* application_;
    std::unique_ptr<Backend> backend_;
    ScreenBuffer screen_;
    DamageMap damage_;
    std::uint64_t viewsPainted_ = 0;
    std::deque<TEvent> pending_;
    std::vector<std::unique_ptr<TView>> doomed_;
    TDesktop* desktop_ = nullptr;
    TStatusLine* statusLine_ = nullptr;
    int timerHolds_ = 0;
    std::uint64_t phaseStartMs_ = 0;  // when the timer (re)started
    std::uint64_t phaseTicks_ = 0;    // ticks since then
    std::uint64_t ticks_ = 0;         // ticks of the whole run
    bool needsDrawing_ = true;
    std::uint64_t lastPressMs_ = 0;
    TPoint lastPressAt_{-1, -1};
    bool lastWasDouble_ = false;
};

class TApplication : public TProgram {
  public:
    using TProgram::TProgram;
};

// A message box's bounds grown by `extraRows` so that a long text shows whole: the box grows
// downwards and moves up where the desktop ends; it never grows taller than the desktop.
TRect grownBox(TRect bounds, int extraRows);

// The standard message box: a 40 by 9 box centred on the desktop (taller for a text of more than
// four lines) with the title "Warning", "Error", "Information" or "Confirm" and the buttons of the
// flags; returns cmOK, cmCancel, cmYes or cmNo.
std::uint16_t messageBox(std::string_view text, std::uint16_t options);

}  // namespace klio::tui
