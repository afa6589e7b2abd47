// The selection cascade without a screen: what listing and cancelling clear, which parent is
// missing, the names of a level, the rename checks and the per-level dispatch to the stores.

#include "app/selection.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/lesson_draft.h"
#include "fixture.h"
#include "tests/support/unprivileged.h"

namespace klio::app::test {
namespace {

class SelectionTest : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        // Built only after AppTest has opened the base, since the selection holds *kb;
        // kTextFieldBase sets the field numbers used for the current level.
        selection = std::make_unique<Selection>(*kb, kTextFieldBase);
    }
    // Subject 0 "Физика" > topic 0 "Оптика" > lesson 0 "Линзы" > test 0 "T1"; group 0 "9А" >
    // student 0 "Иванов"; everything chosen.
    void buildTree() {
        // The helpers put each new item in slot 0 and choose it, as the two asserts below confirm.
        const CatalogueCode lesson = makeLesson(*kb);
        addTest(*kb, lesson, {.name = "T1"});
        makeStudent(*kb);
        // Notices and refreshes made while building are dropped, so each test counts only its own.
        notices.seen.clear();
        refresh.seen.clear();
        // 0x0000 means slot 0 is chosen at all four catalogue levels; 0x00 means group 0 and
        // student 0.
        ASSERT_EQ(state.currentCode, 0x0000);
        ASSERT_EQ(state.currentStudent, 0x00);
    }
    std::unique_ptr<Selection> selection;
};

TEST_F(SelectionTest, ClearingALevelUnchoosesItAndTheDeeperLevelsOfItsChainOnly) {
    struct Case {
        Level level;
        CatalogueCode code;
        StudentCode student;
    };
    // A catalogue code holds one hex digit per level (subject, topic, lesson, test), and a student
    // code holds group and student. Clearing a level sets its digit and the lower digits of its
    // own chain to F: Lesson turns 0x1234 into 0x12FF, while Group touches only the student code,
    // turning 0x12 into 0xFF.
    const Case cases[] = {
        {Level::Subject, 0xFFFF, 0x12}, {Level::Topic, 0x1FFF, 0x12},
        {Level::Lesson, 0x12FF, 0x12},  {Level::Test, 0x123F, 0x12},
        {Level::Group, 0x1234, 0xFF},   {Level::Student, 0x1234, 0x1F},
    };
    for (const Case& c : cases) {
        // Both codes are reset on each pass, so every case starts from the same full choice.
        state.currentCode = 0x1234;
        state.currentStudent = 0x12;
        selection->clearFrom(c.level);
        EXPECT_EQ(state.currentCode, c.code) << static_cast<int>(c.level);
        EXPECT_EQ(state.currentStudent, c.student) << static_cast<int>(c.level);
    }
}

TEST_F(SelectionTest, ALevelNeedsItsParentChosen) {
    // 0x0FFF chooses subject 0 only. Topic's parent is chosen, Lesson reports Topic, and Test
    // reports only its direct parent Lesson, even though Topic is missing too.
    state.currentCode = 0x0FFF;
    state.currentStudent = kNoStudent;
    EXPECT_EQ(selection->missingParent(Level::Subject), std::nullopt);
    EXPECT_EQ(selection->missingParent(Level::Topic), std::nullopt);
    EXPECT_EQ(selection->missingParent(Level::Lesson), Level::Topic);
    EXPECT_EQ(selection->missingParent(Level::Test), Level::Lesson);
    EXPECT_EQ(selection->missingParent(Level::Group), std::nullopt);
    EXPECT_EQ(selection->missingParent(Level::Student), Level::Group);
    // With nothing chosen each level falls back to its parent, up to the head of its chain.
    state.currentCode = kNoCode;
    // With no code at all, each level still reports only its immediate parent, and Subject, at the
    // head of its chain, needs none.
    EXPECT_EQ(selection->missingParent(Level::Test), Level::Lesson);
    EXPECT_EQ(selection->missingParent(Level::Lesson), Level::Topic);
    EXPECT_EQ(selection->missingParent(Level::Topic), Level::Subject);
    EXPECT_EQ(selection->missingParent(Level::Subject), std::nullopt);
}

