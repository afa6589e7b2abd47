// The panel's commands: the selection cascade, Pick, Cancel, Add, Rename, Delete, the progress
// report and the work modes.

#include "panel_fixture.h"

namespace klio::textmode::test {
namespace {

using namespace tui;

// Builds a full chain of subject, topic, lesson, test, group and student, so that list, pick,
// cancel and rename have chosen parents to work under.
class CommandsTest : public PanelTest {
  protected:
    // Subject 0 "Физика" > topic 0 "Оптика" > lesson 0 "Линзы" > test 0 "T1";
    // group 0 "ИВТ-1" > student 0 "Иванов". Everything is chosen at the end.
    void buildTree() {
        // Comes first because editing commands do nothing while the panel is locked.
        unlock();
        add(Level::Subject, "Физика");
        add(Level::Topic, "Оптика");
        add(Level::Lesson, "Линзы");
        add(Level::Test, "T1");
        add(Level::Group, "ИВТ-1");
        add(Level::Student, "Иванов");
        // Drops the notices raised while building, so each test counts only the notices its own
        // commands cause.
        notices.seen.clear();
    }
};

// ---- show list -------------------------------------------------------------------------------

TEST_F(CommandsTest, AListWithoutItsParentFallsBackLevelByLevel) {
    // Each case gives the level listed from an empty selection, the warnings in the order the
    // fallback raises them, the field the panel ends on, and the row count of the list shown
    // there.
    struct Case {
        Level level;
        std::vector<std::string> messages;
        int endsAtField;
        std::size_t rowCount;
    };
    // Which parent is missing is the selection's, tested there: here the whole chain walked.
    const Case cases[] = {
        {Level::Test,
         {"Нельзя выбирать тест раньше урока", "Нельзя выбирать урок раньше темы",
          "Нельзя выбирать тему раньше предмета"},
         kFieldSubject,
         8},
        {Level::Student, {"Нельзя выбирать студента раньше группы"}, kFieldGroup, 15},
        {Level::Subject, {}, kFieldSubject, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.endsAtField);
        notices.seen.clear();
        // With a parent missing, showList warns and moves up one level, again and again until a
        // level can be listed. Test climbs three times to reach Subject, Student climbs once to
        // Group, and Subject lists at once.
        panel().showList(c.level);
        EXPECT_EQ(notices.texts(), c.messages);
        for (const Notice& n : notices.seen) EXPECT_EQ(n.tmTitle, "Внимание!");
        EXPECT_EQ(state.currentField, c.endsAtField);
        // The row count is the list's slot count: eight for subjects and fifteen for groups.
        EXPECT_EQ(rows().size(), c.rowCount);
    }
}

TEST_F(CommandsTest, ListsShowOneRowPerSlotUnderTheChosenParent) {
    buildTree();
    add(Level::Topic, "Механика");
    panel().showList(Level::Topic);
    // Topics under one subject fill fifteen slots in the order they were added, and free slots are
    // blank.
    std::vector<std::string> expected(15, "");
    expected[0] = "Оптика";
    expected[1] = "Механика";
    EXPECT_EQ(rows(), expected);
    panel().showList(Level::Subject);
    std::vector<std::string> subjects(8, "");
    subjects[0] = "Физика";
    EXPECT_EQ(rows(), subjects);
}

TEST_F(CommandsTest, ListingALevelClearsItAndTheDeeperLevels) {
    buildTree();
    panel().showList(Level::Topic);
    // buildTree ends on the Topic level's data, and the new Topic list focuses its first row, so
    // pick chooses topic 0.
    panel().pick();  // topic 0
    panel().showList(Level::Lesson);
    panel().pick();
    EXPECT_EQ(state.currentCode, code::make(0, 0, 0));
    panel().showList(Level::Topic);
    // Listing Topic again cuts the code back to the subject alone and empties the topic and lesson
    // lines.
    EXPECT_EQ(state.currentCode, code::make(0));
    EXPECT_EQ(lineText(Level::Topic), "");
    EXPECT_EQ(lineText(Level::Lesson), "");

    panel().showList(Level::Student);
    panel().pick();
    EXPECT_EQ(state.currentStudent, student::make(0, 0));
    panel().showList(Level::Group);  // pressing "Гр~y~ппа" again drops group and student
    EXPECT_EQ(state.currentStudent, kNoStudent);
    EXPECT_EQ(lineText(Level::Group), "");
    EXPECT_EQ(lineText(Level::Student), "");
}

TEST_F(CommandsTest, AnUnreadableFileIsReportedOnceForAWholeList) {
    // A directory under the journal's file name makes the read fail. The list still comes out as
    // fifteen blank rows with a single notice, not one notice per slot.
    std::filesystem::remove("jurnal.txt");
    std::filesystem::create_directory("jurnal.txt");  // cannot be opened as a file
    panel().showList(Level::Group);
    EXPECT_EQ(notices.seen.size(), 1u);
    EXPECT_EQ(rows(), std::vector<std::string>(15, ""));
}

// ---- pick ------------------------------------------------------------------------------------

TEST_F(CommandsTest, PickChoosesTheFocusedRowOfItsLevelOnly) {
    buildTree();
    add(Level::Subject, "Химия");  // slot 1
    panel().showList(Level::Subject);
    // Listing subjects has already cleared the catalogue chain; the student chosen by buildTree
    // belongs to the other chain and stays.
    panel().list().focusItem(1);
    panel().pick();
    EXPECT_EQ(state.currentCode, code::make(1));
    EXPECT_EQ(lineText(Level::Subject), "Химия");
    EXPECT_EQ(state.currentStudent, student::make(0, 0));
    EXPECT_TRUE(notices.seen.empty());
}

TEST_F(CommandsTest, PickingAFreeOrBlankRowChoosesNothing) {
    buildTree();
    panel().showList(Level::Subject);
    // Slot 3 is free, so its row is blank. The next list has one row starting with a blank, which
    // counts as free as well.
    panel().list().focusItem(3);
    panel().pick();
    panel().list().newList({" leading blank"});
    panel().pick();
    EXPECT_EQ(notices.texts(), std::vector<std::string>(2, "А выбирать-то нечего..."));
    EXPECT_EQ(state.currentCode, kNoCode);
}

TEST_F(CommandsTest, PickDoesNothingWithoutAFieldOrOverTheReport) {
    panel().list().newList({"row"});
    // A fresh panel has no current field, so pick has no level to choose for.
    panel().pick();  // currentField 0
    EXPECT_EQ(state.currentCode, kNoCode);
    EXPECT_EQ(lineText(Level::Subject), "");
    state.currentField = kFieldSubject;
    // While the report fills the list its rows are not items, and pick ignores them without a
    // notice.
    state.reportShown = true;
    panel().pick();
    EXPECT_EQ(state.currentCode, kNoCode);
    EXPECT_TRUE(notices.seen.empty());
}

TEST_F(CommandsTest, EnterAndDoubleClickInTheListPick) {
    buildTree();
    panel().showList(Level::Subject);
    panel().list().focus();
    // Queues Enter on the headless backend; run() then plays the queued input into the focused
    // list.
    h->key(kbEnter);
    app->run();
    EXPECT_EQ(state.currentCode, code::make(0));

    // startApp builds a new app with an empty queue and keeps the same session and state.
    startApp();  // a fresh script: the first one has run out
    panel().showList(Level::Group);
    panel().list().focus();
    // The local point (3,0) lies inside the first row, and makeGlobal turns it into screen
    // coordinates for the click.
    const TPoint firstRow = panel().list().makeGlobal({3, 0});
    h->doubleClick(firstRow);
    app->run();
    // Picking a group sets the student code to that group with no student yet, which is what
    // student::make(0) stands for.
    EXPECT_EQ(state.currentStudent, student::make(0));
    EXPECT_EQ(lineText(Level::Group), "ИВТ-1");
}

// After a list command the list has the focus on its first row: Enter picks it at once.
TEST_F(CommandsTest, AListCommandGivesTheListTheFocusOnItsFirstRow) {
    buildTree();
    panel().modeButtons().focus();
    // Each Alt hot key opens a list whose first row has the focus, and Enter picks that row, so
    // each pair re-chooses one level from the keyboard alone.
    for (char hot : {'E', 'T', 'O', 'Y', 'C'}) h->key(getAltCode(hot)).key(kbEnter);
    app->run();
    EXPECT_EQ(state.currentCode, 0x000F);
    EXPECT_EQ(state.currentStudent, 0x00);
    EXPECT_EQ(lineText(Level::Lesson), "Линзы");
    EXPECT_EQ(lineText(Level::Student), "Иванов");
}

// ---- cancel ----------------------------------------------------------------------------------

TEST_F(CommandsTest, CancelDropsTheChoiceOfTheCurrentLevel) {
    // Each case gives the current level, then what the code, the student code and that level's own
    // line must be after Cancel.
    struct Case {
        Level level;
        CatalogueCode code;
        StudentCode student;
        const char* ownLine;
    };
    // Only Subject's line is left holding one blank after Cancel; every other level's line ends up
    // empty.
    const Case cases[] = {
        {Level::Subject, kNoCode, 0x00, " "},        {Level::Topic, code::make(0), 0x00, ""},
        {Level::Lesson, code::make(0, 0), 0x00, ""}, {Level::Test, code::make(0, 0, 0), 0x00, ""},
        {Level::Group, 0x000F, kNoStudent, ""},      {Level::Student, 0x000F, student::make(0), ""},
    };
    buildTree();
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.level));
        // Each round starts from the same codes, so the result shows only what Cancel itself
        // changed.
        state.currentCode = 0x0000;
        state.currentStudent = 0x00;
        // Every line is set to "kept", so the check below proves Cancel touches only the current
        // level's line.
        for (int l = 0; l < kLevelCount; ++l) panel().line(static_cast<Level>(l)).setData("kept");
        // fieldOf gives the text field of the level, which makes that level the current one for
        // Cancel.
        state.currentField = app::fieldOf(c.level, app::kTextFieldBase);
        const auto before = panel().list().list();
        TEvent e = TEvent::command(cmPanelCancel);
        panel().handleEvent(e);
        // Levels up to Test live in the catalogue code and leave the student code alone; Group and
        // Student live in the student code.
        if (c.level <= Level::Test) {
            EXPECT_EQ(state.currentCode, c.code);
            EXPECT_EQ(state.currentStudent, 0x00);
        } else {
            EXPECT_EQ(state.currentCode, 0x0000);
            EXPECT_EQ(state.currentStudent, c.student);
        }
        for (int l = 0; l < kLevelCount; ++l)
            EXPECT_EQ(lineText(static_cast<Level>(l)),
                      static_cast<Level>(l) == c.level ? c.ownLine : "kept");
        // Cancel leaves the list rows as they were.
        EXPECT_EQ(panel().list().list(), before);
    }
    // With no current field Cancel has no level to drop, and the code is left as it was.
    state.currentField = 0;
    state.currentCode = 0x0000;
    panel().cancelChoice();
    EXPECT_EQ(state.currentCode, 0x0000);
}

