// OK's modes 0-3 offscreen: the answering dialog on a driven clock (what it shows of the attempt:
// the hint, the timeout, the verdicts), a whole rating test with a known draw (the sequence, the
// score and the mark are the application layer's, tested there), the authoring dialogs (the
// soft-wrap rule, the time limit, the re-keying of flags) and study's lesson files.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <cmath>

#include "app/draft_save.h"
#include "common/codepage.h"
#include "desktop/ids.h"
#include "desktop/make_test.h"
#include "desktop/make_urok.h"
#include "desktop/show_test.h"
#include "desktop/test_ids.h"
#include "frame_fixture.h"
#include "gui/codec.h"
#include "tests/support/kb_content.h"
#include "tests/support/required_tool.h"
#include "tests/support/sequence_random.h"

namespace klio::desktop {
namespace {

using testing::KlioFrame;
using testing::ModalWatcher;
using Stage = app::Attempt::Stage;

constexpr const char* kPassword = "529471";

// Each test gets the fixture's lesson, built in SetUp, plus helpers that drive the main dialog and
// the answering dialogs it opens.
class OkModesTest : public KlioFrame {
  protected:
    void SetUp() override {
        KlioFrame::SetUp();
        // No application means the base fixture skipped the test, so no lesson is built and the
        // test body does not run.
        if (!app) return;
        // Every test below refers to this lesson; the origin texts checked later show it lies
        // under Физика, Оптика, Линзы.
        lesson = testing::makeLesson(kb());
    }
    app::KnowledgeBase& kb() { return app->session().kb; }
    // Adds a test under the fixture's lesson from the spec and returns its catalogue code, which
    // the dialogs below are opened with.
    CatalogueCode addTest(const testing::TestSpec& wanted) {
        return testing::addTest(kb(), lesson, wanted);
    }
    // Presses the password button and types the password, then asserts the main dialog reports
    // itself unlocked; tests that need the development mode call this first.
    void unlock() {
        dialog().button(id::kPasswordButton)->click();
        dialog().edit(id::kPasswordField)->setText(QString::fromLatin1(kPassword));
        ASSERT_EQ(dialog().lock(), MainDialog::Lock::Unlocked);
    }
    // Checks the mode's radio, then runs OK as a click would; the mode is read from whichever
    // radio is checked.
    void runMode(int modeButton) {
        dialog().setChecked(modeButton, true);
        dialog().runOk();
    }
    // Gives the 1251 bytes that the catalogue and lesson drafts take and store, from a UTF-8
    // literal.
    std::string ansi(const char* utf8) { return cp::utf8ToCp1251(utf8); }
    void answer(ShowTest& d, const char* typed) {
        d.controlAs<QPlainTextEdit>(id::kAnswerField)->setPlainText(QString::fromUtf8(typed));
    }
    // Advances a driven clock by one tick per second asked for; no real time passes, so a
    // 60-second limit costs nothing to test.
    void wait(ShowTest& d, int seconds) {
        for (int i = 0; i < seconds; ++i) d.tick();
    }

