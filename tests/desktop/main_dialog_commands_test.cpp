// The main dialog's commands offscreen: listing a level and its fall-backs, pick, add, rename
// with its checks in order, delete, the progress report, OK; every message through the recorded
// box; names with ё across the two editions' code pages.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include "app/knowledge_base.h"
#include "common/codepage.h"
#include "desktop/ids.h"
#include "frame_fixture.h"
#include "gui/codec.h"

namespace klio::desktop {
namespace {

using testing::KlioFrame;
using testing::typeInto;

// Said holds the message fields these tests compare, and the defaulted equality lets whole vectors
// of messages be compared in one check.
struct Said {
    QString text;
    std::optional<QString> caption;
    std::optional<WinIcon> icon;
    gui::Buttons buttons = gui::Buttons::Ok;
    bool operator==(const Said&) const = default;
};

// Gives gtest readable output for a failed comparison; only the text and the caption are printed.
void PrintTo(const Said& s, std::ostream* os) {
    *os << s.text.toStdString() << " / " << (s.caption ? s.caption->toStdString() : "(none)");
}

// Builds the expected message from UTF-8 literals; a nullopt caption stands for a message shown
// with no caption.
Said said(const char* text, std::optional<const char*> caption, std::optional<WinIcon> icon,
          gui::Buttons buttons = gui::Buttons::Ok) {
    return {QString::fromUtf8(text),
            caption ? std::optional<QString>(QString::fromUtf8(*caption)) : std::nullopt, icon,
            buttons};
}

// The caption shared by every refusal to list a level before its parent is chosen.
constexpr const char* kWrongChoice = "Неверный выбор";

// The names as the text edition holds them (code page 866), read through its own knowledge base
// on the same files.
class TextEdition {
  public:
    // The knowledge base is built with app::Edition::Text over the same files (testing::openHere),
    // with its own notices, refresh and state, so reading through it touches neither the frame's
    // dialog nor its recorded messages.
    TextEdition()
        : kb_(app::Edition::Text, notices_, refresh_, state_, kb::systemEnv(),
              testing::openHere()) {}
    app::KnowledgeBase& kb() { return kb_; }