// ---- add -------------------------------------------------------------------------------------

TEST_F(CommandsTest, AddStoresTheNameAndChoosesTheNewSlot) {
    buildTree();
    // Every add has chosen its new slot, which is slot 0 at each level.
    EXPECT_EQ(state.currentCode, code::make(0, 0, 0, 0));
    EXPECT_EQ(state.currentStudent, student::make(0, 0));
    // Names are stored in CP866 and turned back into UTF-8 for the comparison. T1 is plain ASCII,
    // the same in both code pages, so it is compared as is.
    EXPECT_EQ(utf8(catalogue->subjectName(code::make(0))), "Физика");
    EXPECT_EQ(utf8(catalogue->topicName(code::make(0, 0))), "Оптика");
    EXPECT_EQ(utf8(catalogue->lessonName(code::make(0, 0, 0))), "Линзы");
    EXPECT_EQ(catalogue->testName(code::make(0, 0, 0, 0)), "T1");
    EXPECT_EQ(utf8(journal->groupName(student::make(0))), "ИВТ-1");
    EXPECT_EQ(utf8(journal->studentName(student::make(0, 0))), "Иванов");
    std::vector<std::string> students(15, "");
    students[0] = "Иванов";
    EXPECT_EQ(rows(), students);  // the data layer had the list rebuilt
}