TEST_F(SelectionTest, TheCurrentFieldNamesTheLevelInEachEditionsTags) {
    selection->setCurrent(Level::Lesson);
    // In the Text tags the Lesson field is 1115 and the Subject field is 1090, while Desktop's 95
    // is Student; field 0 maps to no level.
    EXPECT_EQ(state.currentField, 1115);
    EXPECT_EQ(selection->current(), Level::Lesson);
    EXPECT_EQ(levelOfField(95, kDesktopFieldBase), Level::Student);
    EXPECT_EQ(levelOfField(1090, kTextFieldBase), Level::Subject);
    state.currentField = 0;
    EXPECT_EQ(selection->current(), std::nullopt);
}

TEST_F(SelectionTest, NamesAreOneRowPerSlotUnderTheChosenParent) {
    buildTree();
    kb->catalogue().addTopic(code::make(0), mem("Механика"));
    // Topic names are read under the chosen subject, which is set here to subject 0.
    state.currentCode = code::make(0);
    // Each level returns a fixed number of rows, one per slot (15 topics, 8 subjects), and free
    // slots hold empty strings.
    std::vector<std::string> topics(15);
    topics[0] = mem("Оптика");
    topics[1] = mem("Механика");
    EXPECT_EQ(selection->names(Level::Topic), topics);
    std::vector<std::string> subjects(8);
    subjects[0] = mem("Физика");
    EXPECT_EQ(selection->names(Level::Subject), subjects);
}

TEST_F(SelectionTest, AnUnreadableFileIsReportedOnceForAWholeList) {
    std::filesystem::remove("jurnal.txt");
    // A directory in place of the register file makes the read fail.
    std::filesystem::create_directory("jurnal.txt");
    // The failed read still gives all 15 empty group rows, with one notice for the whole list and
    // not one per row.
    EXPECT_EQ(selection->names(Level::Group), std::vector<std::string>(15));
    EXPECT_EQ(notices.seen.size(), 1u);
}

// For each level: the longest name its field holds is taken, one more character is not.
class RenameLimitTest : public SelectionTest, public ::testing::WithParamInterface<Level> {};

TEST_P(RenameLimitTest, TheLongestNameIsTheWidthOfTheLevelsField) {
    buildTree();
    const Level level = GetParam();
    // longestName gives the level's field width; one more character is refused, and the exact
    // width is accepted and reads back unchanged from free slot 3.
    const std::string longest(longestName(level), 'x');
    EXPECT_EQ(selection->checkRename(level, longest + "x", 3), RenameCheck::TooLong);
    ASSERT_EQ(selection->checkRename(level, longest, 3), RenameCheck::Ok);
    selection->rename(level, 3, longest);
    EXPECT_EQ(selection->names(level)[3], longest);
    EXPECT_TRUE(notices.seen.empty());
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, RenameLimitTest,
                         ::testing::Values(Level::Subject, Level::Topic, Level::Lesson, Level::Test,
                                           Level::Group, Level::Student));

TEST_F(SelectionTest, RenameChecksInOrderEmptyTooLongTakenAndNoRow) {
    buildTree();
    // Empty is reported first, even for row 99, which lies past every level's rows.
    EXPECT_EQ(selection->checkRename(Level::Topic, "", 99), RenameCheck::Empty);
    // Length is checked before the name is looked up: Оптика is longer than a test's field, so
    // TooLong comes before any other outcome.
    EXPECT_EQ(selection->checkRename(Level::Test, mem("Оптика"), 99), RenameCheck::TooLong);
    // The name of the very slot being renamed is taken too.
    EXPECT_EQ(selection->checkRename(Level::Topic, mem("Оптика"), 0), RenameCheck::Taken);
    // Rows run from 0 to 14 for topics and from 0 to 7 for subjects, so 15 and 8 are out of range,
    // and so is -1.
    EXPECT_EQ(selection->checkRename(Level::Topic, mem("Волны"), 15), RenameCheck::NoRow);
    EXPECT_EQ(selection->checkRename(Level::Subject, mem("Химия"), 8), RenameCheck::NoRow);
    EXPECT_EQ(selection->checkRename(Level::Student, mem("Петров"), -1), RenameCheck::NoRow);
    // Row 14 is a student slot, so students also have 15 rows.
    EXPECT_EQ(selection->checkRename(Level::Student, mem("Петров"), 14), RenameCheck::Ok);
}

