// Where the focus goes and what taking it does: an input line reached by Tab or its hot key
// selects its text, and a window keeps its place in front after a message box over it.

#include "fixture.h"

namespace klio::tui::test {
namespace {

// A dialog with a time line holding "300" after a name line, and a label with a hot key.
struct TwoLines : TDialog {
    TwoLines() : TDialog(TRect(0, 0, 60, 10), "t") {
        name = insert(std::make_unique<TInputLine>(TRect(10, 2, 40, 3), 30));
        time = insert(std::make_unique<TInputLine>(TRect(10, 4, 20, 5), 10));
        insert(std::make_unique<TLabel>(TRect(2, 4, 9, 5), "~T~ime", time));
        time->setData("300");
        name->focus();
    }
    TInputLine* name;
    TInputLine* time;
};

TEST_F(TuiTest, AnInputLineReachedByTabOrHotKeySelectsItsTextAndTypingReplacesIt) {
    struct Case {
        const char* how;
        std::vector<std::uint16_t> reach;  // keys that bring the focus to the time line
        std::vector<std::uint16_t> edit;   // then these keys, then "20" is typed
        const char* want;
    };
    const std::uint16_t altT = getAltCode('T');
    const Case cases[] = {
        {"Tab", {kbTab}, {}, "20"},
        {"hot key", {altT}, {}, "20"},
        {"Tab, End", {kbTab}, {kbEnd}, "30020"},
        {"Tab, Home", {kbTab}, {kbHome}, "20300"},
        {"Tab, Left", {kbTab}, {kbLeft}, "30200"},
        {"Tab, Backspace", {kbTab}, {kbBack}, "20"},
        {"Tab away and back", {kbTab, kbTab, kbTab}, {}, "20"},
    };
    for (const Case& c : cases) {
        TwoLines d;
        for (std::uint16_t k : c.reach) h->key(k);
        for (std::uint16_t k : c.edit) h->key(k);
        h->type("20");
        exec(d);
        EXPECT_EQ(d.time->getData(), c.want) << c.how;
        EXPECT_EQ(d.name->getData(), "") << c.how;
    }
}

TEST_F(TuiTest, AClickOnAnInputLinePutsTheCursorThereInsteadOfSelecting) {
    TwoLines d;
    // The time line's text starts at screen column 11 (frame and the line's own margin); the
    // dialog sits at the desktop's top, screen row 1.
    h->click({12, 5}).then([&] { EXPECT_FALSE(d.time->allSelected()); }).type("7");
    exec(d);
    EXPECT_EQ(d.time->getData(), "3700");
}

// A window that shows a message box on F2, as an editor reports a refused save.
struct Reporter : TDialog {
    Reporter() : TDialog(TRect(10, 5, 50, 15), cp("Редактор")) {}
    void handleEvent(TEvent& e) override {
        if (e.what == evKeyDown && e.keyDown.keyCode == kbF2) {
            clearEvent(e);
            msgBox(TRect(), "!", "bad", mfOKButton);
            return;
        }
        TDialog::handleEvent(e);
    }
};

TEST_F(TuiTest, AWindowStaysInFrontOfTheOthersAfterAMessageBoxOverIt) {
    // A window behind, covering the whole desktop, as the control panel does.
    app->desktop()->insert(std::make_unique<TWindow>(TRect(0, 0, 80, 23), cp("Пульт"), 0));
    Reporter r;
    bool seen = false;
    h->key(kbF2).key(kbAltK).then([&] {
        seen = true;
        EXPECT_NE(h->line(6).find("Редактор"), std::string::npos) << h->line(6);
    });
    h->key(kbEsc);
    exec(r);
    EXPECT_TRUE(seen);
    EXPECT_EQ(app->desktop()->current(), app->desktop()->children().front());
}

}  // namespace
}  // namespace klio::tui::test