TEST_F(CommandsTest, AddRefusalsComeFromTheDataLayer) {
    buildTree();
    // A second group with the same name is refused by the data layer, which raises the notice.
    add(Level::Group, "ИВТ-1");
    ASSERT_EQ(notices.seen.size(), 1u);
    EXPECT_EQ(notices.seen[0].tmText, "Больше фантазии! Группа с таким именем уже есть");
    panel().showList(Level::Group);
    panel().pick();
    // Picking the group makes the student list possible; the empty student name is then refused
    // and adds the second notice.
    add(Level::Student, "");
    EXPECT_EQ(notices.seen.size(), 2u);
    state.currentField = 0;
    // With no current field, addItem has no level and raises no notice.
    panel().addItem();
    EXPECT_EQ(notices.seen.size(), 2u);
}

// ---- rename ----------------------------------------------------------------------------------

TEST_F(CommandsTest, RenameWritesTheFocusedSlotAndKeepsItChosen) {
    buildTree();
    panel().showList(Level::Topic);
    // Rename takes its text from the level's line and writes it into the slot focused in the list.
    panel().line(Level::Topic).setData(cp("Волны"));
    panel().renameItem();
    EXPECT_EQ(utf8(catalogue->topicName(code::make(0, 0))), "Волны");
    EXPECT_EQ(state.currentCode, code::make(0, 0));
    // After the rename the line is emptied, but the code stays on the renamed slot.
    EXPECT_EQ(lineText(Level::Topic), "");
    EXPECT_EQ(rows()[0], "Волны");

    panel().showList(Level::Student);  // an empty row gets the name too
    // Slot 4 is free. Rename fills it and chooses it, so rename can also create an item.
    panel().list().focusItem(4);
    panel().line(Level::Student).setData(cp("Петров"));
    panel().renameItem();
    EXPECT_EQ(utf8(journal->studentName(student::make(0, 4))), "Петров");
    EXPECT_EQ(state.currentStudent, student::make(0, 4));
    EXPECT_TRUE(notices.seen.empty());
}

