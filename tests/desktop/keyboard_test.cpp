// klio from the keyboard and without lost or misdirected work, offscreen: the answering dialog
// by keys alone, a list button by its Alt key, the first row current but unchosen and the
// refusals that follow, Enter in a name field, the field typed in, the fields of deleted choices,
// the fields' input limits, and Esc in the authoring dialogs with and without changes.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>

#include "app/lesson_draft.h"
#include "desktop/ids.h"
#include "desktop/make_test.h"
#include "desktop/make_urok.h"
#include "desktop/show_test.h"
#include "desktop/test_ids.h"
#include "frame_fixture.h"
#include "gui/codec.h"
#include "tests/support/kb_content.h"

namespace klio::desktop {
namespace {

using testing::KlioFrame;
using testing::typeInto;
using Stage = app::Attempt::Stage;

// Every test starts with the main dialog shown, exposed and active, so that key events and focus
// behave as they would on screen.
class Keys : public KlioFrame {
  protected:
    void SetUp() override {
        KlioFrame::SetUp();
        if (IsSkipped()) return;
        dialog().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog()));
        QApplication::setActiveWindow(&dialog());
    }
    app::KnowledgeBase& kb() { return app->session().kb; }
    MainDialog& d() { return dialog(); }
    QListWidget* list() { return d().listBox(id::kList); }
    QWidget* focus() { return QApplication::focusWidget(); }
    // A key as the keyboard delivers it, to whichever control has the focus.
    void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        // Keys outside 0x400 to 0x4FF go through QTest. Inside that range the value is a Cyrillic
        // letter: 0x0429 (Щ) is sent with the key code 0x0429 and the text "щ".
        if (k < 0x400 || k > 0x4FF) {
            QTest::keyClick(focus(), static_cast<Qt::Key>(k), mods);
            return;
        }
        // A Cyrillic key carries its letter as the key code.
        const QString letter(QChar(static_cast<char16_t>(k)).toLower());
        // The press may close the window it goes to, so the release is sent only if the target
        // still exists.
        QPointer<QWidget> target = focus();
        QKeyEvent press(QEvent::KeyPress, k, mods, letter);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, k, mods, letter);
        if (target) QApplication::sendEvent(target, &release);
    }
    // Types `text` into the focused control one character at a time.
    void typeText(const QString& text) {
        for (QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(focus(), &press);
        }
    }
    // The password is typed without Enter, and the lock is expected to open as the last character
    // arrives.
    void unlock() {
        d().button(id::kPasswordButton)->click();
        typeInto(d().edit(id::kPasswordField), QStringLiteral("529471"));
        ASSERT_EQ(d().lock(), MainDialog::Lock::Unlocked);
    }
    // Types into the field as the keyboard would, the focus on it.
    void typeIn(int field, const QString& text) {
        d().edit(field)->setFocus();
        typeInto(d().edit(field), text);
    }
    // Returns and clears the recorded messages, so each check sees only what was said since the
    // previous call.
    std::vector<QString> said() {
        std::vector<QString> out = messages.texts();
        messages.seen.clear();
        return out;
    }
    QString row(int r) { return list()->item(r)->text(); }
};

