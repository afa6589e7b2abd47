#include "tui/headless.h"

#include <algorithm>

#include "common/codepage.h"

namespace klio::tui {

HeadlessBackend::HeadlessBackend(int width, int height)
    : width_(width), height_(height), screen_(width, height) {}

// A step queued after the script ran out opens the input again, so that one backend can
// serve several runs of the program in a test.
void HeadlessBackend::push(Step step) {
    script_.push_back(std::move(step));
    closed_ = false;
}

HeadlessBackend& HeadlessBackend::key(std::uint16_t keyCode) {
    push(TEvent::key(keyCode));
    return *this;
}

HeadlessBackend& HeadlessBackend::type(std::string_view utf8) {
    // The whole string is converted to code page 866 first, so a two-byte Cyrillic letter in UTF-8
    // becomes a single key.
    for (char c : cp::utf8ToCp866(utf8)) key(keyForChar(static_cast<std::uint8_t>(c)));
    return *this;
}

namespace {
TEvent mouseEvent(std::uint16_t what, TPoint where) {
    TEvent e;
    e.what = what;
    e.mouse.where = where;
    // Only the press carries the left button; a release reports no buttons held.
    e.mouse.buttons = what == evMouseDown ? mbLeftButton : 0;
    return e;
}
}  // namespace

HeadlessBackend& HeadlessBackend::press(TPoint where) {
    push(mouseEvent(evMouseDown, where));
    return *this;
}

HeadlessBackend& HeadlessBackend::release(TPoint where) {
    push(mouseEvent(evMouseUp, where));
    return *this;
}

HeadlessBackend& HeadlessBackend::click(TPoint where) {
    return press(where).release(where);
}

HeadlessBackend& HeadlessBackend::doubleClick(TPoint where) {
    // The two clicks are separated by an Advance step of 50 ms on the virtual clock.
    return click(where).advance(50).click(where);
}

HeadlessBackend& HeadlessBackend::advance(std::uint64_t ms) {
    push(Advance{ms});
    return *this;
}

HeadlessBackend& HeadlessBackend::then(std::function<void()> check) {
    push(std::move(check));
    return *this;
}

HeadlessBackend& HeadlessBackend::resizeTo(int width, int height) {
    push(Resize{width, height});
    return *this;
}

std::optional<TEvent> HeadlessBackend::poll(std::uint64_t deadline) {
    while (!script_.empty()) {
        Step& step = script_.front();
        if (auto* e = std::get_if<TEvent>(&step)) {
            TEvent event = *e;
            script_.pop_front();
            return event;
        }
        if (auto* a = std::get_if<Advance>(&step)) {
            // An Advance may be eaten in parts: with now 0, deadline 100 and Advance 300, the
            // clock moves to 100 and 200 ms stay queued. A following poll with deadline 250 then
            // leaves 50.
            if (now_ >= deadline) return std::nullopt;
            std::uint64_t step_ms = std::min(a->ms, deadline - now_);
            now_ += step_ms;
            a->ms -= step_ms;
            if (a->ms == 0) script_.pop_front();
            // Reaching the deadline returns no event, so the caller's timers can run before the
            // rest of the Advance.
            if (now_ >= deadline) return std::nullopt;
            continue;
        }
        if (auto* r = std::get_if<Resize>(&step)) {
            width_ = r->width;
            height_ = r->height;
            screen_.resize(width_, height_);
            script_.pop_front();
            // No event is returned, which hands control back so the caller can read the new
            // size().
            return std::nullopt;
        }
        // The check is popped before it runs. A check that opens a modal loop polls again, and it
        // must not meet itself at the front.
        auto check = std::move(std::get<std::function<void()>>(step));
        script_.pop_front();
        check();
    }
    closed_ = true;
    return std::nullopt;
}

void HeadlessBackend::flush(const ScreenBuffer& screen, std::optional<TPoint> cursor,
                            bool insertCursor) {
    (void)insertCursor;
    ++flushes_;
    // The stored screen follows whatever size the program draws at.
    if (screen_.width() != screen.width() || screen_.height() != screen.height())
        screen_.resize(screen.width(), screen.height());
    for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x)
            if (!(screen_.at(x, y) == screen.at(x, y))) {
                screen_.at(x, y) = screen.at(x, y);
                ++cellsWritten_;
            }
    cursor_ = cursor;
}

std::vector<std::string> HeadlessBackend::lines() const {
    std::vector<std::string> out;
    for (int y = 0; y < screen_.height(); ++y) out.push_back(screen_.lineUtf8(y));
    return out;
}

std::string HeadlessBackend::line(int y) const {
    return screen_.lineUtf8(y);
}

std::string HeadlessBackend::text(const TRect& r) const {
    std::string out;
    // The rectangle is half-open: rows a.y to b.y-1 and columns a.x to b.x-1.
    for (int y = r.a.y; y < r.b.y; ++y) {
        if (y > r.a.y) out += '\n';
        for (int x = r.a.x; x < r.b.x; ++x) cp::appendUtf8(out, cellToUnicode(screen_.at(x, y).ch));
    }
    return out;
}

}  // namespace klio::tui