TEST_F(CommandsTest, RenameRefusesTooLongAndTakenNames) {
    struct Case {
        Level level;
        // longest is each level's longest accepted name; one character more must be refused.
        std::size_t longest;
        const char* tooLongTitle;
        const char* tooLong;
        const char* takenName;
        const char* taken;
    };
    const Case cases[] = {
        {Level::Subject, 65, "Oшибка редактирования", "Слишком длинное имя предмета", "Физика",
         "Больше фантазии! Предмет с таким именем уже есть"},
        {Level::Topic, 65, "Внимание!", "Слишком длинное имя темы", "Оптика",
         "Больше фантазии! Тема с таким именем уже есть"},
        {Level::Lesson, 65, "Внимание!", "Слишком длинное имя урока", "Линзы",
         "Больше фантазии! Урок с таким именем уже есть"},
        {Level::Test, 2, "Внимание!", "Слишком длинное имя теста", "T1",
         "Больше фантазии! Тест с таким именем уже есть"},
        {Level::Group, 15, "Внимание!", "Слишком длинное имя группы", "ИВТ-1",
         "Больше фантазии! Группа с таким именем уже есть"},
        {Level::Student, 30, "Внимание!", "Слишком длинное имя студента", "Иванов",
         "Больше фантазии! Студент с таким именем уже есть"},
    };
    buildTree();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tooLong);
        // Choose the parents again: each list clears its own level and the deeper ones.
        panel().showList(c.level);
        // pick chooses the first row, which is the name buildTree added, so both renames aim at
        // slot 0.
        panel().pick();
        const CatalogueCode code = state.currentCode;
        const StudentCode who = state.currentStudent;

        notices.seen.clear();
        // One character over the limit is refused with the too-long notice.
        panel().line(c.level).setData(std::string(c.longest + 1, 'x'));
        panel().renameItem();
        panel().line(c.level).setData(cp(c.takenName));
        panel().renameItem();  // the focused slot's own name is taken too
        ASSERT_EQ(notices.seen.size(), 2u);
        EXPECT_EQ(notices.seen[0].tmTitle, c.tooLongTitle);
        EXPECT_EQ(notices.seen[0].tmText, c.tooLong);
        EXPECT_EQ(notices.seen[1].tmTitle, "Внимание!");
        EXPECT_EQ(notices.seen[1].tmText, c.taken);
        EXPECT_EQ(state.currentCode, code);  // nothing changed
        EXPECT_EQ(state.currentStudent, who);
        // After both refusals the row still shows the original name.
        EXPECT_EQ(utf8(panel().list().getText(0)), c.takenName);
    }
}