TEST_F(Keys, AStudentAnswersWithTheKeyboardAlone) {
    const CatalogueCode lesson = testing::makeLesson(kb());
    struct Case {
        const char* name;
        std::vector<std::pair<int, Qt::KeyboardModifiers>> handIn;
        Stage stage;
    };
    // Each case hands the answer in a different way: Ctrl+Return, Ctrl+keypad Enter, Alt+O, Alt
    // with the Cyrillic letter on the O key, and Tab to OK followed by Return. The Tab case first
    // takes the hint and types "Рим", and ends Wrong.
    const Case cases[] = {
        {"T1", {{Qt::Key_Return, Qt::ControlModifier}}, Stage::Correct},
        {"T2", {{Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier}}, Stage::Correct},
        {"T3", {{Qt::Key_O, Qt::AltModifier}}, Stage::Correct},           // "&OK"
        {"T4", {{0x0429, Qt::AltModifier}}, Stage::Correct},              // Щ lies on O
        {"T5", {{Qt::Key_Tab, {}}, {Qt::Key_Return, {}}}, Stage::Wrong},  // Tab to OK; hint taken
    };
    for (const Case& c : cases) {
        // Each case gets a test of its own, named after the case, with a 60 time value.
        const CatalogueCode test = testing::addTest(kb(), lesson, {.name = c.name, .time = 60});
        ShowTest t(app->session(), test, &dialog(), ShowTest::Clock::Driven);
        t.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&t));
        QApplication::setActiveWindow(&t);
        // The answering dialog opens with the focus on the answer field.
        ASSERT_EQ(focus(), t.control(id::kAnswerField)) << c.name;
        if (c.stage == Stage::Wrong) {
            key(Qt::Key_G, Qt::AltModifier);  // "&Подсказка": П lies on G
            EXPECT_FALSE(t.control(id::kAnswerPane)->isHidden()) << c.name;
            t.control(id::kAnswerField)->setFocus();
            typeText(QStringLiteral("Рим"));
        } else {
            typeText(QStringLiteral("Москва"));
        }
        // In the Tab case, Tab is pressed at most four times until the focus is on the check
        // button. The following Return then presses that button.
        for (const auto& [k, mods] : c.handIn) {
            if (k == Qt::Key_Tab) {
                // Out of the answer and on to OK.
                for (int i = 0; i < 4 && focus() != t.control(id::kAnswerCheck); ++i)
                    key(Qt::Key_Tab);
                EXPECT_EQ(focus(), t.control(id::kAnswerCheck)) << c.name;
                continue;
            }
            key(k, mods);
        }
        EXPECT_EQ(t.attempt().stage(), c.stage) << c.name;
        // Handing the answer in adds no line break or tab to it.
        EXPECT_EQ(t.text(id::kAnswerField).trimmed(),
                  c.stage == Stage::Wrong ? QStringLiteral("Рим") : QStringLiteral("Москва"))
            << c.name << ": no tab, no new line typed";
        // After the hand-in the focus is on Close, so Return ends the dialog with the Close
        // result.
        ASSERT_EQ(focus(), t.control(id::kAnswerClose)) << c.name;
        key(Qt::Key_Return);
        EXPECT_EQ(t.result(), id::kAnswerClose) << c.name;
        EXPECT_FALSE(t.isVisible()) << c.name;
        // The main dialog is made active again so the next case's window starts from the same
        // state.
        QApplication::setActiveWindow(&dialog());
    }
}

TEST_F(Keys, AListButtonByItsAltKeyOrByClickLeavesTheListToPickFrom) {
    for (const char* name : {"9Б", "10А"})
        kb().journal().addGroup(gui::toAnsi(QString::fromUtf8(name)));
    for (bool byClick : {false, true}) {
        d().edit(id::kGroupField)->setFocus();
        if (byClick) {
            QTest::mouseClick(d().button(id::kGroupButton), Qt::LeftButton);
        } else {
            key(Qt::Key_U, Qt::AltModifier);  // "&Группа": Г lies on U
        }
        // Both ways of opening the list put the focus on it, with row 0 current but not selected.
        EXPECT_EQ(focus(), list()) << byClick;
        EXPECT_EQ(list()->currentRow(), 0) << byClick;
        EXPECT_TRUE(list()->selectedItems().isEmpty()) << byClick << ": no row chosen yet";
        // Home on the current row selects it, so the Return that follows picks "9Б", the first
        // group.
        key(Qt::Key_Home);  // on the current row: chooses it
        EXPECT_EQ(list()->selectedItems().size(), 1);
        key(Qt::Key_Return);
        EXPECT_EQ(d().text(id::kGroupField), QStringLiteral("9Б")) << byClick;
        EXPECT_EQ(state().currentStudent, student::make(0)) << byClick;
    }
    // The progress report also hands the list the keyboard, no row chosen.
    state().currentStudent = testing::makeStudent(kb());
    // The first said() call drops whatever the report showed before this point.
    d().edit(id::kGroupField)->setFocus();
    said();
    d().button(id::kReport)->click();
    EXPECT_TRUE(said().empty());
    ASSERT_GT(list()->count(), 0);
    EXPECT_EQ(focus(), list());
    EXPECT_TRUE(list()->selectedItems().isEmpty());
}