TEST_F(SelectionTest, RenameWritesTheSlotUnderTheCurrentParentEvenAFreeOne) {
    buildTree();
    selection->rename(Level::Topic, 0, mem("Волны"));
    // Slot 4 under group 0 is free, and rename fills it without an add.
    selection->rename(Level::Student, 4, mem("Петров"));
    EXPECT_EQ(utf8(kb->catalogue().topicName(code::make(0, 0))), "Волны");
    EXPECT_EQ(utf8(kb->journal().studentName(student::make(0, 4))), "Петров");
    // A row that is no slot writes nothing.
    selection->rename(Level::Subject, 9, mem("Химия"));
    // Row 9 is past the 8 subject rows, and every row keeps its earlier name.
    EXPECT_EQ(selection->names(Level::Subject),
              std::vector<std::string>({mem("Физика"), "", "", "", "", "", "", ""}));
}

TEST_F(SelectionTest, AddGoesToTheLevelsStoreUnderTheCurrentChoiceAndChoosesTheNewSlot) {
    buildTree();
    struct Case {
        Level level;
        const char* name;
    };
    // Deepest first, so that every parent is still the one with a name in slot 0.
    for (const Case& c : {Case{Level::Test, "T2"}, Case{Level::Lesson, "Рычаг"},
                          Case{Level::Topic, "Механика"}, Case{Level::Subject, "Химия"},
                          Case{Level::Student, "Петров"}, Case{Level::Group, "9Б"}}) {
        refresh.seen.clear();
        // Slot 0 is taken at every level, so the new item lands in slot 1, is chosen, and is
        // announced by exactly one refresh carrying the level, slot 1, the name and true.
        selection->add(c.level, mem(c.name));
        ASSERT_EQ(refresh.seen.size(), 1u) << c.name;
        EXPECT_EQ(refresh.seen[0], (Refresh{c.level, 1, mem(c.name), true}));
        EXPECT_EQ(selection->slot(c.level), 1);
        EXPECT_EQ(selection->names(c.level)[1], mem(c.name));
    }
    EXPECT_TRUE(notices.seen.empty());
}

TEST_F(SelectionTest, RemoveUnchoosesOnlyTheDeletedSlotOfTheLevel) {
    buildTree();
    // Added straight through the catalogue, so Selection's choice does not change here; the next
    // line sets the choice explicitly.
    kb->catalogue().addTest(code::make(0, 0, 0), "T2");  // slot 1, now chosen
    state.currentCode = code::make(0, 0, 0, 0);
    // Removing an unchosen slot keeps the chosen test and empties only slot 1's name.
    selection->remove(Level::Test, 1);  // not the chosen one
    EXPECT_EQ(state.currentCode, code::make(0, 0, 0, 0));
    EXPECT_EQ(kb->catalogue().testName(code::make(0, 0, 0, 1)), "");
    selection->remove(Level::Test, 0);
    // Removing the chosen test clears only the test level; the final refresh reports slot 0 with
    // an empty name and false.
    EXPECT_EQ(state.currentCode, code::make(0, 0, 0));
    EXPECT_EQ(refresh.seen.back(), (Refresh{Level::Test, 0, "", false}));
    EXPECT_TRUE(notices.seen.empty());
}

TEST_F(SelectionTest, RemovingARowThatIsNoSlotDeletesNothingAndTheStoreSaysSo) {
    buildTree();
    // Row 20 is past the student rows, so the journal is asked to delete with nothing chosen and
    // answers with its own notice.
    selection->remove(Level::Student, 20);
    EXPECT_EQ(utf8(kb->journal().studentName(student::make(0, 0))), "Иванов");
    EXPECT_EQ(state.currentStudent, student::make(0, 0));
    EXPECT_EQ(notices.texts(), std::vector<std::string>{"Не выбран студент"});
}

TEST_F(SelectionTest, RemovingAnItemWithChildrenIsRefusedByItsStore) {
    buildTree();
    // Group 0 still has Иванов, so the journal refuses the removal and the group keeps its name.
    selection->remove(Level::Group, 0);
    EXPECT_EQ(utf8(kb->journal().groupName(student::make(0))), "9А");
    EXPECT_EQ(notices.texts(),
              std::vector<std::string>{"Сначала удалите из группы всех студентов"});
}

