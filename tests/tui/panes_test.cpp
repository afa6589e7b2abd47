/*
 * Checks the message box's layout and answers, the framed memo's frame, the text pane's scroll
 * bars, and how the help viewer reads its file. The layout tests build a dialog with makeMsgDialog
 * and compare its children's bounds in insertion order. The interactive tests script keys and
 * clicks on h, and their then() checks read the screen while the view runs. A screen row is the
 * desktop row plus one. The help tests write their files into a temporary directory that SetUp
 * creates and TearDown releases.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "fixture.h"
#include "tests/common/fifo_guard.h"
#include "tests/support/tempdir.h"

namespace klio::tui::test {
namespace {

// Collects the bounds of a group's children in insertion order, which tells the text area apart
// from the buttons.
std::vector<TRect> boundsOf(const TGroup& g) {
    std::vector<TRect> out;
    for (TView* v : g.children()) out.push_back(v->getBounds());
    return out;
}

TEST(MsgBoxLayout, ButtonsAndTextAreaFollowTheBoxSize) {
    struct Case {
        TRect bounds;
        std::uint16_t flags;
        TRect box;
        std::vector<TRect> views;  // text, then the buttons
    };
    // Empty bounds give the default 40 by 7 box at (20,7). Its text spans columns 2..38, and a
    // lone Ok button sits at 26..36, four columns from the right edge. Two buttons take 8..18 and
    // 26..36. A box one row shorter, as in the last case, leaves the text one row and moves the
    // button up to rows 3..5.
    const Case cases[] = {
        {TRect(0, 0, 0, 0),
         mfOKButton,
         TRect(20, 7, 60, 14),
         {TRect(2, 1, 38, 3), TRect(26, 4, 36, 6)}},
        {TRect(26, 7, 54, 14),
         mfYesButton | mfNoButton,
         TRect(26, 7, 54, 14),
         {TRect(2, 1, 26, 3), TRect(2, 4, 12, 6), TRect(14, 4, 24, 6)}},
        {TRect(0, 0, 0, 0),
         mfOKButton | mfCancelButton,
         TRect(20, 7, 60, 14),
         {TRect(2, 1, 38, 3), TRect(8, 4, 18, 6), TRect(26, 4, 36, 6)}},
        {TRect(26, 7, 54, 13),
         mfOKButton,
         TRect(26, 7, 54, 13),
         {TRect(2, 1, 26, 2), TRect(14, 3, 24, 5)}},
    };
    for (const Case& c : cases) {
        auto d = makeMsgDialog(c.bounds, "t", "x", c.flags);
        EXPECT_EQ(d->getBounds(), c.box);
        EXPECT_EQ(boundsOf(*d), c.views);
        // A message dialog carries no window flags at all.
        EXPECT_EQ(d->flags, 0);
    }
}

TEST_F(TuiTest, AMessageLongerThanTheBoxMakesItTallerAndShowsWhole) {
    const std::string text =
        cp("Выберите группу и себя в группе для тестирования на оценку с занесением в журнал");
    auto d = makeMsgDialog(TRect(), "t", text, mfOKButton);
    // The text wraps to three rows in the 36-column text area. The box therefore grows by one row,
    // to a bottom of 15, and the button moves down from rows 4..6 to rows 5..7.
    EXPECT_EQ(d->getBounds(), TRect(20, 7, 60, 15));  // three lines where two were
    EXPECT_EQ(boundsOf(*d), (std::vector<TRect>{TRect(2, 1, 38, 4), TRect(26, 5, 36, 7)}));

    // Text rows 1..3 of a box at row 7 are desktop rows 8..10, which are screen rows 9..11. The
    // last wrapped row is therefore on screen row 11.
    h->then([&] {
         EXPECT_NE(h->line(11).find("в журнал"), std::string::npos) << h->line(11);
     }).key(kbAltK);
    EXPECT_EQ(msgBox(TRect(), "t", text, mfOKButton), mfOKButton);

    // Far more than the desktop holds: as tall as the desktop, from its top.
    std::string many;
    for (int i = 0; i < 40; ++i) many += "x\n";
    // Forty lines cannot fit, so the height is clamped to the desktop's 23 rows and the box starts
    // at row 0.
    EXPECT_EQ(makeMsgDialog(TRect(), "t", many, mfOKButton)->getBounds(), TRect(20, 0, 60, 23));
}

TEST(MsgBoxLayout, ButtonsComeInTheOrderOkCancelYesNo) {
    // The flags are given in reverse order, yet the buttons come out Ok, Cancel, Yes, No, and none
    // of them is marked default.
    auto d = makeMsgDialog(TRect(0, 0, 70, 7), "t", "x",
                           mfNoButton | mfYesButton | mfCancelButton | mfOKButton);
    std::vector<std::string> titles;
    for (TView* v : d->children())
        if (auto* b = dynamic_cast<TButton*>(v)) {
            titles.push_back(b->title());
            EXPECT_FALSE(b->isDefault());
        }
    EXPECT_EQ(titles, (std::vector<std::string>{"O~k~", "~C~ancel", "~Y~es", "~N~o"}));
}

TEST_F(TuiTest, MsgBoxWithDefaultBoundsShowsTextAndAnswersOk) {
    // Box (20,7) plus text offset (2,1) puts the text at desktop (22,8), which is screen row 9.
    // The Ok button at box (26,4) is at screen (46,12).
    h->then([&] {
        // The box lies at (20,7) on the desktop, which starts on screen row 1.
        EXPECT_EQ(h->text(TRect(22, 9, 28, 10)), "Привет");
        EXPECT_EQ(h->text(TRect(46, 12, 55, 13)), "   Ok    ");
    });
    // Esc does not end this box: it is still current afterwards. Enter then answers Ok, and
    // pending() of zero shows that every scripted key was used.
    h->key(kbEsc).then([&] { EXPECT_NE(app->desktop()->current(), nullptr); });
    h->key(kbEnter);
    EXPECT_EQ(msgBox(TRect(), "Title", cp("Привет"), mfOKButton), mfOKButton);
    EXPECT_EQ(h->pending(), 0u);
}

TEST_F(TuiTest, YesNoBoxWrapsItsTextIgnoresEscAndTakesAltY) {
    bool checked = false;
    // The text area is 24 columns wide (screen columns 28..52), so the message breaks after the
    // hyphen, and each row is padded to that width.
    h->then([&] {
        checked = true;
        EXPECT_EQ(h->text(TRect(28, 9, 52, 10)), "Нажмите Yes для тести-  ");
        EXPECT_EQ(h->text(TRect(28, 10, 52, 11)), "рования на 5,иначе - No ");
    });
    // Two Esc presses and Alt-F3 leave a Yes/No box open; only Alt-Y ends it.
    h->key(kbEsc).key(kbEsc).key(kbAltF3).key(kbAltY);
    std::uint16_t answer =
        msgBox(TRect(26, 7, 54, 14), cp("Желаемая оценка"),
               cp("Нажмите Yes для тести- рования на 5,иначе - No"), mfYesButton | mfNoButton);
    EXPECT_TRUE(checked);
    EXPECT_EQ(answer, mfYesButton);
    EXPECT_EQ(h->pending(), 0u);
}

TEST_F(TuiTest, MsgBoxAnswersThePressedButton) {
    struct Case {
        std::uint16_t key;
        std::uint16_t answer;
    };
    // Each case opens a fresh box. Tab moves the focus from Ok to Cancel, and Enter presses the
    // focused button.
    for (Case c : {Case{kbAltN, mfNoButton}, Case{kbTab, mfCancelButton},  // Tab, then Enter
                   Case{kbAltC, mfCancelButton}, Case{kbAltK, mfOKButton}}) {
        h->key(c.key);
        if (c.key == kbTab) h->key(kbEnter);
        EXPECT_EQ(msgBox(TRect(10, 5, 70, 12), "t", "x", mfOKButton | mfCancelButton | mfNoButton),
                  c.answer);
    }
    EXPECT_EQ(msgBox(TRect(), "t", "no buttons", 0), 0) << "a box without buttons is refused";
}

TEST_F(TuiTest, MsgBoxEndsWithoutAnswerWhenInputEnds) {
    // No keys are scripted, so input runs out and the box returns 0 instead of an answer.
    EXPECT_EQ(msgBox(TRect(), "t", "x", mfOKButton), 0);
}

TEST(FramedMemo, TopEdgeCentresTheTitle) {
    // The 15-character title plus a space on each side leaves 38 - 2 - 17 = 19 fill cells: 9 on
    // the left and 10 on the right.
    const std::string top = TFramedMemo::topEdge(38, cp("Окно для ответа"));
    const std::string expected = cp("╔") + std::string(9, '\xCD') + " " + cp("Окно для ответа") +
                                 " " + std::string(10, '\xCD') + cp("╗");
    EXPECT_EQ(top, expected);
    EXPECT_EQ(top.size(), 38u);
    EXPECT_EQ(TFramedMemo::bottomEdge(5), cp("╚═══╝"));
}

TEST_F(TuiTest, FramedMemoBuildsItsFrameFromLinkedLabels) {
    TDialog d(TRect(0, 0, 80, 23), "t");
    auto* before = d.insert(std::make_unique<TButton>(TRect(60, 2, 70, 4), "B", 500, 0));
    // The memo is given the dialog it will join and adds its frame labels and scroll bar to it
    // first, so the memo itself ends last in the child order.
    auto memo = std::make_unique<TFramedMemo>(d, TRect(2, 14, 40, 20), cp("Окно для ответа"), 500);
    TFramedMemo* m = d.insert(std::move(memo));
    // The memo loses the frame rows and column 2 of the given rectangle, plus column 39, which
    // goes to the scroll bar. The frame labels reach one column further left, to column 1.
    EXPECT_EQ(m->getBounds(), TRect(3, 15, 39, 19));
    EXPECT_EQ(m->scrollBar()->getBounds(), TRect(39, 15, 40, 19));
    // Expected order: the button inserted first, the top and bottom edge labels, four side labels
    // for rows 15..18, the scroll bar, then the memo.
    std::vector<TRect> expected = {
        TRect(60, 2, 70, 4), TRect(1, 14, 40, 15),  TRect(1, 19, 40, 20),
        TRect(1, 15, 3, 16), TRect(1, 16, 3, 17),   TRect(1, 17, 3, 18),
        TRect(1, 18, 3, 19), TRect(39, 15, 40, 19), TRect(3, 15, 39, 19)};
    EXPECT_EQ(boundsOf(d), expected);
    for (TView* v : d.children()) {
        // Every label links to the memo, so a click on the frame focuses the memo.
        if (auto* l = dynamic_cast<TLabel*>(v)) {
            EXPECT_EQ(l->link(), m);
        }
    }
    (void)before;

    h->then([&] {
        // Dialog at (0,0) of the desktop: screen row = 1 + y. Corners at columns 2 and 39.
        EXPECT_EQ(h->text(TRect(2, 15, 40, 16)), "╔═════════ Окно для ответа ══════════╗");
        EXPECT_EQ(h->text(TRect(2, 16, 3, 17)), "║");
        EXPECT_EQ(
            h->text(TRect(2, 20, 40, 21)), "╚" + std::string() + [] {
                std::string s;
                for (int i = 0; i < 36; ++i) s += "═";
                return s;
            }() + "╝");
    });
    // A click on the frame focuses the memo; typing goes into it.
    h->click({10, 15}).type("ok").then([&] {
        EXPECT_EQ(d.current(), m);
        EXPECT_EQ(m->getData(), "ok");
        EXPECT_EQ(h->cell(2, 15).attr, colorOf(WindowPalette::gray, Role::labelSelected));
    });
    h->key(kbEsc);
    exec(d);
}

TEST_F(TuiTest, TextPaneHasTheAskedScrollBars) {
    for (int option : {0, 1, 2, 3}) {
        TTerminal* term = nullptr;
        // Option 1 gives one scroll bar, option 2 gives two, and options 0 and 3 give none. In
        // each case the terminal fills the frame's inside, one cell in from every edge.
        TTextPane pane(TRect(0, 0, 30, 10), "p", 0, term, 100, option);
        ASSERT_NE(term, nullptr);
        EXPECT_EQ(term->getBounds(), TRect(1, 1, 29, 9));
        int bars = 0;
        for (TView* v : pane.children()) bars += dynamic_cast<TScrollBar*>(v) != nullptr;
        EXPECT_EQ(bars, option == 1 ? 1 : option == 2 ? 2 : 0) << option;
    }
}

class HelpTest : public TuiTest {
  protected:
    void SetUp() override {
        TuiTest::SetUp();
        temp_.emplace(klio::testing::ScopedTempDir::Enter);
        dir_ = temp_->path();
    }
    void TearDown() override {
        // The temporary directory is released before the base teardown.
        temp_.reset();
        TuiTest::TearDown();
    }
    std::optional<klio::testing::ScopedTempDir> temp_;
    std::filesystem::path dir_;
};

TEST_F(HelpTest, CrLfHelpFileIsShownWithExactlyItsLines) {
    std::ofstream(dir_ / "help.txt", std::ios::binary)
        << cp("Первая строка\r\nВторая\r\n\r\nЧетвёртая\r\n");
    THelpDialog help(TRect(5, 5, 71, 20), cp("Помощь"));
    // Each CR LF is shown as a single LF, and the empty third line survives.
    EXPECT_EQ(help.terminal()->text(), cp("Первая строка\nВторая\n\nЧетвёртая\n"));
    // The buffer is sized from the raw file, CRs included, plus 3.
    EXPECT_EQ(help.terminal()->bufSize(),
              cp("Первая строка\r\nВторая\r\n\r\nЧетвёртая\r\n").size() + 3);
    EXPECT_EQ(help.flags, wfMove | wfClose);
    h->then([&] {
        // Interior starts at (6,6) of the desktop = screen (6,7).
        EXPECT_EQ(h->text(TRect(6, 7, 20, 8)), "Первая строка ");
        EXPECT_EQ(h->text(TRect(6, 8, 12, 9)), "Вторая");
        EXPECT_EQ(h->text(TRect(6, 9, 12, 10)), "      ");
        EXPECT_EQ(h->text(TRect(6, 10, 15, 11)), "Четвёртая");
        for (int y = 11; y < 20; ++y)
            EXPECT_EQ(h->text(TRect(6, y, 70, y + 1)), std::string(64, ' '));
        EXPECT_NE(h->line(6).find("Помощь"), std::string::npos);
    });
    h->key(kbEsc);
    EXPECT_EQ(exec(help), cmCancel);
}

TEST_F(HelpTest, MissingHelpFileShowsANoticeAndTheWindowStillCloses) {
    THelpDialog help(TRect(5, 5, 71, 20), cp("Помощь"));
    // Without the file, the terminal shows a notice naming help.txt, and Alt-F3 still closes the
    // window.
    EXPECT_NE(cp::cp866ToUtf8(help.terminal()->text()).find("help.txt"), std::string::npos);
    h->key(kbAltF3);
    EXPECT_EQ(exec(help), cmCancel);
}

TEST(HelpFile, ReadingStopsAtCtrlZAndKeepsLoneLineFeeds) {
    auto dir =
        std::filesystem::temp_directory_path() / ("tui_helpfile_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto path = (dir / "h.txt").string();
    std::ofstream(path, std::ios::binary) << "a\r\nb\nc\r\n\x1Ajunk";
    // CR LF becomes LF, the lone LF after b is kept, and everything from the Ctrl-Z byte on is
    // dropped. A missing file gives nullopt.
    EXPECT_EQ(THelpDialog::readHelpFile(path), std::optional<std::string>("a\nb\nc\n"));
    EXPECT_EQ(THelpDialog::readHelpFile((dir / "none.txt").string()), std::nullopt);
    std::filesystem::remove_all(dir);
}

TEST(HelpFile, AFifoIsRefusedAndAHugeFileIsCutWithANotice) {
    auto dir =
        std::filesystem::temp_directory_path() / ("tui_helphuge_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto fifo = (dir / "fifo.txt").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
    // A FIFO is refused with nullopt, and the call returns even though no writer opens it.
    EXPECT_EQ(THelpDialog::readHelpFile(fifo), std::nullopt);  // never waits for a writer

    const auto huge = (dir / "huge.txt").string();
    std::ofstream(huge, std::ios::binary) << "start";
    // Grows the file to 64 GiB without writing data. The result keeps the real leading bytes and
    // stays under kMaxHelpBytes plus a short notice.
    std::filesystem::resize_file(huge, std::uintmax_t{64} << 30);  // sparse
    const auto text = THelpDialog::readHelpFile(huge);
    ASSERT_TRUE(text);
    EXPECT_LT(text->size(), THelpDialog::kMaxHelpBytes + 200);
    EXPECT_EQ(text->substr(0, 5), "start");
    EXPECT_NE(cp::cp866ToUtf8(*text).find("слишком велик"), std::string::npos);
    std::filesystem::remove_all(dir);
}

// A guide larger than the viewer holds is shown up to the limit with a notice; a FIFO at the
// name is refused at once instead of waited on.
TEST_F(HelpTest, AnOversizedGuideIsCutWithANoticeAndAFifoIsNotWaitedOn) {
    std::string big;
    while (big.size() <= THelpDialog::kMaxHelpBytes) big += "0123456789abcdef\r\n";
    std::ofstream(dir_ / "help.txt", std::ios::binary) << big;
    const auto text = THelpDialog::readHelpFile((dir_ / "help.txt").string());
    ASSERT_TRUE(text);
    EXPECT_NE(cp::cp866ToUtf8(*text).find("слишком велик"), std::string::npos);
    EXPECT_EQ(text->rfind("0123456789abcdef\n", 0), 0u);
    THelpDialog shown(TRect(5, 5, 71, 20), cp("Помощь"));
    // The dialog shows exactly what readHelpFile returns for the same file.
    EXPECT_EQ(shown.terminal()->text(), *text);

    // Replaces help.txt with a FIFO. Both readHelpFile and the dialog must refuse it, and
    // hadToUnblock staying false shows that no open was left waiting.
    FifoGuard fifo(dir_ / "help.txt");
    ASSERT_TRUE(fifo.created());
    EXPECT_EQ(THelpDialog::readHelpFile((dir_ / "help.txt").string()), std::nullopt);
    THelpDialog notice(TRect(5, 5, 71, 20), cp("Помощь"));
    EXPECT_NE(cp::cp866ToUtf8(notice.terminal()->text()).find("help.txt"), std::string::npos);
    EXPECT_FALSE(fifo.hadToUnblock());
}

}  // namespace
}  // namespace klio::tui::test
