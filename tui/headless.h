#pragma once
// The test backend: an in-memory screen, scripted input and a clock the script advances.
//
// A test queues input and checkpoints, then runs the program code (app.run(), msgBox, execView);
// the event loop consumes the script in order. When the script is used up the input counts as
// closed and every modal loop ends with cmInputClosed, so a test never hangs.

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "tui/screen.h"

namespace klio::tui {

class HeadlessBackend : public Backend {
  public:
    explicit HeadlessBackend(int width = 80, int height = 25);

    // ---- script ----
    HeadlessBackend& key(std::uint16_t keyCode);
    HeadlessBackend& type(std::string_view utf8);  // each character as a typed key (866)
    HeadlessBackend& press(TPoint where);
    HeadlessBackend& release(TPoint where);
    HeadlessBackend& click(TPoint where);
    HeadlessBackend& doubleClick(TPoint where);
    HeadlessBackend& advance(std::uint64_t ms);
    // Runs `check` when the script reaches it; the screen is up to date at that moment.
    HeadlessBackend& then(std::function<void()> check);
    HeadlessBackend& resizeTo(int width, int height);
    std::size_t pending() const { return script_.size(); }

    // ---- screen ----
    std::vector<std::string> lines() const;
    std::string line(int y) const;
    // The text of a rectangle, rows joined with '\n'.
    std::string text(const TRect& r) const;
    Cell cell(int x, int y) const { return screen_.at(x, y); }
    std::optional<TPoint> cursor() const { return cursor_; }
    std::size_t cellsWritten() const { return cellsWritten_; }
    int flushes() const { return flushes_; }

    // ---- Backend ----
    TPoint size() const override { return {width_, height_}; }
    std::uint64_t now() override { return now_; }
    std::optional<TEvent> poll(std::uint64_t deadline) override;
    bool closed() const override { return closed_; }
    void flush(const ScreenBuffer& screen, std::optional<TPoint> cursor,
               bool insertCursor) override;

  private:
    struct Advance {
        std::uint64_t ms;
    };
    struct Resize {
        int width, height;
    };
    using Step = std::variant<TEvent, Advance, std::function<void()>, Resize>;
    void push(Step step);
    std::deque<Step> script_;
    int width_, height_;
    std::uint64_t now_ = 0;
    bool closed_ = false;
    ScreenBuffer screen_;
    std::optional<TPoint> cursor_;
    std::size_t cellsWritten_ = 0;
    int flushes_ = 0;
};

}  // namespace klio::tui