TEST_F(SelectionTest, WhileTheReportIsShownItsRowsStandForNoSlot) {
    buildTree();
    selection->enter(Level::Subject);
    // Right after enter, row 0 is still a slot; once report() has produced a report, the rows
    // stand for report lines, so pick, rename and remove all miss every slot.
    ASSERT_TRUE(selection->isSlotRow(Level::Subject, 0));
    ASSERT_TRUE(selection->report().has_value());
    EXPECT_TRUE(selection->showsReport());
    EXPECT_FALSE(selection->isSlotRow(Level::Subject, 0));
    EXPECT_FALSE(selection->pick(0));
    EXPECT_EQ(selection->checkRename(Level::Subject, mem("Химия"), 0), RenameCheck::NoRow);
    selection->remove(Level::Subject, 0);  // names no slot: deletes nothing
    // 0x0FFF is subject 0 with nothing below it chosen, and its name is untouched.
    EXPECT_EQ(utf8(kb->catalogue().subjectName(0x0FFF)), "Физика");
    EXPECT_FALSE(notices.seen.empty()) << "the store reports that nothing is chosen";

    selection->enter(Level::Subject);  // listing a level again makes its rows slots
    EXPECT_FALSE(selection->showsReport());
    EXPECT_TRUE(selection->pick(0));
    EXPECT_EQ(state.currentCode, 0x0FFF);
}

TEST_F(SelectionTest, CancellingClearsTheCurrentLevelAndBelowAndResetClearsEverything) {
    state.currentCode = 0x1234;
    state.currentStudent = 0x12;
    // With no current level, cancelling changes nothing and returns nullopt.
    EXPECT_EQ(selection->cancelCurrent(), std::nullopt) << "no current level";
    EXPECT_EQ(state.currentCode, 0x1234);
    selection->setCurrent(Level::Lesson);
    EXPECT_EQ(selection->cancelCurrent(), Level::Lesson);
    // Cancelling clears the current level and every level below it in the same chain; the student
    // code is left alone.
    EXPECT_EQ(state.currentCode, 0x12FF);
    // reset clears both chains to their no-choice values.
    selection->reset();
    EXPECT_EQ(state.currentCode, kNoCode);
    EXPECT_EQ(state.currentStudent, kNoStudent);
}

// Marks live in the register under the lesson's slot, so a slot handed on must not hand them on.
class SlotMarksTest : public AppTest, public ::testing::WithParamInterface<Edition> {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        // Reopened in the parameter's edition, as in ExportTest.
        open(GetParam());
    }
    // The two bits the register file holds for `lesson`, whether or not the lesson exists.
    int storedBits(StudentCode who, CatalogueCode lesson) {
        // The register file is read straight from disk and not through the journal, so the test
        // sees the raw bits even for a lesson that no longer exists.
        std::ifstream in("jurnal.txt", std::ios::binary);
        const RegisterImage image(std::string(std::istreambuf_iterator<char>(in), {}));
        return Register::storedBitsInBlock(
            image.marksBlock(student::group(who), student::slot(who)), lesson);
    }
};

