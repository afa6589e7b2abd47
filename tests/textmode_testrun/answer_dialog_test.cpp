/*
 * Checks the text edition's answering window: its layout and starting state, the verdict after the
 * check key, the hint and reference panes, the countdown and its timeout, and which keys may close
 * it. Each case opens a dialog for one catalogued test and queues keys, clock advances and `then`
 * checks. It then runs the dialog with `exec`, so each check sees the dialog in the state reached
 * at its place in the script. The dialog only passes the memo and the hint key on to its attempt,
 * so scoring is not checked here.
 */
#include "textmode/testrun/answer_dialog.h"

#include "fixture.h"

namespace klio::textmode::test {
namespace {

using tui::TRect;
using Stage = TAnswerDialog::Stage;
using Attempt = app::Attempt;

// The timer's 18th tick, the end of one displayed second, is due 990 ms after the start.
constexpr std::uint64_t kSecondMs = 990;

// Adds to the session fixture a way to open the dialog and a shorthand that creates a lesson
// holding one test.
class AnswerDialogTest : public TestRunFixture {
  protected:
    // Opens the dialog over the full 80 by 23 screen area, with the title in the knowledge base's
    // code page, for the given catalogue code. The caller owns the dialog, and `exec` later runs
    // it in place.
    std::unique_ptr<TAnswerDialog> open(CatalogueCode test) {
        return std::make_unique<TAnswerDialog>(TRect(0, 0, 80, 23), cp("Тест : T1"), test,
                                               *session);
    }
    // Makes a new lesson on each call, so a case that needs several tests in one lesson calls
    // `makeLesson` and `addTest` itself.
    CatalogueCode oneTest(const TestSpec& wanted) { return addTest(makeLesson(), wanted); }
};

// Lines wider than their panes (56 columns for the task, 36 for the hint and the reference)
// continue on the next rows, so the student reads them whole.
TEST_F(AnswerDialogTest, LinesWiderThanTheirPanesAreShownWhole) {
    // The checks look only for each text's closing words, which appear only if the wrapped tail
    // rows are drawn.
    auto dialog = open(oneTest({.name = "T1",
                                .task = "Прочитайте задание целиком: эта строка шире окна "
                                        "задания, её конец тоже виден",
                                .answer = "Эталонный ответ шире своего окна, и последнее "
                                          "слово видно",
                                .hint = "Подсказка шире своего окна, и её последнее слово "
                                        "видно"}));
    h->then([&] { EXPECT_TRUE(onScreen("её конец тоже виден")) << screen(); });
    // The empty memo gives a wrong verdict here, so the reference pane replaces the hint pane in
    // the same rectangle. The phrase checked now comes from the reference text, which ends with
    // the same words.
    h->key(alt('H')).then([&] { EXPECT_TRUE(onScreen("последнее слово видно")) << screen(); });
    h->key(alt('K')).then([&] { EXPECT_TRUE(onScreen("последнее слово видно")) << screen(); });
    h->key(alt('A'));
    exec(*dialog);
}

TEST_F(AnswerDialogTest, LayoutAndStartingState) {
    auto dialog = open(oneTest({.name = "T1", .task = "Столица России?"}));
    EXPECT_EQ(dialog->flags, 0);
    EXPECT_EQ(dialog->countdownField().getBounds(), TRect(19, 20, 25, 21));
    EXPECT_EQ(dialog->okButton().getBounds(), TRect(45, 20, 57, 22));
    EXPECT_TRUE(dialog->okButton().isDefault());
    EXPECT_EQ(dialog->helpButton().getBounds(), TRect(60, 20, 72, 22));
    // Abort's bounds overlap both OK and Help on row 20. This works because Abort stays hidden
    // until the verdict, and from then on OK and Help are hidden.
    EXPECT_EQ(dialog->abortButton().getBounds(), TRect(53, 20, 65, 22));
    EXPECT_EQ(dialog->taskPane().getBounds(), TRect(11, 6, 69, 14));
    EXPECT_EQ(dialog->answerMemo().getBounds(), TRect(3, 15, 39, 19));
    EXPECT_EQ(dialog->answerMemo().bufSize(), 500u);
    // The reference and hint panes share one rectangle. The cases below expect them never to be
    // visible at the same time.
    EXPECT_EQ(dialog->referencePane().getBounds(), TRect(40, 14, 78, 20));
    EXPECT_EQ(dialog->hintPane().getBounds(), TRect(40, 14, 78, 20));
    EXPECT_EQ(dialog->infoPane().getBounds(), TRect(1, 1, 79, 6));
    for (tui::TTextPane* pane : {&dialog->taskPane(), &dialog->referencePane(), &dialog->hintPane(),
                                 &dialog->infoPane()}) {
        EXPECT_EQ(pane->flags, 0);
        EXPECT_FALSE(pane->state & tui::sfShadow);
    }
    EXPECT_EQ(dialog->taskPane().terminal()->bufSize(), 30000u);
    EXPECT_TRUE(dialog->okButton().visible());
    EXPECT_TRUE(dialog->helpButton().visible());
    EXPECT_FALSE(dialog->abortButton().visible());
    EXPECT_FALSE(dialog->referencePane().visible());
    EXPECT_FALSE(dialog->hintPane().visible());

    h->then([&] {
        EXPECT_NE(h->line(1).find("Тест : T1"), std::string::npos);
        EXPECT_NE(h->line(2).find("Предметная область проверки знаний"), std::string::npos);
        // Three rows of 18 columns each, read back padded with blanks up to the rectangle's width.
        EXPECT_EQ(h->text(TRect(2, 3, 20, 6)),
                  "Предмет:Физика    \nТема:Оптика       \nУрок:Линзы        ");
        EXPECT_NE(h->line(7).find("Тестирующее задание"), std::string::npos);
        EXPECT_EQ(h->text(TRect(12, 8, 27, 9)), "Столица России?");
        EXPECT_EQ(h->text(TRect(2, 15, 40, 16)), "╔═════════ Окно для ответа ══════════╗");
        EXPECT_EQ(h->text(TRect(2, 21, 31, 22)), "Время для ответа  60    сек. ");
        // The memo holds the focus from the start, so typed text goes into the answer with no Tab
        // first.
        EXPECT_TRUE(dialog->answerMemo().focused());
    });
    exec(*dialog);
}

// The dialog shows the attempt's verdict and passes the memo and the hint key through to it;
// what each does to the score is the attempt's, tested in the application layer. With and
// without the hint taken before the answer.
class CorrectAnswerTest : public AnswerDialogTest, public ::testing::WithParamInterface<bool> {};

TEST_P(CorrectAnswerTest, ShowsTheVerdictAndTheTimeLeftAndKeepsAHintShown) {
    const bool hint = GetParam();
    auto dialog = open(oneTest({.name = "T1", .answer = "Москва", .time = 60}));
    if (hint) h->key(alt('H'));
    // The lowercase input against the reference "Москва" still gets a Correct verdict. The clock
    // moves 15 × 990 + 5 = 14855 ms, just past the end of the fifteenth displayed second, so the
    // field shows 60 − 15 = 45.
    h->type("москва").advance(15 * kSecondMs + 5).then([&] {
        EXPECT_EQ(dialog->countdownField().getData(), "45");
    });
    h->key(alt('K')).then([&] {
        EXPECT_EQ(dialog->stage(), Stage::Correct);
        EXPECT_EQ(dialog->attempt().hintTaken(), hint);
        EXPECT_NE(h->line(21).find("Ваш ответ верен! Тест зачтен."), std::string::npos);
        EXPECT_TRUE(dialog->abortButton().visible());
        EXPECT_FALSE(dialog->okButton().visible());
        EXPECT_FALSE(dialog->helpButton().visible());
        EXPECT_FALSE(dialog->referencePane().visible());
        // The verdict hides the hint pane only if it was never opened. A hint taken before the
        // answer stays on screen.
        EXPECT_EQ(dialog->hintPane().visible(), hint);
    });
    h->key(alt('A'));
    // Closing through Abort makes `exec` return cmOK.
    EXPECT_EQ(exec(*dialog), tui::cmOK);
}

INSTANTIATE_TEST_SUITE_P(Hint, CorrectAnswerTest, ::testing::Bool());

TEST_F(AnswerDialogTest, WrongAnswersShowTheReferenceInPlaceOfTheHint) {
    auto dialog = open(oneTest({.name = "T1", .answer = "Москва", .hint = "На М"}));
    h->key(alt('H')).then([&] {
        EXPECT_TRUE(dialog->hintPane().visible());
        // The pane's text ends with a line feed and holds the code-page form of the hint, hence
        // the comparison against `cp`.
        EXPECT_EQ(dialog->hintPane().terminal()->text(), cp("На М\n"));
        EXPECT_TRUE(dialog->attempt().hintTaken());
    });
    h->type("Париж").key(alt('K')).then([&] {
        EXPECT_EQ(dialog->stage(), Stage::Wrong);
        EXPECT_FALSE(dialog->hintPane().visible());
        EXPECT_TRUE(dialog->referencePane().visible());
        EXPECT_EQ(dialog->referencePane().terminal()->text(), cp("Москва\n"));
        EXPECT_NE(h->line(21).find("Ваш ответ не верен! Тест не зачтен."), std::string::npos);
    });
    h->key(alt('A'));
    EXPECT_EQ(exec(*dialog), tui::cmOK);
}

// With and without the hint taken before the time runs out.
class TimeOutTest : public AnswerDialogTest, public ::testing::WithParamInterface<bool> {};

// With a one-second limit, the countdown reaches 0 on the timer's 18th tick.
TEST_P(TimeOutTest, TimeLimitOneTimesOutAfterEighteenTicks) {
    const bool hint = GetParam();
    auto dialog = open(oneTest({.name = "T1", .answer = "Москва", .time = 1}));
    if (hint) h->key(alt('H'));
    // At 985 ms, five short of the end of the first second, the window is still answering and
    // still shows 1.
    h->advance(kSecondMs - 5).then([&] {
        EXPECT_EQ(dialog->stage(), Stage::Answering);
        EXPECT_EQ(dialog->countdownField().getData(), "1");
    });
    // Five more milliseconds reach the 990 ms mark and end the attempt with the TimedOut stage.
    h->advance(5).then([&] {
        EXPECT_EQ(dialog->stage(), Stage::TimedOut);
        EXPECT_EQ(dialog->countdownField().getData(), "0");
        EXPECT_TRUE(dialog->referencePane().visible());
        EXPECT_FALSE(dialog->hintPane().visible());
        EXPECT_TRUE(dialog->abortButton().visible());
        EXPECT_FALSE(dialog->okButton().visible());
        EXPECT_FALSE(dialog->helpButton().visible());
        EXPECT_NE(h->line(21).find("Ваше время истекло! Тест не зачтен."), std::string::npos);
    });
    // After the timeout the field stays at 0 through three more seconds rather than going below
    // zero.
    h->advance(3000).then([&] { EXPECT_EQ(dialog->countdownField().getData(), "0"); });
    h->key(alt('A'));
    EXPECT_EQ(exec(*dialog), tui::cmOK);
}

INSTANTIATE_TEST_SUITE_P(Hint, TimeOutTest, ::testing::Bool());

TEST_F(AnswerDialogTest, EscDoesNothingAndAbortClosesOnlyAfterTheVerdict) {
    auto dialog = open(oneTest({.name = "T1"}));
    // Two presses of Esc leave the dialog still owned by the desktop, that is, still open.
    h->key(tui::kbEsc).key(tui::kbEsc).then([&] {
        EXPECT_EQ(dialog->stage(), Stage::Answering);
        EXPECT_EQ(dialog->owner(), app->desktop());
    });
    // Abort cannot be reached before the verdict, even by its hot key.
    h->key(alt('A')).then([&] { EXPECT_EQ(dialog->owner(), app->desktop()); });
    // Once the verdict is in, Esc still does not close the dialog, and the focus has moved to
    // Abort.
    h->key(alt('K')).key(tui::kbEsc).then([&] {
        EXPECT_EQ(dialog->stage(), Stage::Wrong);
        EXPECT_EQ(dialog->owner(), app->desktop());
        EXPECT_TRUE(dialog->abortButton().focused());
    });
    h->key(tui::kbEnter);  // Abort has the focus
    EXPECT_EQ(exec(*dialog), tui::cmOK);
    EXPECT_EQ(h->pending(), 0u);
}

// What the countdown field shows for the attempt: its seconds, the mark of no limit for a
// stored limit of 0, nothing for a test that cannot be found (whose task is empty too).
TEST_F(AnswerDialogTest, TheCountdownFieldShowsTheAttemptsLimit) {
    // All three tests share one lesson. The third code is built directly and never added, so
    // nothing is found for it.
    const CatalogueCode lesson = makeLesson();
    struct Case {
        const char* what;
        CatalogueCode test;
        const char* shown;
    };
    const Case cases[] = {
        {"limited", addTest(lesson, {.name = "T1", .time = 60}), "60"},
        {"no limit", addTest(lesson, {.name = "T2", .time = 0}), "\xEC"},
        {"missing", code::make(0, 0, 0, 5), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto dialog = open(c.test);
        h->then([&] {
            EXPECT_EQ(dialog->countdownField().getData(), c.shown);
            // The task pane is empty exactly when the countdown field is empty, that is, only for
            // the missing test.
            EXPECT_EQ(dialog->taskPane().terminal()->text().empty(), c.shown[0] == '\0');
        });
        // Alt+K must come first, because Abort only answers once a verdict exists.
        h->key(alt('K')).key(alt('A'));
        exec(*dialog);
    }
    EXPECT_EQ(h->pending(), 0u);
}

TEST_F(AnswerDialogTest, TextsTooLongForTheirPaneAreNotShown) {
    std::string longHint;
    // Each 79-column line needs three 36-column rows (36 + 36 + 7), so 21 rows in all, far more
    // than the pane's six rows.
    for (int i = 0; i < 7; ++i) longHint += std::string(79, 'x') + "\n";
    auto dialog = open(oneTest({.name = "T1", .hint = longHint}));
    h->key(alt('H')).then([&] {
        EXPECT_TRUE(dialog->hintPane().visible());
        // The pane opens but shows nothing, rather than a cut-off part of the hint.
        EXPECT_EQ(dialog->hintPane().terminal()->text(), "");
    });
    h->key(alt('K')).key(alt('A'));
    exec(*dialog);
}

}  // namespace
}  // namespace klio::textmode::test
