/*
 * Tests of the text-mode view library, driven by a scripted harness `h`. Each test queues keys,
 * clicks, time advances and `then` checks in `h`. It then runs a dialog with `exec` or the whole
 * application with `app->run()`, and that run consumes the script as its input. A `then` check
 * runs at its place in the script, so it sees the state between two events. FormDialog, TimerUser
 * and the fixture's CommandLog are inserted into that state, and the checks read their fields and
 * pointers.
 */
#include "fixture.h"

namespace klio::tui::test {
namespace {

// Commands of the two buttons of FormDialog; the tests compare them with `log->last` after a
// press.
constexpr std::uint16_t cmFirst = 300;
constexpr std::uint16_t cmSecond = 301;

// A dialog: input line, hidden input line, disabled input line, input line, two buttons.
struct FormDialog : TDialog {
    // The dialog's top-left corner is (5,2) on the desktop; the mouse test adds these to in-dialog
    // coordinates to find screen cells.
    FormDialog() : TDialog(TRect(5, 2, 65, 16), "Form") {
        // Insertion order is the order Tab walks, as the first test checks; `insert` takes the
        // unique_ptr and hands back a raw pointer kept in the fields below.
        a = insert(std::make_unique<TInputLine>(TRect(2, 2, 20, 3), 20));
        hidden = insert(std::make_unique<TInputLine>(TRect(2, 3, 20, 4), 20));
        disabled = insert(std::make_unique<TInputLine>(TRect(2, 4, 20, 5), 20));
        b = insert(std::make_unique<TInputLine>(TRect(2, 5, 20, 6), 20));
        // The label is linked to `b`, so its hot key Alt+L focuses `b` rather than the label
        // itself.
        label = insert(std::make_unique<TLabel>(TRect(22, 5, 30, 6), "~L~ine", b));
        first = insert(
            std::make_unique<TButton>(TRect(2, 8, 14, 10), "~F~irst", cmFirst, TButton::bfDefault));
        second = insert(std::make_unique<TButton>(TRect(16, 8, 28, 10), "~S~econd", cmSecond,
                                                  TButton::bfNormal));
        log = insert(std::make_unique<CommandLog>());
        // Hiding and disabling come after every view is inserted, so the dialog starts with `a`
        // focused and these two out of the Tab cycle.
        hidden->hide();
        disabled->setEnabled(false);
    }
    // Raw pointers into views the dialog holds, valid as long as `d` lives.
    TInputLine *a, *hidden, *disabled, *b;
    TLabel* label;
    TButton *first, *second;
    CommandLog* log;
};

TEST_F(TuiTest, TabFollowsInsertionOrderAndSkipsHiddenAndDisabledViews) {
    FormDialog d;
    std::vector<TView*> seen;
    // Records the focused view at this point of the script.
    auto record = [&] { seen.push_back(d.current()); };
    // Traced: a at start; Tab gives b (hidden, disabled and the label are passed over), then
    // first, then second.
    h->then(record).key(kbTab).then(record).key(kbTab).then(record).key(kbTab).then(record);
    // Tab from the last button wraps to a, Shift+Tab goes back to second, and Esc ends the run
    // with cmCancel.
    h->key(kbTab).then(record).key(kbShiftTab).then(record).key(kbEsc);
    EXPECT_EQ(exec(d), cmCancel);
    std::vector<TView*> expected = {d.a, d.b, d.first, d.second, d.a, d.second};
    EXPECT_EQ(seen, expected);
}

TEST_F(TuiTest, HidingTheFocusedViewMovesTheFocusOn) {
    FormDialog d;
    EXPECT_EQ(d.current(), d.a);
    // Hiding the focused view moves the focus to the next selectable view, here b, skipping the
    // hidden and the disabled lines.
    d.a->hide();
    EXPECT_EQ(d.current(), d.b);
    d.hidden->select();
    EXPECT_EQ(d.current(), d.b) << "a hidden view cannot take the focus";
    // Once shown, the same view can be selected.
    d.hidden->show();
    d.hidden->select();
    EXPECT_EQ(d.current(), d.hidden);
}

TEST_F(TuiTest, HotKeysPressButtonsAndFocusLabelledViews) {
    FormDialog d;
    // On an input line a plain letter is typed; Alt+letter still reaches the button.
    h->type("s").then([&] {
        EXPECT_EQ(d.a->getData(), "s");
        EXPECT_EQ(d.log->last, 0);
    });
    h->key(getAltCode('S')).then([&] { EXPECT_EQ(d.log->last, cmSecond); });
    // Alt+L focuses the line the label is linked to.
    h->key(getAltCode('L')).then([&] { EXPECT_EQ(d.current(), d.b); });
    // With the focus on a button, the letter alone presses the other button.
    h->key(kbTab).then([&] { EXPECT_EQ(d.current(), d.first); });
    // From a focused button the bare hot letter presses the other button; each `then` sees the
    // command of the key just before it.
    h->type("s").then([&] { EXPECT_EQ(d.log->last, cmSecond); });
    h->type("f").then([&] { EXPECT_EQ(d.log->last, cmFirst); });
    h->key(kbEsc);
    exec(d);
    // No steps left over means Esc was the last event read and nothing ended the dialog earlier.
    EXPECT_EQ(h->pending(), 0u);
}

TEST_F(TuiTest, EnterPressesTheDefaultButtonOrTheFocusedOne) {
    FormDialog d;
    // With the focus on input line `a`, Enter goes to the default button First.
    h->key(kbEnter).then([&] { EXPECT_EQ(d.log->last, cmFirst); });
    // Three Tabs from a: b, first, second.
    h->key(kbTab).key(kbTab).key(kbTab).then([&] { EXPECT_EQ(d.current(), d.second); });
    h->key(kbEnter).then([&] { EXPECT_EQ(d.log->last, cmSecond); });
    // Space presses the focused button Second again, so `last` stays cmSecond.
    h->type(" ").then([&] { EXPECT_EQ(d.log->last, cmSecond); });
    h->key(kbEsc);
    exec(d);
}

TEST_F(TuiTest, ModalRunEndsWithTheCommandThatEndedIt) {
    struct Case {
        std::uint16_t command;
        std::uint16_t expected;
    };
    // Whatever command the single button carries is what `exec` returns.
    for (Case c :
         {Case{cmOK, cmOK}, Case{cmCancel, cmCancel}, Case{cmYes, cmYes}, Case{cmNo, cmNo}}) {
        TDialog d(TRect(0, 0, 30, 8), "x");
        d.insert(std::make_unique<TButton>(TRect(2, 2, 12, 4), "Go", c.command, TButton::bfNormal));
        // The one button is the focused view, so Enter presses it though it is not the default.
        h->key(kbEnter);
        EXPECT_EQ(exec(d), c.expected) << c.command;
        // `exec` inserts the dialog for the run and removes it after, so the next loop turn starts
        // from a dialog with no owner.
        EXPECT_EQ(d.owner(), nullptr) << "the dialog is taken out of the desktop again";
    }
}

TEST_F(TuiTest, CloseKeyEndsOnlyDialogsThatHaveACloseIcon) {
    TDialog closable(TRect(0, 0, 30, 8), "x");
    // A TDialog built as is has a close icon, so Alt+F3 ends it with cmCancel.
    h->key(kbAltF3);
    EXPECT_EQ(exec(closable), cmCancel);

    TDialog fixed(TRect(0, 0, 30, 8), "x");
    // With no window flags, Alt+F3, F5 and Ctrl+F5 change nothing, so the bounds stay as built.
    fixed.flags = 0;
    h->key(kbAltF3).key(kbF5).key(kbCtrlF5).then(
        [&] { EXPECT_EQ(fixed.getBounds(), TRect(0, 0, 30, 8)); });
    EXPECT_EQ(exec(fixed), cmInputClosed) << "nothing ended it until the script ran out";
}

TEST_F(TuiTest, MouseClickFocusesAndPressesButtons) {
    FormDialog d;  // at (5,2) on the desktop, which starts on screen row 1
    // Screen cell of Second's corner: x = 5 + 16 = 21, y = 1 + 2 + 8 = 11; the click at x 24 lands
    // inside its 12-column face.
    const TPoint second{5 + 16, 1 + 2 + 8};
    h->click({second.x + 3, second.y}).then([&] {
        EXPECT_EQ(d.log->last, cmSecond);
        EXPECT_EQ(d.current(), d.second);
    });
    h->click({5 + 2 + 2, 1 + 2 + 5}).then([&] { EXPECT_EQ(d.current(), d.b); });
    // Pressing on a button and releasing elsewhere does not press it.
    h->press({5 + 2 + 1, 1 + 2 + 8}).release({0, 0}).then([&] {
        EXPECT_EQ(d.log->last, cmSecond);
    });
    h->key(kbEsc);
    exec(d);
}

TEST_F(TuiTest, WindowsMoveWithMouseAndKeyboardOnlyWhereTheirFlagsAllow) {
    TDialog d(TRect(10, 5, 40, 15), "Dlg");  // wfMove | wfClose
    // The dialog's top row is screen row 6 (desktop row 5 + 1). Dragging from (20,6) to (25,8)
    // moves it by (5,2), from (10,5) to (15,7).
    h->press({10 + 10, 1 + 5}).release({10 + 15, 1 + 7}).then([&] {
        EXPECT_EQ(d.getBounds(), TRect(15, 7, 45, 17));
    });
    // Ctrl+F5 starts a keyboard move: Left and Up shift it by (−1,−1) to (14,6). Shift+Right would
    // grow it, which this dialog's flags do not allow, and Enter ends the move.
    h->key(kbCtrlF5).key(kbLeft).key(kbUp).key(kbShiftRight).key(kbEnter).then([&] {
        EXPECT_EQ(d.getBounds(), TRect(14, 6, 44, 16)) << "no growing without wfGrow";
    });
    h->key(kbEsc);
    exec(d);
}

TEST_F(TuiTest, AltXEndsTheApplication) {
    h->advance(100).key(kbAltX);
    EXPECT_EQ(app->run(), cmQuit);
}

TEST_F(TuiTest, TimerTicksAt18Point2HzOfTestTime) {
    auto* log = app->desktop()->insert(std::make_unique<CommandLog>());
    // The hold keeps the timer running for the whole test; without one the program does not tick,
    // as the idle test shows.
    const TProgram::TimerHold timer;
    // The counts fit floor(ms × 18.2 / 1000): 54 gives 0, 55 gives 1, 988 gives 17, 990 gives 18,
    // 10000 gives 182. A flat 55 ms period would give only 181 at ten seconds.
    h->advance(54).then([&] { EXPECT_EQ(log->ticks, 0); });
    h->advance(1).then([&] { EXPECT_EQ(log->ticks, 1); });
    h->advance(933).then([&] { EXPECT_EQ(log->ticks, 17); });  // 988 ms
    h->advance(2).then([&] { EXPECT_EQ(log->ticks, 18); });    // 990 ms: 18 ticks ~ 0.99 s
    // 990 + 9010 brings test time to 10000 ms.
    h->advance(10000 - 990).then([&] { EXPECT_EQ(log->ticks, 182); });
    h->key(kbAltX);
    app->run();
    EXPECT_EQ(app->ticks(), 182u);
}

// Holds the timer from the key 't' to the key 's', as a countdown holds it while it runs.
struct TimerUser : TView {
    // Zero-sized, so it is never hit or shown; ofPostProcess lets it see key events in the
    // post-process phase without holding the focus.
    TimerUser() : TView(TRect(0, 0, 0, 0)) { options |= ofPostProcess; }
    void handleEvent(TEvent& e) override {
        if (e.what != evKeyDown) return;
        // `emplace` on a held optional drops the old hold first, so a second 't' starts a new
        // hold.
        if (e.keyDown.keyCode == keyForChar('t')) hold.emplace();
        if (e.keyDown.keyCode == keyForChar('s')) hold.reset();
    }
    std::optional<TProgram::TimerHold> hold;
};

// Idle, nothing wakes the loop: no tick without a hold, and no drawing without an event.
TEST_F(TuiTest, IdleProgramNeitherTicksNorDraws) {
    auto* log = app->desktop()->insert(std::make_unique<CommandLog>());
    app->desktop()->insert(std::make_unique<TimerUser>());
    int drawn = 0;
    // Taken after 10 ms, when the first drawing is done; the count must not grow over the idle ten
    // seconds after.
    h->advance(10).then([&] { drawn = h->flushes(); });
    h->advance(10000).then([&] {
        EXPECT_EQ(log->ticks, 0);
        EXPECT_EQ(h->flushes(), drawn);
    });
    // A hold taken later starts its own phase: the first tick comes 55 ms after it.
    h->key(keyForChar('t')).advance(54).then([&] { EXPECT_EQ(log->ticks, 0); });
    h->advance(1).then([&] { EXPECT_EQ(log->ticks, 1); });
    // Releasing at 's' stops the ticks: still 1 after five seconds.
    h->key(keyForChar('s')).advance(5000).then([&] { EXPECT_EQ(log->ticks, 1); });
    h->key(kbAltX);
    app->run();
}

TEST_F(TuiTest, ScreenShowsDesktopStatusLineAndBlankTopRow) {
    h->then([&] {
        EXPECT_EQ(h->line(0), std::string(80, ' '));
        // "▒" is three UTF-8 bytes, so 9 bytes are the first three desktop cells.
        EXPECT_EQ(h->line(1).substr(0, 9), "▒▒▒");
        EXPECT_EQ(h->line(24).substr(0, 12), " Alt-X Exit ");
        // Column 1 of the status row is the first letter of "Alt-X", drawn in the shortcut colour.
        EXPECT_EQ(h->cell(1, 24).attr, kStatusShortcut);
    });
    app->run();
}

TEST_F(TuiTest, OnlyChangedCellsReachTheBackend) {
    // The 80×23 dialog covers the whole desktop, so only its own cells can change.
    TDialog d(TRect(0, 0, 80, 23), "Full");
    auto* line = d.insert(std::make_unique<TInputLine>(TRect(2, 2, 40, 3), 40));
    std::size_t before = 0;
    h->then([&] { before = h->cellsWritten(); }).type("x").then([&] {
        // The typed letter and nothing else changed (the cursor moved, no cell for it).
        EXPECT_EQ(h->cellsWritten() - before, 1u);
        // The cursor is two columns into the line after one letter, on screen row 1 + 2; moving it
        // writes no cell.
        EXPECT_EQ(h->cursor(), std::optional<TPoint>(TPoint{2 + 2, 1 + 2}));
    });
    h->key(kbEsc);
    exec(d);
    EXPECT_EQ(line->getData(), "x");
}

TEST_F(TuiTest, LargerTerminalGivesALargerDesktop) {
    h->resizeTo(100, 30).then([&] {
        // The desktop keeps row 0 free above it and the status row below it: rows 1 to 28 of 30.
        EXPECT_EQ(app->desktop()->getBounds(), TRect(0, 1, 100, 29));
        EXPECT_EQ(h->line(29).substr(0, 11), " Alt-X Exit");
    });
    app->run();
}

TEST_F(TuiTest, DisabledCommandsDoNothing) {
    TView::disableCommand(cmQuit);
    // The first Alt+X is dropped while cmQuit is disabled. Had it quit, the rest of the script
    // would be left over and `pending` would not be 0.
    h->key(kbAltX).then([&] { TView::enableCommand(cmQuit); }).key(kbAltX);
    EXPECT_EQ(app->run(), cmQuit);
    EXPECT_EQ(h->pending(), 0u);
}

}  // namespace
}  // namespace klio::tui::test