    // Holds kNoCode until SetUp builds the lesson.
    CatalogueCode lesson = kNoCode;
};

// The dialog shows the attempt's test, clock and verdict, and passes the typed answer and the
// hint through to it; what they do to the score is the attempt's.
TEST_F(OkModesTest, TheAnsweringDialogShowsItsTestAndTheAttemptsVerdict) {
    // A case pairs what is typed with whether the hint is taken first, and the stage the attempt
    // must reach.
    struct Case {
        const char* name;
        bool hint;
        const char* typed;
        Stage stage;
    };
    // T1 shows that case does not count ("москва" against the stored "Москва"); T2 takes the hint
    // and then answers wrong.
    const Case cases[] = {
        {"T1", false, "москва", Stage::Correct},
        {"T2", true, "Париж", Stage::Wrong},
    };
    for (const Case& c : cases) {
        // A fresh test per case, so the second case starts a new attempt; both share the answer
        // and a 60-second limit.
        const CatalogueCode test = addTest({.name = c.name, .answer = "Москва", .time = 60});
        ShowTest d(app->session(), test, &dialog(), ShowTest::Clock::Driven);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Тест : ") + QString::fromUtf8(c.name));
        EXPECT_EQ(d.text(id::kAnswerOrigin),
                  QStringLiteral("Предмет:Физика\nТема:Оптика\nУрок:Линзы"));
        EXPECT_EQ(d.text(id::kAnswerTask), QStringLiteral("Столица России?\n"));
        EXPECT_EQ(d.text(id::kAnswerSeconds), QStringLiteral("60"));
        // The bar runs from minus the limit up to zero and starts at zero, so its value falls as
        // time passes: after 15 ticks the label reads 45 and the bar −45.
        EXPECT_EQ(d.timeBar()->minimum(), -60);
        EXPECT_EQ(d.timeBar()->value(), 0);
        // Before a verdict both the answer pane and Close are hidden; the pane shows only for the
        // hint or, after a wrong answer, the right one.
        EXPECT_TRUE(d.control(id::kAnswerPane)->isHidden());
        EXPECT_TRUE(d.control(id::kAnswerClose)->isHidden());
        EXPECT_TRUE(d.clockRunning());
        if (c.hint) {
            d.button(id::kAnswerHint)->click();
            EXPECT_FALSE(d.control(id::kAnswerPane)->isHidden());
            EXPECT_TRUE(d.control(id::kAnswerHint)->isHidden());
            EXPECT_EQ(d.text(id::kAnswerPaneLabel), QStringLiteral("ПОДСКАЗКА"));
            EXPECT_EQ(d.text(id::kAnswerPane), QStringLiteral("На М\n"));
        }
        // 15 driven ticks take the 60 seconds down to 45.
        wait(d, 15);
        EXPECT_EQ(d.text(id::kAnswerSeconds), QStringLiteral("45"));
        EXPECT_EQ(d.timeBar()->value(), -45);
        answer(d, c.typed);
        // Beeps are counted from here, so only the verdict's beeps are compared.
        const int beepsBefore = beeper.count;
        d.button(id::kAnswerCheck)->click();
        EXPECT_EQ(d.attempt().stage(), c.stage) << c.name;
        EXPECT_EQ(d.attempt().hintTaken(), c.hint) << c.name;
        EXPECT_EQ(beeper.count - beepsBefore, ShowTest::kBeepsPerVerdict);
        EXPECT_FALSE(d.clockRunning());
        // After any verdict Check is hidden and Close is shown, whether the answer was right or
        // wrong.
        EXPECT_TRUE(d.control(id::kAnswerCheck)->isHidden());
        EXPECT_FALSE(d.control(id::kAnswerClose)->isHidden());
        EXPECT_TRUE(d.control(id::kAnswerHint)->isHidden()) << "a late hint cannot lower the score";
        if (c.stage == Stage::Correct) {
            EXPECT_EQ(d.text(id::kAnswerVerdict), QStringLiteral("Ваш ответ верен! Тест зачтен"));
        } else {
            EXPECT_EQ(d.text(id::kAnswerVerdict),
                      QStringLiteral("Ваш ответ не верен! Тест не зачтен"));
            EXPECT_EQ(d.text(id::kAnswerPaneLabel), QStringLiteral("ПРАВИЛЬНЫЙ ОТВЕТ"));
            EXPECT_EQ(d.text(id::kAnswerPane), QStringLiteral("Москва\n"));
        }
    }
}

// With a limit of 3, two ticks leave the clock running and silent; the third ends the attempt as
// TimedOut with the verdict's beeps.
TEST_F(OkModesTest, TheTimeRunsOutAfterTheLimitsTicksWithFiveBeeps) {
    const CatalogueCode test = addTest({.name = "T1", .time = 3});
    ShowTest d(app->session(), test, &dialog(), ShowTest::Clock::Driven);
    wait(d, 2);
    EXPECT_TRUE(d.clockRunning());
    EXPECT_EQ(beeper.count, 0);
    d.tick();
    EXPECT_FALSE(d.clockRunning());
    EXPECT_EQ(beeper.count, ShowTest::kBeepsPerVerdict);
    EXPECT_EQ(d.attempt().stage(), Stage::TimedOut);
    EXPECT_EQ(d.text(id::kAnswerVerdict), QStringLiteral("Ваше время истекло! Тест не зачтен"));
    EXPECT_EQ(d.text(id::kAnswerPaneLabel), QStringLiteral("ПРАВИЛЬНЫЙ ОТВЕТ"));
    EXPECT_EQ(d.text(id::kAnswerPane), QStringLiteral("Москва\n"));
    EXPECT_TRUE(d.control(id::kAnswerCheck)->isHidden());
    // Once time is out the bar is back at zero, its top.
    EXPECT_EQ(d.timeBar()->value(), 0);
    wait(d, 5);  // nothing counts below zero
    EXPECT_EQ(d.text(id::kAnswerSeconds), QStringLiteral("0"));
}

// The window's own one-second timer, not a driven clock: a 2-second test times out by itself
// while the event loop runs, and not at once. The deadline only bounds a broken timer.
TEST_F(OkModesTest, TheRealTimerLetsATwoSecondTestTimeOut) {
    // A real timer drives this test, so it takes about two seconds of wall time.
    const CatalogueCode test = addTest({.name = "T1", .time = 2});
    ShowTest d(app->session(), test, &dialog(), ShowTest::Clock::Window);
    d.show();
    EXPECT_TRUE(d.clockRunning());
    EXPECT_EQ(d.text(id::kAnswerSeconds), QStringLiteral("2"));
    // 200 ms is well under the first second, so the attempt must still be answering.
    QTest::qWait(200);
    EXPECT_EQ(d.attempt().stage(), Stage::Answering) << "a tick came before its second";
    // The 20 seconds only bound the wait; the loop stops as soon as the stage changes.
    QDeadlineTimer deadline(20000);
    while (d.attempt().stage() != Stage::TimedOut && !deadline.hasExpired()) QTest::qWait(50);
    EXPECT_EQ(d.attempt().stage(), Stage::TimedOut);
    EXPECT_FALSE(d.clockRunning());
    EXPECT_EQ(d.text(id::kAnswerSeconds), QStringLiteral("0"));
    EXPECT_EQ(beeper.count, ShowTest::kBeepsPerVerdict);
    EXPECT_EQ(d.text(id::kAnswerVerdict), QStringLiteral("Ваше время истекло! Тест не зачтен"));
}

// Esc closes the dialog before the verdict; a test that cannot be found starts no clock.
TEST_F(OkModesTest, EscClosesTheDialogAndAMissingTestStartsNoClock) {
    // Only a name is given; the rest of the spec keeps its defaults.
    const CatalogueCode test = addTest({.name = "T1"});
    {
        // Scoped so this dialog is gone before the one for a missing code is built.
        ShowTest d(app->session(), test, &dialog(), ShowTest::Clock::Driven);
        d.show();
        // Esc closes the dialog without a verdict: the stage stays Answering.
        QTest::keyClick(&d, Qt::Key_Escape);
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(d.attempt().stage(), Stage::Answering);
    }
    // One past the added test's code names no test, so the dialog shows an empty task and starts
    // no clock.
    ShowTest missing(app->session(), static_cast<CatalogueCode>(test + 1), &dialog(),
                     ShowTest::Clock::Driven);
    EXPECT_FALSE(missing.clockRunning());
    EXPECT_TRUE(missing.text(id::kAnswerTask).isEmpty());
}

// Answers every answering dialog that opens with `typed`, after `seconds` of its clock.
ModalWatcher answerEach(const char* typed, int seconds, std::vector<QString>& tasks) {
    // Runs for every modal window that opens while the watcher lives; a window that is not an
    // answering dialog is closed at once.
    return ModalWatcher([typed, seconds, &tasks](QWidget& w) {
        auto* d = dynamic_cast<ShowTest*>(&w);
        if (!d) {
            w.close();
            return;
        }
        // Titles are kept in the order the dialogs open, so the caller can check which tests were
        // drawn.
        tasks.push_back(d->windowTitle());
        for (int i = 0; i < seconds; ++i) d->tick();
        d->controlAs<QPlainTextEdit>(id::kAnswerField)->setPlainText(QString::fromUtf8(typed));
        // check gives the verdict and finish closes the dialog, letting the run go on to its next
        // test.
        d->check();
        d->finish();
    });
}

TEST_F(OkModesTest, ARatingRunWritesExactlyOneMarkIntoTheRegister) {
    // Four ordinary tests with a 60-second limit; answering after 30 ticks stays inside it.
    for (const char* name : {"T1", "T2", "T3", "T4"}) addTest({.name = name, .time = 60});
    addTest({.name = "H1", .hard = true});  // not drawn without the wish for a 5
    const StudentCode pupil = testing::makeStudent(kb());
    // Each draw takes the next value: 0 picks T1 from T1–T4, 32767 picks T4 from T2–T4, 16384
    // picks T3 from T2 and T3.
    testing::SequenceRandom random({0, 32767, 16384});
    // The random source and the driven clock are set before the run, so the dialogs it opens tick
    // only when the watcher ticks them.
    app->modes().setRandom(random);
    app->modes().setClock(ShowTest::Clock::Driven);
    state().currentCode = lesson;
    state().currentStudent = kNoStudent;  // adding the student chose it
    // The register's bytes before any run, compared byte by byte afterwards.
    const std::string before = testing::readBytes("jurnal.txt");

    // No student: refused before anything is asked.
    runMode(id::kModeRating);
    // Without a student the run is refused by one box with no caption and the stop icon.
    ASSERT_EQ(messages.texts().size(), 1u);
    EXPECT_EQ(messages.seen[0].caption, QString());
    EXPECT_EQ(messages.seen[0].icon, WinIcon::Stop);

    state().currentStudent = pupil;
    messages.seen.clear();
    // The one question asked through the recorder is the wish for a 5; answered No, so the hard
    // test H1 stays out of the draw.
    messages.answers = {gui::Answer::No};  // no wish for a 5
    std::vector<QString> titles;
    {
        // Scoped so the watcher stops answering once the run has returned.
        ModalWatcher watcher = answerEach("москва", 30, titles);
        runMode(id::kModeRating);
    }
    // Drawn: the first of four, the last of three, the second of two.
    EXPECT_EQ(titles,
              (std::vector<QString>{QStringLiteral("Тест : T1"), QStringLiteral("Тест : T4"),
                                    QStringLiteral("Тест : T3")}));
    // Two boxes in all: the question about the desired mark, then the mark.
    ASSERT_EQ(messages.texts().size(), 2u);
    EXPECT_EQ(messages.seen[0].caption, QStringLiteral("Желаемая оценка"));
    // 3 × 1.5 + 1 = 5.5: mark 5.
    EXPECT_EQ(messages.seen[1].text, QStringLiteral("   Ваша оценка - 5"));
    const std::string after = testing::readBytes("jurnal.txt");
    // The register keeps its size, so the mark is written in place.
    ASSERT_EQ(after.size(), before.size());
    std::vector<unsigned> changed;
    // The XOR of the old and new byte keeps only the bits that changed.
    for (std::size_t i = 0; i < after.size(); ++i) {
        if (after[i] != before[i])
            changed.push_back(static_cast<unsigned char>(after[i] ^ before[i]));
    }
    // One byte, and in it one 2-bit field set to 3 (the mark 5).
    ASSERT_EQ(changed.size(), 1u);
    // A 2-bit field going from 0 to 3 shows as 0x03 shifted by 0, 2, 4 or 6 bits.
    EXPECT_TRUE(changed[0] == 0x03 || changed[0] == 0x0C || changed[0] == 0x30 ||
                changed[0] == 0xC0)
        << changed[0];
    // The journal reads the stored 3 back for this pupil and lesson.
    EXPECT_EQ(kb().journal().markOf(pupil, lesson, kb().catalogue()), 3);
}

TEST_F(OkModesTest, DevelopmentOpensTheAuthoringDialogsOnlyWhenUnlocked) {
    const CatalogueCode test = addTest({.name = "T1"});
    std::vector<QString> opened;
    ModalWatcher watcher([&](QWidget& w) {
        opened.push_back(w.windowTitle());
        w.close();
    });
    state().currentCode = test;
    runMode(id::kModeDevelopment);  // checked by hand while locked: nothing opens
    EXPECT_TRUE(opened.empty());

    // After unlocking, the development radio is still checked, so runOk alone opens the dialog for
    // the current code.
    unlock();
    // A test code opens the test dialog, a lesson code opens the lesson dialog, and a topic code
    // opens nothing but a request for a test or lesson.
    state().currentCode = test;
    dialog().runOk();
    state().currentCode = lesson;
    dialog().runOk();
    // The lesson's subject and topic with no lesson part: a topic code.
    state().currentCode = code::make(code::subject(lesson), code::topic(lesson));
    dialog().runOk();
    EXPECT_EQ(opened,
              (std::vector<QString>{QStringLiteral("Тест : T1"), QStringLiteral("Урок : Линзы")}));
    EXPECT_EQ(messages.texts().back(), QStringLiteral("Выберите тест или урок для разработки"));
    // Both flags end up set even though the watcher closed each dialog instead of pressing OK.
    EXPECT_TRUE(state().testsTouched);
    EXPECT_TRUE(state().lessonsTouched);
}

// The rows a wrapping editor shows, as the stored lines should be.
std::vector<QString> rowsOf(QPlainTextEdit* edit) {
    // Collects each visual line that a block's layout breaks it into, block after block, so a
    // wrapped paragraph gives several rows.
    std::vector<QString> rows;
    for (QTextBlock b = edit->document()->begin(); b.isValid(); b = b.next()) {
        for (int i = 0; i < b.layout()->lineCount(); ++i) {
            const QTextLine line = b.layout()->lineAt(i);
            // The slice of the block that the line covers, with a tab turned into a space as the
            // stored line holds it.
            rows.push_back(b.text().mid(line.textStart(), line.textLength()).replace('\t', ' '));
        }
    }
    return rows;
}

TEST_F(OkModesTest, TheLessonDialogStoresTheRowsItShows) {
    state().currentCode = lesson;
    MakeUrok d(app->session(), &dialog());
    EXPECT_EQ(d.text(id::kLessonOrigin), QStringLiteral("Предмет:Физика\nТема:Оптика"));
    auto* editor = d.controlAs<QPlainTextEdit>(id::kLessonText);
    EXPECT_TRUE(editor->toPlainText().isEmpty());
    QString longLine;
    // Thirty six-character words, 180 characters, are far wider than the editor, so this block
    // wraps.
    for (int i = 0; i < 30; ++i) longLine += QStringLiteral("слово ");
    editor->setPlainText(QStringLiteral("a\tb\n") + longLine);
    // The layout has its lines only once the dialog is shown and events are processed; rows read
    // before this would not show the wrap.
    d.show();
    QApplication::processEvents();
    const std::vector<QString> rows = rowsOf(editor);
    ASSERT_GT(rows.size(), 3u) << "the long line wraps";
    d.button(id::kOk)->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);

