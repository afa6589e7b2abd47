/*
 * Tests the register kept in jurnal.txt mostly by reading the file back byte for byte after each
 * operation. The layout the tests rely on is 15 group slots, each a 15-byte name followed by 15
 * student slots of a 30-byte name and a 480-byte block of marks. A mark is a two-bit field in one
 * 32-bit word per subject and topic, read through markWord. Most tests run on RegisterTest, which
 * opens a Register and a Catalogue over a temporary directory and records notices and list
 * refreshes, while the construction tests build their own on BaseDirTest. markOf tests write
 * predmets.txt with CatalogueFile so that which lessons have tests is set directly, and the
 * failure table runs every refusal in both editions.
 */
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>

#include "kb/messages.h"
#include "notices_expected.h"
#include "register_fixture.h"

namespace klio::testing {
namespace {

namespace fs = std::filesystem;
using student::make;

// Size of a full register: 15 groups × (15-byte name + 15 × (30-byte name + 480 bytes of marks)) =
// 15 × 7665 = 114975 bytes.
constexpr std::size_t kFileSize = 114975;

// ---- construction ----------------------------------------------------------------------------

TEST_F(BaseDirTest, ConstructionCreatesAZeroFileOfTheFixedSizeSilently) {
    // BaseDirTest gives no register, so this test owns its recorders and state and passes
    // kb::systemEnv() and here() in the context itself.
    RecordingNotices notices;
    RecordingRefresh refresh;
    ProgramState state;
    Register journal("jurnal.txt",
                     {notices, refresh, state, TextCodec::identity(), kb::systemEnv(), here()});
    // A missing file is created as zeros of the full size, and creating it shows no notice.
    EXPECT_EQ(readBytes("jurnal.txt"), std::string(kFileSize, '\0'));
    EXPECT_TRUE(notices.seen.empty());
    // An all-zero name field reads as an empty name.
    EXPECT_EQ(journal.groupName(make(0)), "");
}

TEST_F(BaseDirTest, ConstructionKeepsAnExistingFile) {
    // Construction neither pads nor rewrites a file that exists, even one far shorter than the
    // layout.
    const std::string existing = "abc";
    writeBytes("jurnal.txt", existing);
    RecordingNotices notices;
    RecordingRefresh refresh;
    ProgramState state;
    Register journal("jurnal.txt",
                     {notices, refresh, state, TextCodec::identity(), kb::systemEnv(), here()});
    EXPECT_EQ(readBytes("jurnal.txt"), existing);
    EXPECT_TRUE(notices.seen.empty());
}

// A file that is there but does not open is reported once and never replaced by an empty one.
TEST_F(BaseDirTest, ConstructionDoesNotReplaceAFileThatIsThereButWillNotOpen) {
    // A symlink to itself: any open that follows it fails with a loop, so the name exists yet
    // cannot be opened.
    fs::create_symlink("jurnal.txt", "jurnal.txt");  // opening it loops
    RecordingNotices notices;
    RecordingRefresh refresh;
    ProgramState state;
    Register journal("jurnal.txt",
                     {notices, refresh, state, TextCodec::identity(), kb::systemEnv(), here()});
    // There is exactly one notice, and the symlink is still there afterwards, so construction did
    // not go on to create a fresh file at that name.
    EXPECT_EQ(notices.seen, std::vector<Notice>{kCannotOpenRegister});
    EXPECT_TRUE(fs::is_symlink("jurnal.txt"));
}

// ---- names -----------------------------------------------------------------------------------

struct NameLengthCase {
    // Names each parameter in gtest's output by operation and length.
    friend void PrintTo(const NameLengthCase& c, std::ostream* os) {
        *os << c.what << " " << c.length;
    }
    const char* what;
    std::size_t length;
    int result;  // slot for the adds, 1/0 (written or not) for the sets
    // When set, the operation must show exactly this notice and leave the zero file unwritten;
    // when empty, the name must read back unchanged.
    std::optional<Notice> refusal;
};

class NameLengths : public RegisterTest, public ::testing::WithParamInterface<NameLengthCase> {};

// The sets target group 3 and student (2, 4) of a register with no groups added, so writing a name
// does not depend on the slot being in use.
TEST_P(NameLengths, AddAndSetAcceptUpToTheFieldWidth) {
    const auto& c = GetParam();
    const std::string name(c.length, 'x');
    const std::string what = c.what;
    int result = 0;
    std::string readBack;
    if (what == "addGroup") {
        result = journal().addGroup(name);
        readBack = journal().groupName(make(0));
    } else if (what == "setGroupName") {
        result = journal().setGroupName(make(3), name);
        readBack = journal().groupName(make(3));
    } else if (what == "addStudent") {
        result = journal().addStudent(make(2), name);
        readBack = journal().studentName(make(2, 0));
    } else {
        result = journal().setStudentName(make(2, 4), name);
        readBack = journal().studentName(make(2, 4));
    }
    EXPECT_EQ(result, c.result);
    if (c.refusal) {
        EXPECT_EQ(notices_.seen, std::vector<Notice>{*c.refusal});
        // A refused name writes nothing at all, not even a cut-down name.
        EXPECT_EQ(readBytes("jurnal.txt"), std::string(kFileSize, '\0'));
    } else {
        EXPECT_TRUE(notices_.seen.empty());
        EXPECT_EQ(readBack, name);
    }
}

// Group names take 15 bytes and student names 30, and one byte more is refused. A refused add
// returns -1 for a group and 15, one past the last slot, for a student. A refused set returns 0
// and shows kNameTooLong rather than the add's notice.
INSTANTIATE_TEST_SUITE_P(Register, NameLengths,
                         ::testing::Values(NameLengthCase{"addGroup", 15, 0, {}},
                                           NameLengthCase{"addGroup", 16, -1, kBadGroupName},
                                           NameLengthCase{"setGroupName", 15, 1, {}},
                                           NameLengthCase{"setGroupName", 16, 0, kNameTooLong},
                                           NameLengthCase{"addStudent", 30, 0, {}},
                                           NameLengthCase{"addStudent", 31, 15, kBadStudentName},
                                           NameLengthCase{"setStudentName", 30, 1, {}},
                                           NameLengthCase{"setStudentName", 31, 0, kNameTooLong}));

TEST_F(RegisterTest, FullWidthNamesAreStoredWithoutTerminator) {
    journal().addGroup(std::string(15, 'g'));
    journal().addStudent(make(0), std::string(30, 's'));
    const std::string file = readBytes("jurnal.txt");
    // A 15-character group name fills its field, so student (0, 0)'s name starts at byte 15 with
    // no zero between them; the reader must stop at the field width.
    EXPECT_EQ(file.substr(0, 16), std::string(15, 'g') + 's');
    // Byte 45, right after the 30-byte student name, is the first byte of his marks block, still
    // zero because nothing was rated.
    EXPECT_EQ(file.substr(15, 31), std::string(30, 's') + '\0');
}

TEST_F(RegisterTest, BothEditionsWriteTheSameBytesAndReadEachOthersNames) {
    // In the ansi edition names in memory are code page 1251 (mem converts to it); on disk both
    // editions store code page 866.
    open(TextCodec::ansi());
    ASSERT_EQ(journal().addGroup(mem("Группа-1")), 0);
    ASSERT_EQ(journal().addStudent(make(0), mem("Иванов")), 0);
    const std::string written = readBytes("jurnal.txt");
    // 'Группа-1' is eight characters of one byte each in code page 866, so the first eight bytes
    // are the whole name.
    EXPECT_EQ(written.substr(0, 8), cp::utf8ToCp866("Группа-1"));

    // Starting again from no file lets the second edition's file be compared with the first's in
    // full.
    std::filesystem::remove("jurnal.txt");
    open(TextCodec::identity());
    ASSERT_EQ(journal().addGroup(mem("Группа-1")), 0);
    ASSERT_EQ(journal().addStudent(make(0), mem("Иванов")), 0);
    EXPECT_EQ(readBytes("jurnal.txt"), written);

    open(TextCodec::ansi());
    EXPECT_EQ(journal().studentName(make(0, 0)), cp::utf8ToCp1251("Иванов"));
}

// Each add writes its new slot into one hex digit of state_.currentStudent: the group in the high
// digit, the student in the low one, with the other digit left alone. C in slot 2 gives 0x2F, and
// D reusing freed slot 1 gives 0x1F. From 0x27, the students x and y give 0x20 and then 0x21.
TEST_F(RegisterTest, AddsTakeTheFirstFreeSlotAndUpdateTheCurrentChoice) {
    for (const char* name : {"A", "B", "C"}) journal().addGroup(name);
    EXPECT_EQ(state_.currentStudent, 0x2F);
    journal().deleteGroup(make(1));
    EXPECT_EQ(journal().addGroup("D"), 1);
    EXPECT_EQ(state_.currentStudent, 0x1F);  // the student field keeps its value

    state_.currentStudent = 0x27;
    EXPECT_EQ(journal().addStudent(make(2), "x"), 0);
    EXPECT_EQ(journal().addStudent(make(2), "y"), 1);
    EXPECT_EQ(state_.currentStudent, 0x21);  // the group field keeps its value

    // One refresh per change, in order; a deleted group is refreshed with an empty name and false.
    EXPECT_EQ(refresh_.seen, (std::vector<Refresh>{{Level::Group, 0, "A", true},
                                                   {Level::Group, 1, "B", true},
                                                   {Level::Group, 2, "C", true},
                                                   {Level::Group, 1, "", false},
                                                   {Level::Group, 1, "D", true},
                                                   {Level::Student, 0, "x", true},
                                                   {Level::Student, 1, "y", true}}));
}

// Names are compared byte for byte, so a change of case makes a new name. A student's name is
// checked only against the students of the same group.
TEST_F(RegisterTest, NamesDifferingInCaseAreDifferentNames) {
    EXPECT_EQ(journal().addGroup(mem("Группа")), 0);
    EXPECT_EQ(journal().addGroup(mem("группа")), 1);
    EXPECT_EQ(journal().addStudent(make(0), mem("Иванов")), 0);
    EXPECT_EQ(journal().addStudent(make(0), mem("иванов")), 1);
    EXPECT_EQ(journal().addStudent(make(1), mem("Иванов")), 0);  // siblings only
    EXPECT_TRUE(notices_.seen.empty());
}

TEST_F(RegisterTest, AGroupCanBeDeletedOnlyOnceItsLastStudentIsGone) {
    journal().addGroup("G");
    journal().addStudent(make(0), "S");
    // Refused while S is in the group; the group keeps its name.
    journal().deleteGroup(make(0));
    EXPECT_EQ(notices_.seen, std::vector<Notice>{kGroupNotEmpty});
    EXPECT_EQ(journal().groupName(make(0)), "G");

    journal().deleteStudent(make(0, 0));
    EXPECT_TRUE(journal().isGroupEmpty(make(0)));
    journal().deleteGroup(make(0));
    EXPECT_EQ(journal().groupName(make(0)), "");
    // Deleting the last student and then the group zeroes all that was written, so the file is
    // again the fresh zero file.
    EXPECT_EQ(readBytes("jurnal.txt"), std::string(kFileSize, '\0'));
}

// ---- marks -----------------------------------------------------------------------------------

TEST_F(RegisterTest, SetMarkReplacesOnlyTheLessonsTwoBits) {
    // Lesson l of a topic is bits 2l and 2l+1 of its word. Mark 2 on lesson 3 is 2 << 6 = 0x80,
    // and mark 3 on lesson 0 adds 0x03 for 0x83. Mark 0 on lesson 3 clears it back to 0x03. Mark 3
    // on lesson 14 of subject 7, topic 14 is 3 << 28 = 0x30000000.
    const auto who = make(4, 7);
    journal().setMark(who, code::make(2, 3, 3), 2);
    EXPECT_EQ(markWord(4, 7, 2, 3), 0x80u);
    journal().setMark(who, code::make(2, 3, 0), 3);
    EXPECT_EQ(markWord(4, 7, 2, 3), 0x83u);
    journal().setMark(who, code::make(2, 3, 3, 9), 0);  // the test field plays no part
    EXPECT_EQ(markWord(4, 7, 2, 3), 0x03u);
    journal().setMark(who, code::make(7, 14, 14), 3);
    EXPECT_EQ(markWord(4, 7, 7, 14), 0x30000000u);
    EXPECT_TRUE(notices_.seen.empty());
}

// setMark writes the 480-byte block and nothing else: on a short file it ends the file exactly
// where the block ends, and the bytes before it are the ones that were there.
TEST_F(RegisterTest, SetMarkWritesExactlyTheStudentsBlock) {
    // A 100-byte file starting with a name stands for a register far shorter than the layout.
    std::string head(100, '\0');
    putAt(head, 0, "Short");
    writeBytes("jurnal.txt", head);
    ASSERT_TRUE(journal().setMark(make(0, 1), code::make(0, 0, 1), 1));
    const std::string file = readBytes("jurnal.txt");
    ASSERT_EQ(file.size(), Register::marksOffset(0, 1) + 480);
    EXPECT_EQ(file.substr(0, 100), head);
    // Mark 1 on lesson 1 is 1 << 2 = 4 in the word of subject 0, topic 0.
    EXPECT_EQ(markWord(0, 1, 0, 0), 0x4u);
}

TEST_F(RegisterTest, SetMarkRefusesCodesOutsideTheBlockAndValuesWiderThanTwoBits) {
    struct Case {
        StudentCode who;
        CatalogueCode lesson;
        int stored;
    };
    // Groups, students, topics and lessons run 0 to 14 and subjects 0 to 7, so 15 and 8 are one
    // past each range. A stored mark must fit two bits (0 to 3), so 4 and -1 are refused too.
    const Case cases[] = {
        {make(15, 0), code::make(0, 0, 0), 1}, {make(0, 15), code::make(0, 0, 0), 1},
        {make(0, 0), code::make(8, 0, 0), 1},  {make(0, 0), code::make(0, 15, 0), 1},
        {make(0, 0), code::make(0, 0, 15), 1}, {make(0, 0), code::make(0, 0, 0), 4},
        {make(0, 0), code::make(0, 0, 0), -1},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(journal().setMark(c.who, c.lesson, c.stored));
    }
    // None of the refused calls wrote a byte of the zero file created at construction.
    EXPECT_EQ(readBytes("jurnal.txt"), std::string(kFileSize, '\0'));
}

// Two programs rating two students of the same group at the same time both keep their marks.
TEST_F(RegisterTest, TwoProcessesRatingDifferentStudentsBothKeepTheirMarks) {
    // With 600 rounds each child writes its own 480-byte block many times while the other writes
    // the block next to it.
    constexpr int kRounds = 600;
    // Runs in a child process: its own Register over the same file, with notices and refreshes
    // discarded.
    auto rate = [this](int student) {
        SilentNotices notices;
        NoRefresh refresh;
        ProgramState state;
        Register journal("jurnal.txt",
                         {notices, refresh, state, TextCodec::identity(), kb::systemEnv(), here()});
        for (int i = 0; i < kRounds; ++i) {
            // Round i rates subject i % 8, topic (i / 8) % 15 and lesson i % 15 with (i + student)
            // % 4, so the two students get different values for the same lesson.
            journal.setMark(make(0, student), code::make(i % 8, (i / 8) % 15, i % 15),
                            (i + student) % 4);
        }
    };
    pid_t children[2];
    for (int k = 0; k < 2; ++k) {
        children[k] = ::fork();
        ASSERT_GE(children[k], 0);
        if (children[k] == 0) {
            // After rating, the child leaves with _exit, so the test framework state copied from
            // the parent runs no further in the child.
            rate(k);
            ::_exit(0);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // Both children must have ended normally before the file is read.
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    for (int k = 0; k < 2; ++k) {
        // Replays this student's rounds in order in memory; the last value written to each two-bit
        // field is what the file must hold.
        std::uint32_t expected[8][15] = {};
        for (int i = 0; i < kRounds; ++i) {
            auto& word = expected[i % 8][(i / 8) % 15];
            // Lesson i % 15 sits at bits 2l and 2l+1, as in SetMarkReplacesOnlyTheLessonsTwoBits.
            const int shift = 2 * (i % 15);
            word = (word & ~(3u << shift)) | (static_cast<std::uint32_t>((i + k) % 4) << shift);
        }
        for (int s = 0; s < 8; ++s) {
            for (int t = 0; t < 15; ++t) {
                ASSERT_EQ(markWord(0, k, s, t), expected[s][t]) << "student " << k;
            }
        }
    }
}

TEST_F(RegisterTest, DeletingAStudentZeroesExactlyHisNameAndMarks) {
    journal().addGroup("G");
    for (const char* name : {"A", "B", "C"}) journal().addStudent(make(0), name);
    for (int s = 0; s < 3; ++s) {
        journal().setMark(make(0, s), code::make(0, 0, 0), 3);
        journal().setMark(make(0, s), code::make(7, 14, 14), 2);
    }
    // A student's slot is his 30-byte name plus 480 bytes of marks, 510 bytes in a row from
    // studentNameOffset. Only those become zero; students 0 and 2, rated in the first and last
    // words of their blocks, keep every byte.
    const std::string before = readBytes("jurnal.txt");
    journal().deleteStudent(make(0, 1));

    std::string expected = before;
    putAt(expected, Register::studentNameOffset(0, 1), std::string(510, '\0'));
    EXPECT_EQ(readBytes("jurnal.txt"), expected);
    // The list is told that student slot 1 is now empty.
    EXPECT_EQ(refresh_.seen.back(), (Refresh{Level::Student, 1, "", false}));

    // The freed slot is reused with clean marks.
    EXPECT_EQ(journal().addStudent(make(0), "D"), 1);
    // Slot 1 is the first free one again, and its marks read as 0, so the new student there
    // inherits nothing.
    EXPECT_EQ(markWord(0, 1, 0, 0), 0u);
}

TEST_F(RegisterTest, RenamingAStudentKeepsHisMarks) {
    journal().addGroup("G");
    journal().addStudent(make(0), "Old");
    journal().setMark(make(0, 0), code::make(1, 2, 3), 3);
    ASSERT_TRUE(journal().setStudentName(make(0, 0), "New"));
    EXPECT_EQ(journal().studentName(make(0, 0)), "New");
    // Lesson 3's mark 3 is still 3 << 6 in the word of subject 1, topic 2 after the rename.
    EXPECT_EQ(markWord(0, 0, 1, 2), 3u << 6);
}

// ---- markOf ----------------------------------------------------------------------------------

struct MarkCase {
    // Names each parameter in gtest's output by its description.
    friend void PrintTo(const MarkCase& c, std::ostream* os) { *os << c.what; }
    const char* what;
    std::vector<int> stored;  // marks of lessons 0.. of subject 0, topic 0 (all with tests)
    CatalogueCode query;
    int expected;
};

class MarkOfTopic : public RegisterTest, public ::testing::WithParamInterface<MarkCase> {};

// Every lesson counted has a test in the catalogue, and an unrated lesson counts as 0. So marks
// 3,0,0 give ceil(3/3) = 1 and 3,1,0 give ceil(4/3) = 2. A subject query over the same lessons
// gives the same 2, a lesson query gives that lesson's own mark, and a code with a test field is
// read as its lesson.
TEST_P(MarkOfTopic, IsTheCeilingOfThePlainAverage) {
    const auto& c = GetParam();
    CatalogueFile kb;
    // Each lesson is made tested, so every stored mark takes part in the average.
    for (std::size_t l = 0; l < c.stored.size(); ++l) kb.testedLesson(0, 0, static_cast<int>(l));
    kb.save();
    for (std::size_t l = 0; l < c.stored.size(); ++l) {
        journal().setMark(make(1, 2), code::make(0, 0, static_cast<int>(l)), c.stored[l]);
    }
    EXPECT_EQ(journal().markOf(make(1, 2), c.query, catalogue()), c.expected) << c.what;
    EXPECT_TRUE(notices_.seen.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Register, MarkOfTopic,
    ::testing::Values(MarkCase{"3,0,0", {3, 0, 0}, code::make(0, 0), 1},
                      MarkCase{"3,1,0", {3, 1, 0}, code::make(0, 0), 2},
                      MarkCase{"never rated", {0, 0}, code::make(0, 0), 0},
                      MarkCase{"subject", {3, 1, 0}, code::make(0), 2},
                      MarkCase{"lesson", {3, 1, 0}, code::make(0, 0, 1), 1},
                      MarkCase{"test field ignored", {3, 1, 0}, code::make(0, 0, 0, 4), 3}));

// -1 means no lesson under the query has a test. Stored marks on untested lessons are not counted,
// and empty, unnamed or out-of-range levels give -1 rather than 0.
TEST_F(RegisterTest, MarkOfIsMinusOneWhereThereIsNothingToRate) {
    CatalogueFile kb;
    kb.testedLesson(0, 0, 0);
    kb.lesson(0, 0, 1, "untested");
    kb.topic(0, 1, "lessons without tests").lesson(0, 1, 0, "x");
    kb.subject(1, "no topics");
    kb.save();
    const auto who = make(0, 0);
    journal().setMark(who, code::make(0, 0, 1), 3);
    journal().setMark(who, code::make(0, 1, 0), 3);

    struct Case {
        CatalogueCode query;
        int expected;
    };
    // Topic 0 gives 0, not ceil(3/2) = 2: its lesson 1 holds mark 3 but has no test, which leaves
    // only unrated lesson 0.
    const Case cases[] = {
        {code::make(0, 0, 1), -1},  // stored mark, but no tests
        {code::make(0, 1), -1},     // lessons, none with tests
        {code::make(0, 2), -1},     // no lessons
        {code::make(1), -1},        // no topics
        {code::make(2), -1},        // free subject
        {code::make(8), -1},        // past the last subject
        {code::make(0, 0), 0},      // only lesson 0 counts
        {code::make(0), 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(journal().markOf(who, c.query, catalogue()), c.expected) << std::hex << c.query;
    }
    // Student slot 15 is past the last, so there is nothing to rate either.
    EXPECT_EQ(journal().markOf(make(0, 15), code::make(0, 0, 0), catalogue()), -1);
    EXPECT_TRUE(notices_.seen.empty());
}

// An unreadable catalogue is reported once per query, however many slots the query walks.
TEST_F(RegisterTest, MarkOfReadsTheCatalogueInOneOpen) {
    // A directory at the catalogue's name makes every read of it fail.
    fs::remove("predmets.txt");
    fs::create_directory("predmets.txt");
    // A subject query walks all its topic and lesson slots, yet the notice comes once.
    EXPECT_EQ(journal().markOf(make(0, 0), code::make(0), catalogue()), -1);
    ASSERT_EQ(notices_.seen.size(), 1u);
    EXPECT_EQ(notices_.seen[0].tmText, "Не могу открыть файл predmets.txt");
}

// A subject's mark is the average over all its tested lessons, not the average of its topics.
TEST_F(RegisterTest, SubjectMarkAveragesLessonsAcrossTopics) {
    CatalogueFile kb;
    // Subject 3 has one tested lesson in topic 0, rated 3, and three unrated ones in topic 5. Over
    // lessons the mark is ceil(3/4) = 1, while averaging the topics' 3 and 0 would give ceil(1.5)
    // = 2.
    kb.testedLesson(3, 0, 0);
    for (int l = 0; l < 3; ++l) kb.testedLesson(3, 5, l);
    kb.save();
    journal().setMark(make(0, 0), code::make(3, 0, 0), 3);
    EXPECT_EQ(journal().markOf(make(0, 0), code::make(3), catalogue()), 1);  // ceil(3/4)
}

// ---- short and damaged files -----------------------------------------------------------------

TEST_F(RegisterTest, AShortFileReadsAsZerosAndGrowsOnlyByWhatIsWritten) {
    // A 20-byte file holding only group 0's name "G0"; everything past its end must read as zeros.
    std::string head(20, '\0');
    putAt(head, 0, "G0");
    writeBytes("jurnal.txt", head);
    CatalogueFile().testedLesson(0, 0, 0).save();

    EXPECT_EQ(journal().groupName(make(0)), "G0");
    EXPECT_EQ(journal().studentName(make(0, 0)), "");
    EXPECT_EQ(journal().groupName(make(14)), "");
    // Lesson 0 is tested and the missing marks read as unrated, so the mark is 0, not -1.
    EXPECT_EQ(journal().markOf(make(14, 14), code::make(0, 0, 0), catalogue()), 0);
    EXPECT_TRUE(journal().isGroupEmpty(make(0)));
    // Slot 0 is taken by G0, so the add takes slot 1.
    EXPECT_EQ(journal().addGroup("G1"), 1);
    EXPECT_TRUE(notices_.seen.empty());

    const std::string file = readBytes("jurnal.txt");
    // The file grows only to the end of the name just written, not to the full layout.
    ASSERT_EQ(file.size(), Register::groupNameOffset(1) + 15);
    EXPECT_EQ(file.substr(0, 20), head);
}

TEST_F(RegisterTest, ArbitraryFileContentNeverReadsBeyondAField) {
    std::string noise(kFileSize, '\0');
    // Every byte has its high bit set, so no field holds a zero byte: each name runs its full
    // width and every slot looks occupied.
    for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>(0x80 | (i * 7));
    writeBytes("jurnal.txt", noise);
    CatalogueFile().testedLesson(0, 0, 0).save();
    EXPECT_EQ(journal().groupName(make(0)).size(), 15u);
    EXPECT_EQ(journal().studentName(make(14, 14)).size(), 30u);
    // Each mark is two bits, so whatever the bytes, the average stays within 0 to 3.
    const int mark = journal().markOf(make(14, 14), code::make(0), catalogue());
    EXPECT_GE(mark, 0);
    EXPECT_LE(mark, 3);
    EXPECT_EQ(journal().addGroup("new"), -1);  // every slot looks taken
    EXPECT_EQ(notices_.seen, std::vector<Notice>{kGroupsFull});
}

// ---- failure table ---------------------------------------------------------------------------

void makeUnreadable() {
    fs::remove("jurnal.txt");
    fs::create_directory("jurnal.txt");  // opens for reading, but every read fails
}
// jurnal.txt becomes a dangling symlink into a directory that does not exist. ELOOP, the cause
// expected below for createEmpty, is what an open that refuses to follow a symlink reports.
void makeUncreatable() {
    fs::remove("jurnal.txt");
    fs::create_symlink("no-such-dir/jurnal.txt", "jurnal.txt");
}
// 15 groups fill slots 0 to 14, so no group slot is left.
void fillGroups(Register& r) {
    for (int g = 0; g < 15; ++g) r.addGroup("G" + std::to_string(g));
}
// Group G in slot 0 with 15 students S0 to S14, filling all its student slots.
void fillStudents(Register& r) {
    r.addGroup("G");
    for (int s = 0; s < 15; ++s) r.addStudent(make(0), "S" + std::to_string(s));
}

struct FailureCase {
    const char* name;
    // Brings the register into the state the failure needs; any notices it causes are cleared
    // before act runs.
    std::function<void(Register&)> setup;
    // Returns the operation's neutral result as an int (names: their length).
    std::function<int(Register&, Catalogue&)> act;
    // What act must return: -1 for addGroup, 15 (one past the last slot) for addStudent, 0 for the
    // others.
    int neutral;
    // The exact notices, in order, that act alone must cause.
    std::vector<Notice> expected;
};

// In the unreadable cases jurnal.txt is a directory. Operations that would change the file show
// the open notice with the cause EISDIR, while groupName, studentName and markOf show it plain.
const FailureCase kFailures[] = {
    {"groupName_unreadable",
     [](Register&) { makeUnreadable(); },
     [](Register& r, Catalogue&) { return int(r.groupName(make(0)).size()); },
     0,
     {kOpenForNames}},
    {"studentName_unreadable",
     [](Register&) { makeUnreadable(); },
     [](Register& r, Catalogue&) { return int(r.studentName(make(0, 0)).size()); },
     0,
     {kOpenForNames}},
    {"setGroupName_unreadable",
     [](Register&) { makeUnreadable(); },
     [](Register& r, Catalogue&) { return int(r.setGroupName(make(0), "G")); },
     0,
     {kbmsg::withCause(kOpenForRename, EISDIR)}},
    {"setStudentName_unreadable",
     [](Register&) { makeUnreadable(); },
     [](Register& r, Catalogue&) { return int(r.setStudentName(make(0, 0), "S")); },
     0,
     {kbmsg::withCause(kOpenForRename, EISDIR)}},
    {"markOf_unreadable",
     [](Register&) { makeUnreadable(); },
     [](Register& r, Catalogue& c) { return r.markOf(make(0, 0), code::make(0, 0, 0), c); },
     -1,
     {kOpenForMarks}},
    {"setMark_unreadable",
     [](Register&) { makeUnreadable(); },
     [](Register& r, Catalogue&) { return int(r.setMark(make(0, 0), code::make(0, 0, 0), 1)); },
     0,
     {kbmsg::withCause(kOpenForMarks, EISDIR)}},
    {"addGroup_unreadable",
     [](Register&) { makeUnreadable(); },
     [](Register& r, Catalogue&) { return r.addGroup("G"); },
     -1,
     {kbmsg::withCause(kOpenForNames, EISDIR)}},
    {"construction_uncreatable",
     [](Register&) { makeUncreatable(); },
     [](Register& r, Catalogue&) {
         // A second register on the first one's context tries to create the file again.
         Register again("jurnal.txt", r.context());
         return 0;
     },
     0,
     // A symlink where the register should be is not followed: reported once, nothing made.
     {kCannotOpenRegister}},
    {"createEmpty_uncreatable",
     [](Register&) { makeUncreatable(); },
     [](Register& r, Catalogue&) {
         r.createEmpty();
         return 0;
     },
     0,
     {kbmsg::withCause(kCannotOpenRegister, ELOOP)}},
    {"studentName_noGroup",
     [](Register&) {},
     [](Register& r, Catalogue&) { return int(r.studentName(make(15, 0)).size()); },
     0,
     {kStudentWithoutGroup}},
    {"setGroupName_tooLong",
     [](Register&) {},
     [](Register& r, Catalogue&) { return int(r.setGroupName(make(0), std::string(16, 'g'))); },
     0,
     {kNameTooLong}},
    {"setStudentName_tooLong",
     [](Register&) {},
     [](Register& r, Catalogue&) {
         return int(r.setStudentName(make(0, 0), std::string(31, 's')));
     },
     0,
     {kNameTooLong}},
    {"addGroup_empty",
     [](Register&) {},
     [](Register& r, Catalogue&) { return r.addGroup(""); },
     -1,
     {kBadGroupName}},
    {"addGroup_tooLong",
     [](Register&) {},
     [](Register& r, Catalogue&) { return r.addGroup(std::string(16, 'g')); },
     -1,
     {kBadGroupName}},
    {"addGroup_duplicate",
     [](Register& r) { r.addGroup("G"); },
     [](Register& r, Catalogue&) { return r.addGroup("G"); },
     -1,
     {kDuplicateGroup}},
    {"addGroup_full",
     fillGroups,
     [](Register& r, Catalogue&) { return r.addGroup("new"); },
     -1,
     {kGroupsFull}},
    {"addStudent_noGroup",
     [](Register&) {},
     [](Register& r, Catalogue&) { return r.addStudent(make(15, 0), "S"); },
     15,
     {kAddStudentNoGroup}},
    {"addStudent_empty",
     [](Register& r) { r.addGroup("G"); },
     [](Register& r, Catalogue&) { return r.addStudent(make(0), ""); },
     15,
     {kBadStudentName}},
    {"addStudent_tooLong",
     [](Register& r) { r.addGroup("G"); },
     [](Register& r, Catalogue&) { return r.addStudent(make(0), std::string(31, 's')); },
     15,
     {kBadStudentName}},
    {"addStudent_duplicate",
     fillStudents,
     [](Register& r, Catalogue&) { return r.addStudent(make(0), "S3"); },
     15,
     {kDuplicateStudent}},
    {"addStudent_full",
     fillStudents,
     [](Register& r, Catalogue&) { return r.addStudent(make(0), "new"); },
     15,
     {kStudentsFull}},
    {"deleteGroup_noGroup",
     [](Register&) {},
     [](Register& r, Catalogue&) {
         // Group digit 15 means no group is chosen.
         r.deleteGroup(make(15, 0));
         return 0;
     },
     0,
     {kDeleteGroupNoGroup}},
    {"deleteGroup_notEmpty",
     fillStudents,
     [](Register& r, Catalogue&) {
         r.deleteGroup(make(0));
         return 0;
     },
     0,
     {kGroupNotEmpty}},
    {"deleteStudent_noGroup",
     fillStudents,
     [](Register& r, Catalogue&) {
         // A missing group and a missing student give the same notice.
         r.deleteStudent(make(15, 3));
         return 0;
     },
     0,
     {kNoStudentChosen}},
    {"deleteStudent_noStudent",
     fillStudents,
     [](Register& r, Catalogue&) {
         r.deleteStudent(make(0, 15));
         return 0;
     },
     0,
     {kNoStudentChosen}},
};

// Names each failure case in gtest's output.
void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

// Each case runs twice, once per edition, chosen by the bool parameter.
class RegisterFailures : public RegisterTest,
                         public ::testing::WithParamInterface<std::tuple<FailureCase, bool>> {};

// Each failure shows its one message (both editions' forms are in the Notice), returns the
// neutral value and leaves the file, the current choice and the lists as they were.
TEST_P(RegisterFailures, ReportAndChangeNothing) {
    const auto& [c, windows] = GetParam();
    // true selects the ansi edition; the expected notices stay the same because each Notice holds
    // both editions' texts.
    if (windows) open(TextCodec::ansi());
    // A catalogue with one tested lesson gives markOf a lesson to read, so its failure comes from
    // the register.
    CatalogueFile().testedLesson(0, 0, 0).save();
    c.setup(journal());
    notices_.seen.clear();
    refresh_.seen.clear();
    // A value no failing operation writes; any change would mean the failure moved the current
    // choice.
    state_.currentStudent = 0x3A;
    // A directory or symlink at the name cannot be read as bytes, so the byte check is made only
    // for a regular file.
    const bool regular = fs::is_regular_file("jurnal.txt");
    const std::string before = regular ? readBytes("jurnal.txt") : "";

    EXPECT_EQ(c.act(journal(), catalogue()), c.neutral);
    EXPECT_EQ(notices_.seen, c.expected);
    EXPECT_TRUE(refresh_.seen.empty());
    EXPECT_EQ(state_.currentStudent, 0x3A);
    if (regular) {
        EXPECT_EQ(readBytes("jurnal.txt"), before);
    }
}

// Test names are the case name plus _windows or _textmode, so each edition's run can be told
// apart.
INSTANTIATE_TEST_SUITE_P(Register, RegisterFailures,
                         ::testing::Combine(::testing::ValuesIn(kFailures), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "_windows" : "_textmode");
                         });

}  // namespace
}  // namespace klio::testing