  private:
    SilentNotices notices_;
    NoRefresh refresh_;
    ProgramState state_;
    app::KnowledgeBase kb_;
};

// Gives the raw code page 866 bytes that the text edition stores for a UTF-8 literal.
std::string cp866(const char* utf8) {
    return cp::utf8ToCp866(utf8);
}

class Commands : public KlioFrame {
  protected:
    // The dialog is shown for every test; a skipped fixture returns before touching it.
    void SetUp() override {
        KlioFrame::SetUp();
        if (IsSkipped()) return;
        dialog().show();
    }
    MainDialog& d() { return dialog(); }
    QListWidget* list() { return d().listBox(id::kList); }
    void press(int id) { d().button(id)->click(); }
    void unlock() {
        press(id::kPasswordButton);
        typeInto(d().edit(id::kPasswordField), QStringLiteral("529471"));
        ASSERT_EQ(d().lock(), MainDialog::Lock::Unlocked);
    }
    // Sets the text directly, without key events, unlike typeInto, which the password field needs.
    void type(int field, const QString& text) { d().edit(field)->setText(text); }
    // Lists the level of `button` and adds `name` through its field.
    void add(int button, int field, const char* name) {
        press(button);
        type(field, QString::fromUtf8(name));
        press(id::kAdd);
    }
    void select(int row) { list()->setCurrentRow(row); }
    // A single click first makes the row current, then the double click at the item's centre
    // triggers the pick.
    void doubleClick(int row) {
        QListWidgetItem* item = list()->item(row);
        const QPoint at = list()->visualItemRect(item).center();
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, at);
    }
    std::vector<QString> rows() {
        std::vector<QString> out;
        for (int i = 0; i < list()->count(); ++i) out.push_back(list()->item(i)->text());
        return out;
    }
    // Drains messages.seen, so each check sees only the messages shown since the previous call.
    std::vector<Said> saidSoFar() {
        std::vector<Said> out;
        for (const gui::Message& m : messages.seen)
            out.push_back({m.text, m.caption, m.icon, m.buttons});
        messages.seen.clear();
        return out;
    }
    app::KnowledgeBase& kb() { return app->session().kb; }
};

// Test with nothing chosen walks the whole chain: three refusals, test then lesson then topic,
// until subjects are listed with kSubjectSlots rows; Student with no group gives one refusal and
// lists groups with kSlots rows.
TEST_F(Commands, ListingALevelBeforeItsParentFallsBackLevelByLevel) {
    unlock();
    struct Case {
        int button;
        std::vector<Said> said;
        int field;
        int rows;
    };
    const Said topic = said("Выбор темы доступен после выбора предмета", kWrongChoice, {});
    const Said lesson = said("Выбор урока доступен после выбора темы", kWrongChoice, {});
    const Said test = said("Выбор теста доступен после выбора урока", kWrongChoice, {});
    const Said student = said("Выбор студента доступен после выбора группы", kWrongChoice, {});
    // Which parent is missing is the selection's, tested there: here the whole chain walked.
    const Case cases[] = {
        {id::kSubjectButton, {}, id::kSubjectField, kSubjectSlots},
        {id::kTestButton, {test, lesson, topic}, id::kSubjectField, kSubjectSlots},
        {id::kStudentButton, {student}, id::kGroupField, kSlots},
    };
    for (const Case& c : cases) {
        // The list is cleared so the row count comes from this press alone.
        list()->clear();
        press(c.button);
        EXPECT_EQ(saidSoFar(), c.said) << c.button;
        EXPECT_EQ(state().currentField, c.field) << c.button;
        EXPECT_EQ(list()->count(), c.rows) << c.button;
    }
}

// A group and a student are chosen and all three fields are filled before listing groups.
TEST_F(Commands, ListingALevelClearsItsChoiceAndFieldsAndThoseBelow) {
    kb().journal().addGroup(gui::toAnsi(QStringLiteral("ИВТ-1")));
    kb().journal().addStudent(student::make(0), gui::toAnsi(QStringLiteral("Иванов")));
    state().currentStudent = student::make(0, 0);
    type(id::kGroupField, QStringLiteral("ИВТ-1"));
    type(id::kStudentField, QStringLiteral("Иванов"));
    type(id::kSubjectField, QStringLiteral("Физика"));
    // Listing groups clears the student choice and both fields of the student chain, but leaves
    // the subject field, which belongs to the catalogue chain.
    press(id::kGroupButton);
    EXPECT_EQ(state().currentStudent, kNoStudent);
    EXPECT_TRUE(d().text(id::kGroupField).isEmpty());
    EXPECT_TRUE(d().text(id::kStudentField).isEmpty());
    EXPECT_EQ(d().text(id::kSubjectField), QStringLiteral("Физика")) << "another chain";
    EXPECT_EQ(rows().front(), QStringLiteral("ИВТ-1"));
    doubleClick(0);
    // Picking group row 0 sets currentStudent to group 0 with no student part.
    EXPECT_EQ(state().currentStudent, student::make(0)) << "a group picked, no student";
}

// klio writes, the data layer as kliodos holds it reads the same names in code page 866.
TEST_F(Commands, NamesAddedThroughTheFieldsAreWhatTheTextEditionReads) {
    // Adding needs the unlock because kAdd is development-only.
    unlock();
    add(id::kSubjectButton, id::kSubjectField, "Ёлки и ёжики");
    EXPECT_EQ(rows().front(), QStringLiteral("Ёлки и ёжики"));
    EXPECT_EQ(list()->currentRow(), 0) << "the added row is selected";
    add(id::kTopicButton, id::kTopicField, "Тёмная тема");
    add(id::kLessonButton, id::kLessonField, "Урок про ёмкость");
    add(id::kTestButton, id::kTestField, "ё1");
    add(id::kGroupButton, id::kGroupField, "Группа-ё");
    add(id::kStudentButton, id::kStudentField, "Пётр Ёлкин");
    EXPECT_EQ(rows().front(), QStringLiteral("Пётр Ёлкин"));
    EXPECT_TRUE(messages.seen.empty());
    EXPECT_EQ(state().currentCode, code::make(0, 0, 0, 0)) << "each add chooses the new slot";
    EXPECT_EQ(state().currentStudent, student::make(0, 0));

    // A text-edition knowledge base opened after klio's writes must read each name as the code
    // page 866 bytes of what was typed.
    TextEdition text;
    Catalogue& names = text.kb().catalogue();
    EXPECT_EQ(names.subjectName(code::make(0)), cp866("Ёлки и ёжики"));
    EXPECT_EQ(names.topicName(code::make(0, 0)), cp866("Тёмная тема"));
    EXPECT_EQ(names.lessonName(code::make(0, 0, 0)), cp866("Урок про ёмкость"));
    EXPECT_EQ(names.testName(code::make(0, 0, 0, 0)), cp866("ё1"));
    EXPECT_EQ(text.kb().journal().groupName(student::make(0)), cp866("Группа-ё"));
    EXPECT_EQ(text.kb().journal().studentName(student::make(0, 0)), cp866("Пётр Ёлкин"));
}

// kliodos writes in code page 866; klio lists and picks the names as they were typed.
TEST_F(Commands, NamesTheTextEditionWroteAreListedAndPickedInKlio) {
    {
        // The scope ends the text edition's knowledge base before klio lists, leaving only its
        // writes in the files.
        TextEdition text;
        text.kb().catalogue().addSubject(cp866("Ёмкости"));
        text.kb().catalogue().addTopic(code::make(0), cp866("Заряд ёлки"));
        text.kb().journal().addGroup(cp866("ЁЖ-2"));
        text.kb().journal().addStudent(student::make(0), cp866("Семён Ёжиков"));
    }
    struct Case {
        int button;
        int field;
        const char* name;
    };
    // Each case lists its level, picks row 0 and expects the field to show the decoded name;
    // picking the subject first lets the topic level be listed.
    for (const Case& c : {Case{id::kSubjectButton, id::kSubjectField, "Ёмкости"},
                          Case{id::kTopicButton, id::kTopicField, "Заряд ёлки"},
                          Case{id::kGroupButton, id::kGroupField, "ЁЖ-2"},
                          Case{id::kStudentButton, id::kStudentField, "Семён Ёжиков"}}) {
        press(c.button);
        ASSERT_FALSE(rows().empty()) << c.name;
        EXPECT_EQ(rows().front(), QString::fromUtf8(c.name));
        doubleClick(0);
        EXPECT_EQ(d().text(c.field), QString::fromUtf8(c.name));
    }
    EXPECT_EQ(state().currentCode & 0xFF00, code::make(0, 0) & 0xFF00);
    EXPECT_EQ(state().currentStudent, student::make(0, 0));
    EXPECT_TRUE(messages.seen.empty());
}

// The two subjects take slots 0 and 1, so row 5 is an empty slot.
TEST_F(Commands, PickTakesTheSelectedRowAndAnEmptyRowIsReported) {
    kb().catalogue().addSubject(gui::toAnsi(QStringLiteral("Физика")));
    kb().catalogue().addSubject(gui::toAnsi(QStringLiteral("Химия")));
    press(id::kSubjectButton);
    doubleClick(1);
    EXPECT_EQ(d().text(id::kSubjectField), QStringLiteral("Химия"));
    EXPECT_EQ(state().currentCode, code::make(1));

    // Picking the empty row shows an information message with no caption and leaves the field and
    // the choice unchanged.
    doubleClick(5);
    EXPECT_EQ(saidSoFar(), std::vector<Said>{said("Выбираемая строка списка пуста", std::nullopt,
                                                  WinIcon::Information)});
    EXPECT_EQ(d().text(id::kSubjectField), QStringLiteral("Химия"));
    EXPECT_EQ(state().currentCode, code::make(1));

    // OK with the focus in the list picks the selected row instead of running a mode.
    d().activateWindow();
    // The window must be active before the key press can reach the focused list.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d()));
    list()->setFocus();
    select(0);
    QTest::keyClick(list(), Qt::Key_Return);
    EXPECT_EQ(d().text(id::kSubjectField), QStringLiteral("Физика"));
    EXPECT_EQ(state().currentCode, code::make(0));

    // Cancel empties the field and clears the catalogue choice.
    press(id::kCancel);
    EXPECT_TRUE(d().text(id::kSubjectField).isEmpty());
    EXPECT_EQ(state().currentCode, kNoCode);
}

// A name too long for its level cannot be typed (the fields take no more than their level
// stores), so the too-long refusals are the data layer's own and tested there.
TEST_F(Commands, RenameMakesItsChecksInOrderWithTheirOwnWords) {
    kb().catalogue().addSubject(gui::toAnsi(QStringLiteral("Физика")));
    kb().catalogue().addSubject(gui::toAnsi(QStringLiteral("Химия")));
    kb().journal().addGroup(gui::toAnsi(QStringLiteral("ИВТ-1")));
    unlock();
    struct Case {
        int button;
        int field;
        QString typed;
        int row;
        Said said;
    };
    // The cases show the order of the checks: an empty name comes first, then a duplicate, even on
    // the row of that same name or on an empty group row, and only after that a missing selection
    // (row -1 leaves nothing selected).
    const Case cases[] = {
        {id::kSubjectButton, id::kSubjectField, QString(), 1,
         said("Новое название не введено", "Ошибка редактирования", WinIcon::Exclamation)},
        {id::kSubjectButton, id::kSubjectField, QStringLiteral("Физика"), 0,
         said("Дублирование названия предмета", std::nullopt, WinIcon::Information)},
        {id::kSubjectButton, id::kSubjectField, QStringLiteral("Астрономия"), -1,
         said("До редактирования выберите элемент списка", std::nullopt, WinIcon::Information)},
        {id::kGroupButton, id::kGroupField, QStringLiteral("ИВТ-1"), 3,
         said("Дублирование названия группы", std::nullopt, WinIcon::Information)},
    };
    for (const Case& c : cases) {
        press(c.button);
        // Selecting, clearing and reselecting makes sure no earlier row stays selected, and row -1
        // leaves none.
        select(c.row);
        list()->clearSelection();
        if (c.row >= 0) select(c.row);
        type(c.field, c.typed);
        press(id::kRename);
        EXPECT_EQ(saidSoFar(), std::vector<Said>{c.said}) << c.typed.toStdString();
    }
    // None of the refused renames changed a stored name.
    EXPECT_EQ(kb().catalogue().subjectName(code::make(0)), gui::toAnsi(QStringLiteral("Физика")));
    EXPECT_EQ(kb().catalogue().subjectName(code::make(1)), gui::toAnsi(QStringLiteral("Химия")));

    // The valid rename keeps row 1 current, chooses slot 1 and writes the name in code page 866
    // for the text edition.
    press(id::kSubjectButton);
    select(1);
    type(id::kSubjectField, QStringLiteral("Ёмкости"));
    press(id::kRename);
    EXPECT_TRUE(messages.seen.empty());
    EXPECT_EQ(rows()[1], QStringLiteral("Ёмкости"));
    EXPECT_EQ(list()->currentRow(), 1);
    EXPECT_EQ(state().currentCode, code::make(1));
    EXPECT_EQ(TextEdition().kb().catalogue().subjectName(code::make(1)), cp866("Ёмкости"));
}

TEST_F(Commands, DeleteAsksAndDropsOnlyTheChoiceOfTheDeletedSlot) {
    kb().catalogue().addSubject(gui::toAnsi(QStringLiteral("Физика")));
    kb().catalogue().addTopic(code::make(0), gui::toAnsi(QStringLiteral("Механика")));
    kb().catalogue().addTopic(code::make(0), gui::toAnsi(QStringLiteral("Оптика")));
    unlock();
    // The picks choose topic 0.1 before the deletes.
    press(id::kSubjectButton);
    doubleClick(0);
    press(id::kTopicButton);
    doubleClick(1);
    ASSERT_EQ(state().currentCode, code::make(0, 1));
    const Said question =
        said(" Подтвердите удаление - ОК", "ВНИМАНИЕ!", WinIcon::Stop, gui::Buttons::OkCancel);

    // Delete acts on the selected row, not on the chosen topic; the Cancel answer keeps the row.
    select(0);
    messages.answers = {gui::Answer::Cancel};
    press(id::kDelete);
    EXPECT_EQ(saidSoFar(), std::vector<Said>{question});
    EXPECT_EQ(rows()[0], QStringLiteral("Механика")) << "Cancel deletes nothing";

    // With no answer queued this time, the delete goes ahead; topic 0 is emptied while the choice
    // 0.1 stays.
    press(id::kDelete);  // row 0, not the chosen topic
    EXPECT_EQ(saidSoFar(), std::vector<Said>{question});
    EXPECT_TRUE(rows()[0].isEmpty());
    EXPECT_EQ(state().currentCode, code::make(0, 1));
    EXPECT_TRUE(kb().catalogue().topicName(code::make(0, 0)).empty());

    select(1);
    // Deleting the chosen topic cuts currentCode back to its subject, 0.
    press(id::kDelete);  // the chosen topic: only its slot is dropped
    EXPECT_EQ(saidSoFar(), std::vector<Said>{question});
    EXPECT_TRUE(rows()[1].isEmpty());
    EXPECT_EQ(state().currentCode, code::make(0));
}

TEST_F(Commands, TheProgressReportFillsTheListAndItsRowsNameNoSlot) {
    kb().catalogue().addSubject(gui::toAnsi(QStringLiteral("Физика")));
    kb().journal().addGroup(gui::toAnsi(QStringLiteral("ИВТ-1")));
    press(id::kSubjectButton);
    const std::vector<QString> subjects = rows();

    // With no student in the group the report is refused with one message, and the subject rows
    // stay listed.
    press(id::kReport);  // no student chosen: refused, the list stays
    EXPECT_EQ(saidSoFar().size(), 1u);
    EXPECT_EQ(rows(), subjects);

    kb().journal().addStudent(student::make(0), gui::toAnsi(QStringLiteral("Иванов")));
    // Once a student exists, the report fills the list with rows that begin with a group heading,
    // and currentField stays on the subject field.
    press(id::kReport);
    EXPECT_TRUE(messages.seen.empty());
    const std::vector<QString> report = rows();
    ASSERT_FALSE(report.empty());
    EXPECT_TRUE(report.front().startsWith(QStringLiteral("Группа")))
        << report.front().toStdString();
    EXPECT_EQ(state().currentField, id::kSubjectField) << "the report keeps the current field";

    // Picking a report row names no slot: no message is shown, the field is emptied and the
    // catalogue choice is cleared.
    doubleClick(0);
    EXPECT_TRUE(messages.seen.empty());
    EXPECT_TRUE(d().text(id::kSubjectField).isEmpty());
    EXPECT_EQ(state().currentCode, kNoCode);

    // An add while the report is shown changes the store, not the report's rows.
    unlock();
    // An add while the report is shown writes slot 1 in the store but leaves the report's rows as
    // they were.
    press(id::kReport);
    type(id::kSubjectField, QStringLiteral("Химия"));
    press(id::kAdd);
    EXPECT_EQ(rows(), report);
    EXPECT_EQ(kb().catalogue().subjectName(code::make(1)), gui::toAnsi(QStringLiteral("Химия")));
    // A rename through a report row renames no slot.
    select(0);
    type(id::kSubjectField, QStringLiteral("Биология"));
    press(id::kRename);
    EXPECT_EQ(saidSoFar(), std::vector<Said>{said("До редактирования выберите элемент списка",
                                                  std::nullopt, WinIcon::Information)});
    EXPECT_EQ(kb().catalogue().subjectName(code::make(0)), gui::toAnsi(QStringLiteral("Физика")));
}

TEST_F(Commands, OkRunsTheCheckedModeOnlyOnceOneIsChecked) {
    int studied = 0;
    // The study hook counts runs; checking a mode sets workMode even where no run is plugged in,
    // as self-test shows.
    d().modes().study = [&] { ++studied; };
    press(id::kOk);
    EXPECT_EQ(studied, 0) << "no mode checked";
    // Once study is checked, OK runs it exactly once.
    d().setChecked(id::kModeStudy, true);
    press(id::kOk);
    EXPECT_EQ(studied, 1);
    EXPECT_EQ(state().workMode, kModeStudy);
    d().setChecked(id::kModeSelfTest, true);
    press(id::kOk);  // no run plugged in for self-test yet
    EXPECT_EQ(studied, 1);
    EXPECT_EQ(state().workMode, kModeSelfTest);
}

}  // namespace
}  // namespace klio::desktop