    // Reads back what OK stored for the lesson.
    app::LessonDraft stored(kb(), lesson);
    QString expected;
    // Rows joined by CRLF with no trailing separator: the stored text holds each shown row as a
    // line of its own.
    for (const QString& row : rows) expected += (expected.isEmpty() ? "" : "\r\n") + row;
    EXPECT_EQ(gui::fromAnsi(stored.text()), expected);
}

TEST_F(OkModesTest, TheTestDialogReKeysItsEntryAndRefusesATimeBelowOneSecond) {
    // A bare entry added straight to the catalogue, so the test store holds no record for it and
    // the dialog shows its defaults.
    const int slot = kb().catalogue().addTest(lesson, "N1");
    // Keeps the lesson's bits above the low four and puts the new slot into the low four.
    const auto test = static_cast<CatalogueCode>((lesson & 0xFFF0) | slot);
    state().currentCode = test;
    {
        MakeTest d(app->session(), &dialog());
        // 300 is what a test with no stored record shows.
        EXPECT_EQ(d.text(id::kTestTime), QStringLiteral("300"));
        EXPECT_FALSE(d.isChecked(id::kTestReady));
        d.controlAs<QPlainTextEdit>(id::kTestAnswer)->setPlainText(QStringLiteral("Ответ"));
        // A time of 0 is below one second: OK shows a box and leaves the dialog open.
        d.setText(id::kTestTime, QStringLiteral("0"));
        d.show();
        d.button(id::kOk)->click();
        EXPECT_TRUE(d.isVisible()) << "refused: the dialog stays";
        EXPECT_EQ(messages.texts().back(), QStringLiteral("Время для теста задано не верно."));
        d.setText(id::kTestTime, QStringLiteral("1200"));
        d.setChecked(id::kTestReady, true);
        d.button(id::kOk)->click();
        EXPECT_EQ(d.result(), QDialog::Accepted);
    }
    // Reads the key of every entry in the test store's index, afresh on each call.
    auto keys = [&] {
        std::vector<std::uint32_t> out;
        for (const auto& e : kb().testStore().loadIndex().entries()) out.push_back(e.key.value());
        return out;
    };
    // One entry: the test's code with the ready flag in its key.
    EXPECT_EQ(keys(), (std::vector<std::uint32_t>{kReadyBit | test}));
    {
        MakeTest d(app->session(), &dialog());
        EXPECT_EQ(d.text(id::kTestTime), QStringLiteral("120"));
        EXPECT_TRUE(d.isChecked(id::kTestReady));
        EXPECT_EQ(d.text(id::kTestAnswer), QStringLiteral("Ответ"));
        // Saving with hard checked re-keys the same entry; there is still one entry, now with both
        // flags.
        d.setChecked(id::kTestHard, true);
        d.show();
        d.button(id::kOk)->click();
    }
    EXPECT_EQ(keys(), (std::vector<std::uint32_t>{kReadyBit | kHardBit | test}));
}

// Two authors, one lesson (and one test): A's window is open when B's window saves; then A
// saves. A is asked, in one box, and each answer does what it says: Yes stores A's text over
// B's, No closes A's window and keeps B's, Cancel goes back to A's window with its text.
TEST_F(OkModesTest, ASaveOverAnotherAuthorsNewerVersionAsksFirst) {
    const CatalogueCode test = addTest({.name = "T1", .answer = "исходный"});
    // Each kind of window names the code it opens, the field that holds its text, and whether it
    // is the test dialog.
    struct Window {
        const char* name;
        CatalogueCode code;
        int field;
        bool test;
    };
    const Window windows[] = {{"lesson", lesson, id::kLessonText, false},
                              {"test", test, id::kTestAnswer, true}};
    // stays: whether A's window is still open after the answer; stored: the text the store holds
    // afterwards.
    struct Case {
        const char* name;
        gui::Answer answer;
        bool stays;
        const char* stored;
    };
    const Case cases[] = {
        {"Yes: overwrite", gui::Answer::Yes, false, "текст A"},
        {"No: keep the other version", gui::Answer::No, false, "текст B"},
        {"Cancel: back to the editor", gui::Answer::Cancel, true, "текст B"},
    };
    for (const Window& w : windows) {
        // The current code is set first because each dialog reads it when it is built.
        auto open = [&]() -> std::unique_ptr<gui::Dialog> {
            state().currentCode = w.code;
            if (w.test) return std::make_unique<MakeTest>(app->session(), &dialog());
            return std::make_unique<MakeUrok>(app->session(), &dialog());
        };
        // Types `text` into the window's field and presses its OK.
        auto save = [&](gui::Dialog& d, const char* text) {
            d.controlAs<QPlainTextEdit>(w.field)->setPlainText(QString::fromUtf8(text));
            d.button(id::kOk)->click();
        };
        // Reads the stored text by opening a new dialog and taking its field; that dialog is
        // destroyed at once.
        auto stored = [&] { return open()->text(w.field); };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(w.name) + ", " + c.name);
            {
                // A known text is saved before A opens, so every case starts from the same stored
                // version.
                auto first = open();
                first->show();
                save(*first, "исходный");
            }
            // A opens now and so holds the version just saved.
            auto a = open();
            a->show();
            {
                // B opens after A and saves, so the stored version is newer than the one A opened
                // with.
                auto b = open();
                b->show();
                save(*b, "текст B");
                ASSERT_EQ(b->result(), QDialog::Accepted);
            }
            messages.seen.clear();
            // The answer to the one box that A's save raises.
            messages.answers = {c.answer};
            save(*a, "текст A");
            std::vector<std::string> said;
            for (const QString& text : messages.texts()) said.push_back(text.toStdString());
            // Exactly one message: the changed-version question for this kind of window.
            EXPECT_EQ(said, std::vector<std::string>{app::changedQuestion(w.test)});
            // Guards the index; with no message the expectation above has already failed.
            if (!messages.seen.empty()) {
                EXPECT_EQ(messages.seen[0].buttons, gui::Buttons::YesNoCancel);
            }
            EXPECT_EQ(a->isVisible(), c.stays);
            EXPECT_EQ(stored(), QString::fromUtf8(c.stored));
            if (c.stays) {
                EXPECT_EQ(a->text(w.field), QStringLiteral("текст A"));
                // A's text is still A's to save: now it goes over B's without another question.
                messages.seen.clear();
                // Answered Yes this time, the second save goes through and closes A.
                messages.answers = {gui::Answer::Yes};
                save(*a, "текст A");
                EXPECT_EQ(messages.texts().size(), 1u) << "asked once more: B's version is newer";
                EXPECT_FALSE(a->isVisible());
                EXPECT_EQ(stored(), QStringLiteral("текст A"));
            }
            // Clears leftover answers so the next case starts with none queued.
            messages.answers.clear();
        }
    }
}