TEST_F(CommandsTest, RenameWithAnEmptyLineUsesTwoKindsOfBox) {
    buildTree();
    panel().showList(Level::Subject);
    // On the Subject level an empty line is refused through the recorded notices.
    panel().renameItem();
    ASSERT_EQ(notices.seen.size(), 1u);
    EXPECT_EQ(notices.seen[0].tmTitle, "Oшибка редактирования");
    EXPECT_EQ(notices.seen[0].tmText, "Не задано новое название");

    panel().showList(Level::Subject);
    panel().pick();
    panel().showList(Level::Topic);
    panel().pick();
    panel().showList(Level::Lesson);
    std::string screen;
    // then() queues a callback that captures the screen while the modal box is up, and Enter then
    // closes the box so renameItem can return.
    h->then([&] { screen = screenText(); }).key(kbEnter);
    panel().renameItem();  // the framework's standard warning box
    EXPECT_NE(screen.find("Warning"), std::string::npos);
    EXPECT_NE(screen.find("Не задано новое название"), std::string::npos);
    // The framework's box is not recorded, so the notice count stays at one.
    EXPECT_EQ(notices.seen.size(), 1u);
}

// Cancelling leaves a blank in the line; a name of blanks would look like a free slot, so the
// rename is refused as an empty one and the subject keeps its name.
TEST_F(CommandsTest, CancelledSubjectLineIsRefusedAsNoNewName) {
    buildTree();
    panel().showList(Level::Subject);
    const std::string before = catalogue->subjectName(code::make(0));
    // Cancelling leaves a blank in the subject line, and renameItem then reads that blank as the
    // new name.
    panel().cancelChoice();
    panel().renameItem();
    EXPECT_EQ(catalogue->subjectName(code::make(0)), before);
    EXPECT_EQ(notices.texts(), std::vector<std::string>{"Не задано новое название"});
}

// ---- delete ----------------------------------------------------------------------------------

TEST_F(CommandsTest, DeleteAsksFirstAndCancelKeepsEverything) {
    buildTree();
    panel().showList(Level::Student);
    std::string screen;
    // The screen is captured while the confirmation is open, and Alt-C then answers it, so nothing
    // is deleted.
    h->then([&] { screen = screenText(); }).key(getAltCode('C'));
    panel().deleteItem();
    EXPECT_NE(screen.find("Подтвердите удаление - ОК"), std::string::npos);
    EXPECT_EQ(utf8(journal->studentName(student::make(0, 0))), "Иванов");
}

TEST_F(CommandsTest, DeleteRemovesTheFocusedSlotAndUnchoosesIt) {
    buildTree();
    panel().showList(Level::Test);
    panel().pick();
    // Alt-K answers the confirmation so that the delete goes through.
    h->key(getAltCode('K'));
    panel().deleteItem();
    EXPECT_EQ(catalogue->testName(code::make(0, 0, 0, 0)), "");
    // Only the test part of the code is unset; the lesson above it stays chosen.
    EXPECT_EQ(code::test(state.currentCode), code::kNone);
    EXPECT_EQ(code::lesson(state.currentCode), 0);
    EXPECT_TRUE(notices.seen.empty());
}

TEST_F(CommandsTest, DeleteOfAnItemWithChildrenIsRefused) {
    buildTree();
    panel().showList(Level::Group);
    panel().pick();
    h->key(getAltCode('K'));
    // The deletion is confirmed, yet a group that still holds a student is kept, and a notice
    // gives the reason.
    panel().deleteItem();
    EXPECT_EQ(utf8(journal->groupName(student::make(0))), "ИВТ-1");
    EXPECT_EQ(notices.texts(),
              std::vector<std::string>{"Сначала удалите из группы всех студентов"});
}