TEST_P(SlotMarksTest, ALessonDeletedTakesItsMarksAndOneAddedInItsSlotStartsWithNone) {
    const CatalogueCode fractions = makeLesson(*kb);
    const CatalogueCode topic = fractions & 0xFF0F;
    const CatalogueCode neighbour =
        code::make(0, 0, kb->catalogue().addLesson(code::make(0, 0), mem("Рычаг")));
    const CatalogueCode test = addTest(*kb, fractions, {.name = "T1"});
    addTest(*kb, neighbour, {.name = "T1"});
    const StudentCode first = makeStudent(*kb);
    const StudentCode second =
        student::make(0, kb->journal().addStudent(student::make(0), mem("Петров")));
    // Marks go to two students on fractions and to the first student on the neighbour, so the
    // later checks can tell a cleared slot from one that was left alone.
    ASSERT_TRUE(kb->journal().setMark(first, fractions, 3));
    ASSERT_TRUE(kb->journal().setMark(second, fractions, 2));
    ASSERT_TRUE(kb->journal().setMark(first, neighbour, 3));

    // The lesson's test is removed before the lesson itself.
    kb->catalogue().remove(Level::Test, test);
    kb->catalogue().remove(Level::Lesson, fractions);
    // Removing the lesson zeroes its bits for every student.
    EXPECT_EQ(storedBits(first, fractions), 0);
    EXPECT_EQ(storedBits(second, fractions), 0);

    // A base from before marks left with their lesson: the slot still carries one.
    ASSERT_TRUE(kb->journal().setMark(second, fractions, 3));
    // The new lesson reuses the deleted one's slot, which is what this test relies on.
    ASSERT_EQ(kb->catalogue().addLesson(topic, mem("Дроби")), code::lesson(fractions));
    addTest(*kb, fractions, {.name = "T1"});
    // markOf reports 0 for both students on the new lesson, even though the second student's
    // stored bits are not zero, while the neighbour's mark of 3 survives.
    EXPECT_EQ(kb->journal().markOf(first, fractions, kb->catalogue()), 0);
    EXPECT_EQ(kb->journal().markOf(second, fractions, kb->catalogue()), 0);
    EXPECT_EQ(kb->journal().markOf(first, neighbour, kb->catalogue()), 3);
    EXPECT_TRUE(notices.seen.empty());
}

TEST_P(SlotMarksTest, ANameOfBlanksIsRefusedAtEveryLevelLikeAnEmptyOne) {
    makeLesson(*kb);
    addTest(*kb, code::make(0, 0, 0), {.name = "T1"});
    makeStudent(*kb);
    Selection selection(*kb, kTextFieldBase);
    const std::string blanks = "  \t ";
    for (Level level :
         {Level::Subject, Level::Topic, Level::Lesson, Level::Test, Level::Group, Level::Student}) {
        // The blanks are cut to the level's field width, so the length check can never stand in
        // for the empty check.
        const std::string shown = blanks.substr(0, longestName(level));
        SCOPED_TRACE(static_cast<int>(level));
        notices.seen.clear();
        const std::vector<std::string> before = selection.names(level);
        EXPECT_EQ(selection.checkRename(level, shown, 1), RenameCheck::Empty);
        // add and rename both refuse the blank name and leave every row as it was, raising one
        // notice each, hence the count of two.
        selection.add(level, shown);
        selection.rename(level, 0, shown);
        EXPECT_EQ(selection.names(level), before);
        EXPECT_EQ(notices.seen.size(), 2u);
    }
}

// A teacher's change on a base the user may only read (nobody, under root): each refusal names
// the file that failed and the cause, and nothing is written.
TEST_P(SlotMarksTest, ChangesToABaseTheUserMayOnlyReadNameTheFileAndTheCause) {
    const CatalogueCode lesson = makeLesson(*kb);
    const std::string names = readBytes("predmets.txt");
    // Others may read and enter the base directory but not write to it, so the user that
    // asUnprivileged switches to can only read the base.
    std::filesystem::permissions(".", std::filesystem::perms::owner_all |
                                          std::filesystem::perms::others_read |
                                          std::filesystem::perms::others_exec);
    notices.seen.clear();
    EXPECT_TRUE(klio::testing::asUnprivileged([&] {
        LessonDraft draft(*kb, lesson);
        const bool saved = draft.save(mem("Текст урока"));
        const int added = kb->catalogue().addSubject(mem("Химия"));
        // Both refusals must name the file and the cause; the subject add returns -1 rather than a
        // slot.
        return !saved && added == -1 &&
               notices.texts() ==
                   std::vector<std::string>{"Не могу записать файл urok.txt: нет прав доступа",
                                            "Не могу открыть файл predmets.txt: нет прав доступа"};
    }));
    // Nothing is changed on disk: the subject file is unchanged and no lesson file has been
    // created.
    EXPECT_EQ(readBytes("predmets.txt"), names);
    EXPECT_FALSE(std::filesystem::exists("urok.txt"));
}

INSTANTIATE_TEST_SUITE_P(BothEditions, SlotMarksTest,
                         ::testing::Values(Edition::Text, Edition::Desktop));

}  // namespace
}  // namespace klio::app::test