TEST_F(OkModesTest, StudyWritesOneFileAndStartsOneViewerPerLessonWithText) {
    // The viewer is the system's true program, which exits at once; without it the test is
    // skipped.
    const QString program = QStandardPaths::findExecutable(QStringLiteral("true"));
    KLIO_REQUIRE_TOOL(!program.isEmpty(), "true");
    // A modes object of its own with that program as viewer; its lesson directory is where study
    // writes.
    OkModes modes(app->session(), dialog(), program);
    const CatalogueCode topic = code::make(code::subject(lesson), code::topic(lesson));
    // A lesson added with no text, to show that study refuses a lesson without one.
    const int empty = kb().catalogue().addLesson(topic, ansi("Без текста"));
    ASSERT_GE(empty, 0);
    {
        // Scoped so the draft is finished before study reads the lesson.
        app::LessonDraft draft(kb(), lesson);
        ASSERT_TRUE(draft.save(ansi("Первая\nвторая")));
    }
    state().currentCode = code::make(code::subject(lesson), code::topic(lesson), empty);
    runMode(id::kModeStudy);
    EXPECT_EQ(messages.texts().back(), QStringLiteral("Этот урок пока не готов к встрече с Вами"));
    // With the topic chosen, study writes one numbered file per lesson with text: only Линзы has
    // text, so TMP1 exists and TMP2 does not.
    state().currentCode = topic;
    dialog().runOk();
    const std::string dir = modes.lessonDirectory();
    // The lesson's name comes first, then its text, with every line ended by CRLF.
    EXPECT_EQ(testing::readBytes(dir + "/TMP1.$$$"), ansi("Линзы\r\nПервая\r\nвторая\r\n"));
    EXPECT_FALSE(std::filesystem::exists(dir + "/TMP2.$$$"));
    EXPECT_FALSE(std::filesystem::exists("TMP1.$$$")) << "nothing is written into the base";
    EXPECT_EQ(state().currentCode, topic);
    // With no code chosen, study is refused with a message.
    state().currentCode = kNoCode;
    dialog().runOk();
    EXPECT_EQ(messages.texts().back(),
              QStringLiteral("Не задан вид работы или предметная область"));
    // The viewers are closed before the files are removed; after that the lesson directory is
    // gone.
    modes.closeViewers();
    modes.removeLessonFiles();
    EXPECT_FALSE(std::filesystem::exists(dir));
}

}  // namespace
}  // namespace klio::desktop