TEST_F(CommandsTest, DeleteWithoutAFieldStillAsks) {
    unlock();
    bool asked = false;
    // The confirmation appears even with no current field; the callback only records whether it
    // was on screen.
    h->then([&] {
         asked = screenText().find("Подтвердите") != std::string::npos;
     }).key(getAltCode('K'));
    panel().deleteItem();
    EXPECT_TRUE(asked);
    EXPECT_TRUE(notices.seen.empty());
}

// ---- progress report -------------------------------------------------------------------------

TEST_F(CommandsTest, ReportNeedsAStudentAndKeepsTheListOtherwise) {
    buildTree();
    // A group alone is not enough for the report. It is refused, yet reportShown is set and the
    // list is kept.
    state.currentStudent = student::make(0);
    const auto before = panel().list().list();
    panel().showReport();
    EXPECT_TRUE(state.reportShown);
    EXPECT_EQ(panel().list().list(), before);
    EXPECT_EQ(notices.texts(),
              std::vector<std::string>{"Сначала выберите имя студента и предметную область"});
}

TEST_F(CommandsTest, ReportFillsTheListAndPickIsOff) {
    buildTree();
    // With the catalogue code cleared, the report still lists the subject from the stored data.
    state.currentCode = kNoCode;
    TEvent e = TEvent::command(cmShowRegister);
    panel().handleEvent(e);
    // Form D: the header, then the subject and its topic that have a lesson with tests.
    ASSERT_EQ(rows().size(), 6u);
    EXPECT_EQ(rows()[0], "Группа  : ИВТ-1        Студент : Иванов");
    // rfind at position 0 checks that the row starts with the subject heading, whatever follows
    // it.
    EXPECT_EQ(rows()[3].rfind("Предмет : Физика", 0), 0u);
    panel().pick();
    EXPECT_EQ(state.currentCode, kNoCode);
    EXPECT_TRUE(notices.seen.empty());
    // A list command ends the report.
    panel().showList(Level::Subject);
    EXPECT_FALSE(state.reportShown);
}

// ---- run the chosen mode ---------------------------------------------------------------------

TEST_F(CommandsTest, OkRunsTheWindowOfTheChosenMode) {
    struct Case {
        // Each case gives the mode value, whether the panel is unlocked, the code chosen, the
        // runners expected to be called and the notices.
        int mode;
        bool unlocked;
        CatalogueCode code;
        std::vector<std::string> calls;
        std::vector<std::string> messages;
    };
    // Mode 0 runs nothing while locked. Unlocked, it runs the test editor on a test code and the
    // lesson editor on a lesson code, and warns on a topic code. Mode 3 runs the rating variant.
    const Case cases[] = {
        {0, false, code::make(0, 0, 0, 0), {}, {}},
        {0, true, code::make(0, 0, 0, 0), {"testEditor"}, {}},
        {0, true, code::make(0, 0, 0), {"lessonEditor"}, {}},
        {0, true, code::make(0, 0), {}, {"Выберите тест или урок для разработки"}},
        {1, false, code::make(0, 0, 0), {"study"}, {}},
        {2, false, code::make(0, 0, 0), {"selfTest"}, {}},
        {3, true, code::make(0, 0, 0), {"rating"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        calls.clear();
        notices.seen.clear();
        // Each case sets its own lock state, whatever state the previous case left behind.
        if (c.unlocked && !panel().devLock().unlocked()) unlock();
        if (!c.unlocked) panel().lock();
        state.currentCode = c.code;
        // Sets the mode buttons' value directly, which is the mode cmPanelOK runs.
        panel().modeButtons().setData(static_cast<std::uint16_t>(c.mode));
        TEvent e = TEvent::command(cmPanelOK);
        panel().handleEvent(e);
        // workMode takes the button value even when nothing runs, as in the locked development
        // case.
        EXPECT_EQ(state.workMode, c.mode);
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(notices.texts(), c.messages);
    }
}

}  // namespace
}  // namespace klio::textmode::test
