/*
 * Tests the progress report in both editions. Each case writes a catalogue file, puts marks in the
 * register for student 0 of group "10А", and builds the report for one catalogue code. The
 * report's form depends on how much of that code is set: a lesson, a topic, a subject, or none for
 * all subjects. Expected lines are built with the padding helpers and compared in UTF-8. A refused
 * query must return nothing and report exactly one notice.
 */
#include <filesystem>

#include "notices_expected.h"
#include "register/progress_report.h"
#include "register_fixture.h"

namespace klio::testing {
namespace {

using student::make;
using Lines = std::vector<std::string>;

// "%-55s" in UTF-8 terms: the name padded to 55 characters.
std::string named(const std::string& label, const std::string& name) {
    // Width is counted in the single-byte code page, so each Cyrillic letter counts once rather
    // than as its two UTF-8 bytes. For example, "Физика" has 6 characters and gets 49 spaces. A
    // name of 55 characters or more gets no padding and is not cut.
    const std::size_t chars = cp::utf8ToCp866(name).size();
    return label + name + std::string(chars < 55 ? 55 - chars : 0, ' ');
}
std::string subjectLine(const std::string& name) {
    return named("Предмет : ", name);
}
std::string topicLine(const std::string& name) {
    return named("Тема    : ", name);
}
std::string withMark(const std::string& line, int mark) {
    return line + " - " + std::to_string(mark);
}
std::string lessonLine(const std::string& name, int mark) {
    return withMark(named("Урок    : ", name), mark);
}

// Runs each case in both editions; lines are compared in UTF-8.
class Report : public RegisterTest, public ::testing::WithParamInterface<bool> {
  protected:
    // Every case starts with one group and one student, and that student is the current one.
    void SetUp() override {
        RegisterTest::SetUp();
        // The true parameter reopens the register with the ANSI codec, as the Windows edition
        // does. The false parameter keeps the fixture's text-mode codec.
        if (GetParam()) open(TextCodec::ansi());
        journal().addGroup(mem("10А"));
        journal().addStudent(make(0), mem("Петров"));
        state_.currentStudent = make(0, 0);
        // Adding the group and student records notices and refreshes; clearing them means a test
        // sees only what the report itself caused.
        notices_.seen.clear();
        refresh_.seen.clear();
    }
    // The report takes its choice from state_, so the code must be stored there before
    // buildProgressReport is called. A refused query returns the empty optional unchanged.
    std::optional<Lines> build(CatalogueCode choice) {
        state_.currentCode = choice;
        auto lines = buildProgressReport(journal(), catalogue(), state_);
        if (!lines) return lines;
        // The copy is taken before conversion, so byte widths can still be checked in the code
        // page.
        raw_ = *lines;
        for (auto& line : *lines) line = codec_.toUtf8(line);
        return lines;
    }
    const std::string header = "Группа  : 10А        Студент : Петров";
    Lines raw_;  // the last report in the in-memory code page
};

TEST_P(Report, FormAOneLessonNeverRatedWithAFullWidthName) {
    // At 65 characters, the name is longer than the 55-character field.
    const std::string longName(65, 'L');
    CatalogueFile kb;
    kb.subject(1, "Физика").topic(1, 2, "Механика").lesson(1, 2, 3, longName);
    kb.test(1, 2, 3, 0, "1").save();
    const auto lines = build(code::make(1, 2, 3));
    ASSERT_TRUE(lines);
    EXPECT_EQ(*lines, (Lines{header, "", "", subjectLine("Физика"), topicLine("Механика"),
                             lessonLine(longName, 2)}));
    // A 10-character label, 65 characters of name and " - 2" make 79 bytes, so the long name
    // reaches the line in full.
    EXPECT_EQ(raw_.back().size(), 79u);
    EXPECT_TRUE(notices_.seen.empty());
}

TEST_P(Report, FormBOneTopicListsOnlyLessonsWithTests) {
    CatalogueFile kb;
    kb.subject(0, "Алгебра").topic(0, 4, "Дроби");
    kb.lesson(0, 4, 0, "Первый").test(0, 4, 0, 5, "1");
    kb.lesson(0, 4, 1, "Без тестов");
    kb.lesson(0, 4, 2, "Третий").test(0, 4, 2, 0, "2");
    kb.save();
    // The mark on lesson 1 does not appear, because a lesson without tests is left out of the list
    // even when it has a mark.
    journal().setMark(make(0, 0), code::make(0, 4, 0), 3);
    journal().setMark(make(0, 0), code::make(0, 4, 1), 3);
    const auto lines = build(code::make(0, 4));
    ASSERT_TRUE(lines);
    EXPECT_EQ(*lines,
              (Lines{header, "", "", subjectLine("Алгебра"), "", withMark(topicLine("Дроби"), 4),
                     "", lessonLine("Первый", 5), lessonLine("Третий", 2)}));
}

TEST_P(Report, FormCOneSubjectLeavesOutTopicsWithoutTestedLessons) {
    CatalogueFile kb;
    kb.subject(2, "Химия").topic(2, 0, "Атомы").lesson(2, 0, 1, "Ядро").test(2, 0, 1, 0, "1");
    // This topic has no lessons, so it produces no lines in the report.
    kb.topic(2, 1, "Пустая");
    kb.topic(2, 3, "Связи").lesson(2, 3, 0, "Ковалентная").test(2, 3, 0, 0, "1");
    kb.save();
    journal().setMark(make(0, 0), code::make(2, 3, 0), 2);
    const auto lines = build(code::make(2));
    ASSERT_TRUE(lines);
    EXPECT_EQ(*lines,
              (Lines{header, "", withMark(subjectLine("Химия"), 3),  // ceil(2/2) + 2
                     "", "", withMark(topicLine("Атомы"), 2), "", lessonLine("Ядро", 2), "", "",
                     withMark(topicLine("Связи"), 4), "", lessonLine("Ковалентная", 4)}));
}

TEST_P(Report, FormDAllSubjectsWithTheirTopics) {
    CatalogueFile kb;
    kb.subject(0, "Физика").topic(0, 0, "Оптика").lesson(0, 0, 0, "Линзы").test(0, 0, 0, 0, "1");
    kb.topic(0, 1, "Без уроков");
    // This subject has lessons but no tests, so it does not appear.
    kb.subject(1, "Без тестов").topic(1, 0, "Т").lesson(1, 0, 0, "У");
    kb.subject(7, "История").topic(7, 14, "Рим").lesson(7, 14, 14, "Цезарь");
    kb.test(7, 14, 14, 14, "99").save();
    journal().setMark(make(0, 0), code::make(7, 14, 14), 1);
    const auto lines = build(kNoCode);
    ASSERT_TRUE(lines);
    EXPECT_EQ(*lines,
              (Lines{header, "", "", withMark(subjectLine("Физика"), 2), "",
                     withMark(topicLine("Оптика"), 2), "", withMark(subjectLine("История"), 3), "",
                     withMark(topicLine("Рим"), 3)}));
}

TEST_P(Report, FormDWithoutAnyTestIsTwoLines) {
    CatalogueFile().subject(0, "Физика").topic(0, 0, "Оптика").lesson(0, 0, 0, "Линзы").save();
    const auto lines = build(0xF123);  // no subject: the lower fields do not matter
    ASSERT_TRUE(lines);
    EXPECT_EQ(*lines, (Lines{header, ""}));
    EXPECT_TRUE(notices_.seen.empty());
}

// The register's own messages for each query that cannot read "jurnal.txt"; each counts as -1.
TEST_P(Report, FormDOverAnUnreadableRegister) {
    CatalogueFile().testedLesson(0, 0, 0).save();
    // Putting a directory where the register file should be makes every read of it fail. The
    // header then shows empty group and student names.
    std::filesystem::remove("jurnal.txt");
    std::filesystem::create_directory("jurnal.txt");
    const auto lines = build(kNoCode);
    ASSERT_TRUE(lines);
    EXPECT_EQ(*lines, (Lines{"Группа  :         Студент : ", ""}));
    std::vector<Notice> expected{kOpenForNames, kOpenForNames};
    expected.insert(expected.end(), 8, kOpenForMarks);
    EXPECT_EQ(notices_.seen, expected);
}

struct Refusal {
    const char* name;
    StudentCode who;
    CatalogueCode choice;
    Notice expected;
};

TEST_P(Report, RefusalsReportAndBuildNothing) {
    CatalogueFile kb;
    kb.testedLesson(0, 0, 0);
    kb.lesson(0, 0, 1, "untested");
    kb.topic(0, 1, "untested lessons").lesson(0, 1, 0, "x");
    kb.subject(1, "untested topics").topic(1, 0, "t").lesson(1, 0, 0, "l");
    kb.save();
    // Each case sets its own current student and choice, and expects exactly one notice.
    const Refusal cases[] = {
        {"nothing chosen", kNoStudent, code::make(0, 0, 0), kReportNoStudent},
        {"group without student", make(0), code::make(0, 0, 0), kReportNoStudent},
        {"student without group", make(15, 0), kNoCode, kReportNoStudent},
        {"A: lesson without tests", make(0, 0), code::make(0, 0, 1), kReportBadQuery},
        {"B: topic without tested lessons", make(0, 0), code::make(0, 1), kReportBadQuery},
        {"C: subject without tested lessons", make(0, 0), code::make(1), kReportBadQuery},
        {"C: free subject", make(0, 0), code::make(5), kReportBadQuery},
    };
    for (const auto& c : cases) {
        // Notices are cleared before each case, so each case compares only the notice it caused
        // itself.
        notices_.seen.clear();
        state_.currentStudent = c.who;
        EXPECT_FALSE(build(c.choice)) << c.name;
        EXPECT_EQ(notices_.seen, std::vector<Notice>{c.expected}) << c.name;
    }
}

// Each test runs twice, once per edition, with the runs named "windows" and "textmode".
INSTANTIATE_TEST_SUITE_P(Editions, Report, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "windows" : "textmode"; });

}  // namespace
}  // namespace klio::testing