// The list shows the groups with row 0 current but none selected. Rename is refused, Delete
// removes nothing, and Return on the list leaves the field and the current student as they were.
TEST_F(Keys, WithNoRowChosenRenameAndOkRefuseAndDeleteDeletesNothing) {
    unlock();
    for (const char* name : {"9Б", "10А"})
        kb().journal().addGroup(gui::toAnsi(QString::fromUtf8(name)));
    d().button(id::kGroupButton)->click();
    said();
    d().edit(id::kGroupField)->setText(QStringLiteral("11В"));
    d().button(id::kRename)->click();
    EXPECT_EQ(said(),
              std::vector<QString>{QStringLiteral("До редактирования выберите элемент списка")});
    EXPECT_EQ(row(0), QStringLiteral("9Б"));
    d().button(id::kDelete)->click();
    // This clears whatever Delete showed with no row chosen.
    said();
    EXPECT_EQ(kb().journal().groupName(student::make(0)), gui::toAnsi(QStringLiteral("9Б")));
    list()->setFocus();
    key(Qt::Key_Return);  // OK on a list with no row chosen picks nothing
    EXPECT_TRUE(d().text(id::kGroupField) == QStringLiteral("11В"));
    EXPECT_EQ(state().currentStudent, kNoStudent);
}

TEST_F(Keys, EnterInANameFieldAddsWhereAddIsOpenAndRunsNoMode) {
    // While locked, Enter in a name field neither adds anything nor runs a mode.
    typeIn(id::kGroupField, QStringLiteral("10А"));
    key(Qt::Key_Return);
    EXPECT_EQ(kb().journal().groupName(student::make(0)), "") << "locked: Enter adds nothing";
    EXPECT_TRUE(said().empty()) << "and runs no mode";
    unlock();
    said();
    typeIn(id::kSubjectField, QStringLiteral("Физика"));
    key(Qt::Key_Return);
    // After unlocking, Enter adds the typed subject as the first one. Keypad Enter then does the
    // same for the group.
    EXPECT_EQ(kb().catalogue().subjectName(code::make(0)), gui::toAnsi(QStringLiteral("Физика")));
    d().edit(id::kGroupField)->clear();
    typeIn(id::kGroupField, QStringLiteral("10А"));
    key(Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(kb().journal().groupName(student::make(0)), gui::toAnsi(QStringLiteral("10А")));
    EXPECT_TRUE(said().empty()) << "no \"Выберите тест или урок для разработки\"";
}

// The current field follows the field typed in, so Add acts on it even though its button was never
// pressed.
TEST_F(Keys, AddAndRenameActOnTheFieldTypedIn) {
    unlock();
    // A subject typed in without "Пр&едмет" first.
    typeIn(id::kSubjectField, QStringLiteral("Физика"));
    EXPECT_EQ(state().currentField, id::kSubjectField);
    d().button(id::kAdd)->click();
    EXPECT_EQ(row(0), QStringLiteral("Физика"));
    // The subject chosen, a topic typed: the topic is added, not the subject again.
    typeIn(id::kTopicField, QStringLiteral("Оптика"));
    EXPECT_EQ(state().currentField, id::kTopicField);
    EXPECT_EQ(d().text(id::kTopicField), QStringLiteral("Оптика")) << "the typed text stays";
    EXPECT_EQ(focus(), d().edit(id::kTopicField));
    d().button(id::kAdd)->click();
    EXPECT_TRUE(said().empty());
    EXPECT_EQ(kb().catalogue().topicName(code::make(0, 0)), gui::toAnsi(QStringLiteral("Оптика")));
    EXPECT_EQ(row(0), QStringLiteral("Оптика")) << "the list shows the typed level";
    // A topic row chosen, then the subject field typed in: the list turns to the subjects and
    // no row of them is chosen, so the topic cannot be renamed as a subject.
    d().button(id::kTopicButton)->click();
    list()->setCurrentRow(0);
    typeIn(id::kSubjectField, QStringLiteral("Химия"));
    EXPECT_EQ(row(0), QStringLiteral("Физика"));
    d().button(id::kRename)->click();
    EXPECT_EQ(said(),
              std::vector<QString>{QStringLiteral("До редактирования выберите элемент списка")});
    EXPECT_EQ(kb().catalogue().topicName(code::make(0, 0)), gui::toAnsi(QStringLiteral("Оптика")));
}

TEST_F(Keys, DeletingAChoiceEmptiesItsFieldAndTheFieldsBelow) {
    const CatalogueCode lesson = testing::makeLesson(kb());
    const CatalogueCode test = testing::addTest(kb(), lesson, {.name = "T1"});
    unlock();
    // Clicks a level's button, makes row r current and runs OK, which fills that level's field.
    auto choose = [&](int button, int r) {
        d().button(button)->click();
        list()->setCurrentRow(r);
        d().runOk();
    };
    struct Case {
        int button;
        std::vector<int> emptied;
        std::vector<int> kept;
    };
    // Deleting the chosen test empties only the test field. Deleting the topic also empties the
    // lesson and test fields, while the fields above the deleted level keep their text.
    const Case cases[] = {
        {id::kTestButton, {id::kTestField}, {id::kSubjectField, id::kTopicField, id::kLessonField}},
        {id::kTopicButton,
         {id::kTopicField, id::kLessonField, id::kTestField},
         {id::kSubjectField}},
    };
    for (const Case& c : cases) {
        choose(id::kSubjectButton, 0);
        choose(id::kTopicButton, 0);
        choose(id::kLessonButton, 0);
        // The second case runs after the test was deleted, so no test is chosen before the topic
        // is.
        if (c.button == id::kTestButton) choose(id::kTestButton, 0);
        d().button(c.button)->click();
        list()->setCurrentRow(0);
        d().runOk();
        // The field must hold the choice before Delete, otherwise the emptied check below would
        // prove nothing.
        ASSERT_FALSE(d().text(c.emptied.front()).isEmpty());
        d().button(id::kDelete)->click();
        for (int f : c.emptied) EXPECT_TRUE(d().text(f).isEmpty()) << c.button << " " << f;
        for (int f : c.kept) EXPECT_FALSE(d().text(f).isEmpty()) << c.button << " " << f;
    }
    // Only the subject part of the current code is left chosen.
    EXPECT_EQ(state().currentCode & 0x0FFF, code::make(0) & 0x0FFF) << "nothing chosen below";
    (void)test;
}

TEST_F(Keys, FieldsTakeNoMoreThanTheirLevelStores) {
    unlock();
    const QString longText(80, QLatin1Char('x'));
    struct Case {
        int field;
        int limit;
    };
    // The field limits are 65 for subject, topic and lesson, 2 for test, 15 for group and 30 for
    // student. Typing 80 characters leaves exactly the limit.
    for (const Case& c :
         {Case{id::kSubjectField, 65}, Case{id::kTopicField, 65}, Case{id::kLessonField, 65},
          Case{id::kTestField, 2}, Case{id::kGroupField, 15}, Case{id::kStudentField, 30}}) {
        QLineEdit* field = d().edit(c.field);
        EXPECT_EQ(field->maxLength(), c.limit) << c.field;
        // The heads of the chains can be typed into with nothing chosen.
        if (c.field != id::kSubjectField && c.field != id::kGroupField) continue;
        field->setFocus();
        QTest::keyClicks(field, longText);
        EXPECT_EQ(field->text().size(), c.limit) << c.field;
    }
    const CatalogueCode lesson = testing::makeLesson(kb());
    state().currentCode = testing::addTest(kb(), lesson, {.name = "T1"});
    MakeTest t(app->session(), &dialog());
    struct Typed {
        const char* keys;
        const char* shown;
    };
    // The time field keeps digits only and refuses a fourth one: "1200" shows "120", "1a2" shows
    // "12" and "-5" shows "5".
    for (const Typed& c : {Typed{"1200", "120"}, Typed{"1a2", "12"}, Typed{"-5", "5"}}) {
        QLineEdit* time = t.edit(id::kTestTime);
        time->clear();
        QTest::keyClicks(time, QString::fromLatin1(c.keys));
        EXPECT_EQ(time->text(), QString::fromLatin1(c.shown)) << c.keys;
    }
}

TEST_F(Keys, EscInTheAuthoringDialogsAsksOnlyAfterAChange) {
    const CatalogueCode lesson = testing::makeLesson(kb());
    const QString question = QStringLiteral("Вы хотите выйти без записи?");
    struct Case {
        bool change;
        gui::Answer answer;
        bool asked;
        bool saved;
    };
    // With no change the editor closes without asking. With a change it asks: Yes leaves without
    // saving, No saves and then closes. The saving case must stay last, since the earlier cases
    // expect the lesson draft to be empty.
    const Case cases[] = {
        {false, gui::Answer::Yes, false, false},
        {true, gui::Answer::Yes, true, false},
        {true, gui::Answer::No, true, true},
    };
    for (const Case& c : cases) {
        // The lesson editor, left by Esc.
        state().currentCode = lesson;
        {
            MakeUrok u(app->session(), &dialog());
            u.show();
            QApplication::setActiveWindow(&u);
            if (c.change) typeText(QStringLiteral("новый текст"));
            // This queues the answer the recorded message box will give to the question.
            messages.answers = {c.answer};
            key(Qt::Key_Escape);
            EXPECT_FALSE(u.isVisible());
        }
        EXPECT_EQ(said(), c.asked ? std::vector<QString>{question} : std::vector<QString>{});
        // The draft is non-empty only when the typed text was saved.
        EXPECT_EQ(app::LessonDraft(kb(), lesson).text().empty(), !c.saved) << c.change;
        messages.answers.clear();
    }
    // The test editor, left by its close box, a flag changed.
    const CatalogueCode test = testing::addTest(kb(), lesson, {.name = "T1", .hard = false});
    for (const Case& c : cases) {
        state().currentCode = test;
        bool hard = false;
        {
            MakeTest t(app->session(), &dialog());
            t.show();
            hard = t.isChecked(id::kTestHard);
            // The change here is toggling the "hard" flag, and the dialog is left through close()
            // instead of Esc.
            if (c.change) t.button(id::kTestHard)->click();
            messages.answers = {c.answer};
            t.close();
            EXPECT_FALSE(t.isVisible());
        }
        EXPECT_EQ(said(), c.asked ? std::vector<QString>{question} : std::vector<QString>{});
        MakeTest again(app->session(), &dialog());
        // A saved close flips the flag, while an unsaved one leaves it as it was.
        EXPECT_EQ(again.isChecked(id::kTestHard), c.saved ? !hard : hard) << c.change;
        // Back as it was for the next case.
        if (c.saved) {
            again.button(id::kTestHard)->click();
            again.save();
        }
        messages.answers.clear();
    }
}

}  // namespace
}  // namespace klio::desktop
