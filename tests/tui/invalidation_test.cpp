// An update draws only the views that changed (and what overlaps them). Each case changes one
// thing and checks that the screen then equals a full repaint, and that views away from the
// change were not drawn again.

#include <functional>

#include "fixture.h"

namespace klio::tui::test {
namespace {

// A view that counts how often it is drawn and shows one letter.
struct PaintCounter : TView {
    PaintCounter(const TRect& r, char letter) : TView(r), letter(letter) {}
    void draw(Canvas& canvas) override {
        ++paints;
        canvas.fill(getExtent(), static_cast<std::uint8_t>(letter), color(Role::interior));
    }
    char letter;
    int paints = 0;
};

class InvalidationTest : public TuiTest {
  protected:
    void SetUp() override {
        TuiTest::SetUp();
        window =
            app->desktop()->insert(std::make_unique<TWindow>(TRect(2, 1, 62, 19), cp("Окно"), 1));
        input = window->insert(std::make_unique<TInputLine>(TRect(3, 2, 30, 3), 40));
        left = window->insert(std::make_unique<PaintCounter>(TRect(3, 5, 20, 10), 'L'));
        right = window->insert(std::make_unique<PaintCounter>(TRect(35, 5, 55, 10), 'R'));
        text = window->insert(std::make_unique<TStaticText>(TRect(3, 12, 55, 13), "before"));
        bar = window->insert(std::make_unique<TScrollBar>(TRect(58, 1, 59, 17)));
        list = window->insert(std::make_unique<TListBox>(TRect(35, 12, 55, 16), 1, bar));
        list->newList({"one", "two", "three"});
        input->focus();
        update();
    }

    void update() { app->redraw(); }
    void press(std::uint16_t key) {
        TEvent e = TEvent::key(key);
        app->handleEvent(e);
        update();
    }
    // What the screen shows after drawing everything from scratch; the screen is left so.
    std::vector<std::string> fullRepaint() {
        app->drawView();
        update();
        return h->lines();
    }

    TWindow* window = nullptr;
    TInputLine* input = nullptr;
    PaintCounter* left = nullptr;
    PaintCounter* right = nullptr;
    TStaticText* text = nullptr;
    TScrollBar* bar = nullptr;
    TListBox* list = nullptr;
};

TEST_F(InvalidationTest, AKeyInAnInputLineRepaintsThatLineOnly) {
    const int leftBefore = left->paints, rightBefore = right->paints;
    const std::uint64_t paintsBefore = app->viewsPainted();
    press(keyForChar('x'));
    EXPECT_NE(h->line(4).find("x"), std::string::npos) << h->line(4);
    EXPECT_EQ(left->paints, leftBefore);
    EXPECT_EQ(right->paints, rightBefore);
    // The line and the groups under it: the desktop and the window.
    EXPECT_EQ(app->viewsPainted() - paintsBefore, 3u);
    const auto shown = h->lines();
    EXPECT_EQ(fullRepaint(), shown);
}

TEST_F(InvalidationTest, NothingChangedDrawsNothing) {
    const std::uint64_t paintsBefore = app->viewsPainted();
    update();
    press(kbF7);  // taken by no view
    EXPECT_EQ(app->viewsPainted(), paintsBefore);
}

TEST_F(InvalidationTest, ClosingADialogRepaintsWhatItCovered) {
    // Half over the window, half over the bare desktop: giving the focus back repaints the
    // window, but only the closing itself repaints the desktop's part.
    const auto before = h->lines();
    TDialog dialog(TRect(40, 8, 76, 16), "Box");
    int rightWhileOpen = 0;
    h->then([&] {
         EXPECT_NE(h->line(9).find("Box"), std::string::npos) << h->line(9);
         rightWhileOpen = right->paints;
     }).key(kbEsc);
    EXPECT_EQ(exec(dialog), cmCancel);
    update();
    EXPECT_EQ(h->lines(), before);
    EXPECT_GT(right->paints, rightWhileOpen);  // uncovered, so drawn again
}

TEST_F(InvalidationTest, AViewUnderAWindowDoesNotPaintOverIt) {
    // A window over the left half of the static text and the left counter.
    auto* over = app->desktop()->insert(std::make_unique<TWindow>(TRect(1, 8, 25, 16), "Top", 2));
    update();
    const TRect overlap(5, 13, 20, 14);  // screen cells of the text's row under the window
    const std::string covered = h->text(overlap);
    text->setText(std::string(50, 'Z'));
    window->setPalette(WindowPalette::cyan);
    update();
    EXPECT_EQ(h->text(overlap), covered);
    EXPECT_NE(h->line(14).find("ZZZZ"), std::string::npos) << h->line(14);
    const auto shown = h->lines();
    EXPECT_EQ(fullRepaint(), shown);
    (void)over;
}

// Each change, made outside any event, must show at the next update exactly as a full repaint
// would draw it.
TEST_F(InvalidationTest, EveryChangeShowsAsAFullRepaintWould) {
    auto* over = app->desktop()->insert(std::make_unique<TWindow>(TRect(30, 6, 50, 14), "W", 2));
    update();
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"setText", [&] { text->setText("after"); }},
        {"setData", [&] { input->setData("typed"); }},
        {"newList",
         [&] {
             list->newList({"alpha", "beta"});
         }},
        {"focusItem", [&] { list->focusItem(1); }},
        {"scroll bar", [&] { bar->setParams(3, 0, 10, 1, 1); }},
        {"hide", [&] { left->hide(); }},
        {"show", [&] { left->show(); }},
        {"move a window", [&] { over->moveTo(40, 10); }},
        {"grow a window", [&] { over->growTo(30, 12); }},
        {"focus another window", [&] { window->focus(); }},
        {"bring the other back", [&] { over->focus(); }},
        {"Tab", [&] { window->focus(), window->selectNext(true); }},
        {"palette", [&] { over->setPalette(WindowPalette::gray); }},
        {"disable a command", [&] { TView::disableCommand(cmQuit); }},
        {"enable it again", [&] { TView::enableCommand(cmQuit); }},
        {"remove a window", [&] { app->desktop()->remove(over); }},
    };
    for (const Case& c : cases) {
        c.change();
        update();
        const auto shown = h->lines();
        EXPECT_EQ(fullRepaint(), shown) << c.what;
    }
}

}  // namespace
}  // namespace klio::tui::test
