/*
 * Implements the text UI's program shell: a status line that turns hot keys and clicks into
 * commands, a patterned desktop, and the program object that owns the backend, the screen buffer
 * and its damage region. getEvent feeds every modal loop. It takes queued events first, then due
 * timer ticks as broadcasts; otherwise it repaints the damage and polls the backend until input
 * arrives or the next tick is due. The first TimerHold starts the tick phase, and invalidate adds
 * a view's on-screen rectangle to the damage that redraw paints. messageBox builds a sized,
 * centred dialog and runs it modally on the desktop.
 */
#include "tui/app.h"

#include <algorithm>

#include "tui/controls.h"
#include "tui/window.h"

namespace klio::tui {

namespace {
constexpr int kMinCols = 80;
// The screen is never smaller than 80 by 25, even in a smaller terminal; getEvent then lets only
// status-line commands act.
constexpr int kMinRows = 25;
// The timer ticks at 18.2 Hz, so that 18 ticks make about one second: tick k falls at
// k * 10000 / 182 ms.
constexpr std::uint64_t kTickNum = 182;
// Example: tick 1 falls at 54.9 ms and tick 18 at 989 ms.
constexpr std::uint64_t kTickDen = 10000;
// Ticks missed while the program could not run are caught up to this many, then skipped.
constexpr std::uint64_t kMaxCatchUp = 182;
}  // namespace

// ---- TStatusLine -----------------------------------------------------------------------------

TStatusLine::TStatusLine(const TRect& bounds, std::vector<Item> items)
    : TView(bounds), items_(std::move(items)) {
    options |= ofPreProcess;
}

std::vector<TStatusLine::Item> TStatusLine::defaultItems() {
    // Only Alt-X is drawn. Items with empty text are bindings for keys only: draw skips them and
    // clicks never hit them.
    return {{"~Alt-X~ Exit", kbAltX, cmQuit},
            {"", kbF10, cmMenu},
            {"", kbAltF3, cmClose},
            {"", kbF5, cmZoom},
            {"", kbCtrlF5, cmResize}};
}

void TStatusLine::draw(Canvas& canvas) {
    canvas.fill(getExtent(), ' ', kStatusNormal);
    int x = 1;
    for (const Item& item : items_) {
        if (item.text.empty()) continue;
        // A disabled item is still drawn, greyed, and keeps its room.
        std::uint8_t attr = commandEnabled(item.command) ? kStatusNormal : 0x78;
        // Each item takes its shown width plus a two-column gap; the click test below must advance
        // the same way.
        x += canvas.ctext(x, 0, item.text, attr, kStatusShortcut) + 2;
    }
}

void TStatusLine::handleEvent(TEvent& event) {
    if (event.what == evKeyDown) {
        for (const Item& item : items_) {
            if (item.keyCode == event.keyDown.keyCode && commandEnabled(item.command)) {
                event = TEvent::command(item.command);
                return;
            }
        }
    } else if (event.what == evMouseDown && mouseInView(event.mouse.where)) {
        int px = makeLocal(event.mouse.where).x;
        int x = 1;
        for (const Item& item : items_) {
            if (item.text.empty()) continue;
            int w = cstrlen(item.text);
            // The hit area reaches one column past each side of the text: an item of width 10 at x
            // = 1 answers clicks in columns 0 to 11.
            if (px >= x - 1 && px < x + w + 1 && commandEnabled(item.command)) {
                event = TEvent::command(item.command);
                return;
            }
            x += w + 2;
        }
        // A click on the status line that hits no enabled item is consumed.
        clearEvent(event);
    }
}

// ---- TDesktop --------------------------------------------------------------------------------

TDesktop::TDesktop(const TRect& bounds) : TGroup(bounds) {
    options |= ofSelectable;
}

void TDesktop::drawBackground(Canvas& canvas) {
    canvas.fill(getExtent(), pattern, kDesktopAttr);
}

// ---- TProgram --------------------------------------------------------------------------------

TProgram* TProgram::application_ = nullptr;

TProgram::TProgram(std::unique_ptr<Backend> backend)
    : TGroup(TRect(0, 0, kMinCols, kMinRows)), backend_(std::move(backend)) {
    application_ = this;
    TPoint s = backend_->size();
    // The backend's size is clamped to the minimum in each direction on its own.
    const int w = std::max(kMinCols, s.x);
    const int h = std::max(kMinRows, s.y);
    screen_.resize(w, h);
    damage_.resize(w, h);
    changeBounds(TRect(0, 0, w, h));
    statusLine_ =
        insert(std::make_unique<TStatusLine>(TRect(0, h - 1, w, h), TStatusLine::defaultItems()));
    desktop_ = insert(std::make_unique<TDesktop>(TRect(0, 1, w, h - 1)));
    // The desktop is current, so focused events go to it.
    setCurrent(desktop_);
}

TProgram::TimerHold::TimerHold() : program_(TProgram::application()) {
    // Only the first hold resets the tick phase to now; later holds share the running phase.
    if (program_ && program_->timerHolds_++ == 0) program_->startTimer();
}

TProgram::TimerHold::~TimerHold() {
    // A hold that outlives its program, or finds another program registered, leaves the count
    // alone.
    if (program_ && TProgram::application() == program_) --program_->timerHolds_;
}

void TProgram::startTimer() {
    phaseStartMs_ = backend_->now();
    phaseTicks_ = 0;
}

TProgram::~TProgram() {
    // Windows go first, while the desktop, the screen and the backend still exist: their
    // destructors may still show a message.
    if (desktop_) desktop_->removeAll();
    // Status line and desktop go after the windows, and views waiting for destruction go last.
    removeAll();
    doomed_.clear();
    if (application_ == this) application_ = nullptr;
}

void TProgram::layout() {
    statusLine_->changeBounds(TRect(0, size.y - 1, size.x, size.y));
    desktop_->changeBounds(TRect(0, 1, size.x, size.y - 1));
}

void TProgram::checkResize() {
    TPoint s = backend_->size();
    const int w = std::max(kMinCols, s.x);
    const int h = std::max(kMinRows, s.y);
    // A terminal resize that stays within the clamped size changes nothing.
    if (w == screen_.width() && h == screen_.height()) return;
    screen_.resize(w, h);
    damage_.resize(w, h);
    changeBounds(TRect(0, 0, w, h));
    layout();
}

std::uint16_t TProgram::run() {
    setState(sfModal, true);
    std::uint16_t result = execute();
    setState(sfModal, false);
    return result;
}

void TProgram::destroyLater(std::unique_ptr<TView> view) {
    // The view is kept alive until the next getEvent, so a view removed during its own handler is
    // not freed under it.
    if (view) doomed_.push_back(std::move(view));
}

bool TProgram::tickDue(std::uint64_t now) const {
    // Tick k+1 is due once elapsed ms × 182 reaches (k+1) × 10000; for k = 0 that is at 55 ms,
    // since 55 × 182 = 10010.
    return timerRuns() && (now - phaseStartMs_) * kTickNum >= (phaseTicks_ + 1) * kTickDen;
}

std::uint64_t TProgram::nextTickTime() const {
    if (!timerRuns()) return Backend::kNoDeadline;
    // Ceiling of the same formula, so the poll never wakes before the tick is due: for k = 0, the
    // ceiling of 10000 / 182 gives 55 ms.
    return phaseStartMs_ + ((phaseTicks_ + 1) * kTickDen + kTickNum - 1) / kTickNum;
}

void TProgram::markDoubleClick(TEvent& event) {
    const std::uint64_t now = backend_->now();
    // A press right after a double click cannot start another, so three quick clicks give a double
    // click followed by a single one.
    bool isDouble = !lastWasDouble_ && event.mouse.where == lastPressAt_ &&
                    now - lastPressMs_ <= kDoubleClickMs;
    event.mouse.doubleClick = isDouble;
    lastWasDouble_ = isDouble;
    lastPressAt_ = event.mouse.where;
    lastPressMs_ = now;
}

void TProgram::getEvent(TEvent& event) {
    // Views doomed during the previous event are freed now, with no handler of theirs still
    // running.
    doomed_.clear();
    event = TEvent{};
    if (!pending_.empty()) {
        event = pending_.front();
        pending_.pop_front();
        needsDrawing_ = true;
        return;
    }
    std::uint64_t now = backend_->now();
    if (tickDue(now)) {
        // due counts the ticks elapsed in the phase. Up to 182 ticks behind, each is delivered by
        // its own call. Past that, the backlog is skipped: a 20 s stall gives due 364, and one
        // broadcast carries a count raised by 364.
        const std::uint64_t due = (now - phaseStartMs_) * kTickNum / kTickDen;
        if (due > phaseTicks_ + kMaxCatchUp) {
            ticks_ += due - 1 - phaseTicks_;
            phaseTicks_ = due - 1;
        }
        ++phaseTicks_;
        ++ticks_;
        event = TEvent::broadcast(cmTimerTick);
        event.message.infoLong = static_cast<long>(ticks_);
        needsDrawing_ = true;
        return;
    }
    // Once the backend has closed, an empty event is returned.
    if (backend_->closed()) return;
    // A change made outside any event (a dialog shown straight away) has damaged the screen too.
    if (needsDrawing_ || !damage_.empty()) redraw();
    // Waits no longer than the next tick; with no timer running, it waits for input alone.
    std::optional<TEvent> input = backend_->poll(nextTickTime());
    checkResize();
    // Whatever woke the loop (input, a tick due, a resize of the terminal even where the
    // screen keeps its size) may change what is shown.
    needsDrawing_ = true;
    // With no input, the event stays empty after idle.
    if (!input) {
        idle();
        return;
    }
    event = *input;
    if (event.what == evMouseDown) markDoubleClick(event);
    // Keys and status-line clicks may be turned into commands before anything else sees them.
    if (event.what == evKeyDown ||
        (event.what == evMouseDown && statusLine_->mouseInView(event.mouse.where)))
        statusLine_->handleEvent(event);
    // While the terminal is too small only the status line's keys act (Alt-X still quits).
    if (!backend_->usable() && event.what != evCommand) event = TEvent{};
}

void TProgram::invalidate(const TView& view) {
    // A view outside any tree, other than the program itself, has nothing on screen.
    if (view.owner() == nullptr && &view != this) return;
    TRect r = view.getBounds();
    if (view.state & sfShadow) {
        // The owner darkens two columns to the right and one row below.
        r.b.x += 2;
        r.b.y += 1;
    }
    // Climbs the owners, clipping to each owner and moving into its coordinates. A hidden owner
    // means nothing is shown.
    for (const TGroup* o = view.owner(); o != nullptr; o = o->owner()) {
        if (!o->visible()) return;
        r.intersect(o->getExtent());
        r.move(o->origin.x, o->origin.y);
        if (o->owner() == nullptr && o != this) return;  // a tree not shown
    }
    damage_.add(r);
}

void TProgram::redraw() {
    if (!damage_.empty()) {
        Canvas canvas(screen_, {0, 0}, TRect(0, 0, screen_.width(), screen_.height()), &damage_);
        // The canvas is given the damage region, so only damaged cells are blanked and drawn
        // again.
        canvas.fill(getExtent(), ' ', 0x07);
        draw(canvas);
        damage_.clear();
    }
    // The cursor belongs to the deepest current view when it is focused and wants one.
    TView* v = this;
    // Follows the current chain down to the deepest current view.
    while (auto* g = dynamic_cast<TGroup*>(v)) {
        if (!g->current()) break;
        v = g->current();
    }
    std::optional<TPoint> cursor;
    // The cursor is shown only if it lies inside that view and on the screen; otherwise the
    // backend gets none.
    if (v != this && (v->state & sfCursorVis) && v->visible() && v->focused() &&
        v->getExtent().contains(v->cursor)) {
        TPoint p = v->makeGlobal(v->cursor);
        if (p.x >= 0 && p.y >= 0 && p.x < screen_.width() && p.y < screen_.height()) cursor = p;
    }
    backend_->flush(screen_, cursor, (v->state & sfCursorIns) != 0);
    needsDrawing_ = false;
}

void TProgram::handleEvent(TEvent& event) {
    TGroup::handleEvent(event);
    // The group handles the event first; a cmQuit still left then ends the program's modal run.
    if (event.what == evCommand && event.message.command == cmQuit) {
        endModal(cmQuit);
        clearEvent(event);
    }
}

// ---- messageBox ------------------------------------------------------------------------------

TRect grownBox(TRect bounds, int extraRows) {
    // The box is grown downwards, capped at the desktop height, and moved up to fit. Example: (0,
    // 0, 40, 9) with 20 extra rows and a limit of 23 ends as (0, 0, 40, 23). With no desktop, the
    // limit of 23 matches a 25-row screen.
    if (extraRows <= 0) return bounds;
    TProgram* app = TProgram::application();
    const int limit = app && app->desktop() ? app->desktop()->size.y : kMinRows - 2;
    bounds.b.y += extraRows;
    if (bounds.height() > limit) bounds.b.y = bounds.a.y + limit;
    if (bounds.b.y > limit) bounds.move(0, limit - bounds.b.y);
    if (bounds.a.y < 0) bounds.move(0, -bounds.a.y);
    return bounds;
}

std::uint16_t messageBox(std::string_view text, std::uint16_t options) {
    TProgram* app = TProgram::application();
    if (!app) return cmCancel;
    // The low two bits of options pick the title.
    static const char* const kTitles[] = {"Warning", "Error", "Information", "Confirm"};
    struct Choice {
        std::uint16_t flag;
        const char* title;
        std::uint16_t command;
    };
    static const Choice kButtons[] = {{mfYesButton, "~Y~es", cmYes},
                                      {mfNoButton, "~N~o", cmNo},
                                      {mfOKButton, "O~K~", cmOK},
                                      {mfCancelButton, "Cancel", cmCancel}};
    constexpr int kWidth = 40, kHeight = 9, kTextRows = 4;
    // The wrap width of 34 matches the static text, which runs from column 3 to column 37.
    const int needed = static_cast<int>(TStaticText::wrap(text, kWidth - 6).size());
    // The text area holds 4 rows, so text that wraps to 6 lines adds 2 rows, giving a height of
    // 11.
    const TRect box = grownBox(TRect(0, 0, kWidth, kHeight), needed - kTextRows);
    const int h = box.height();
    TDialog dialog(box, kTitles[options & 0x3]);
    // The box is built at the origin and centred when it is inserted.
    dialog.options |= ofCentered;
    dialog.insert(std::make_unique<TStaticText>(TRect(3, 2, kWidth - 3, h - 3), std::string(text)));
    int n = 0;
    for (const Choice& c : kButtons)
        if (options & c.flag) ++n;
    if (n == 0) return cmCancel;  // a box without buttons could never be closed
    // The buttons are centred: each is 10 wide with a 2-column gap, so two buttons start at 9 and
    // 21.
    int x = (kWidth - (n * 10 + (n - 1) * 2)) / 2;
    bool first = true;
    for (const Choice& c : kButtons) {
        if (!(options & c.flag)) continue;
        dialog.insert(std::make_unique<TButton>(TRect(x, h - 3, x + 10, h - 1), c.title, c.command,
                                                first ? TButton::bfDefault : TButton::bfNormal));
        first = false;
        x += 12;
    }
    // The result is the command that ended the dialog.
    return app->desktop()->execView(dialog);
}

}  // namespace klio::tui
