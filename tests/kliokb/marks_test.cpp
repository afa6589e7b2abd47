/*
 * Tests the marks command, which prints a group's marks as CSV or as a text table. The fixture
 * builds a small base through app::KnowledgeBase: three lessons in two topics, two groups and
 * three stored marks. Each CSV cell is checked against what buildProgressReport shows for that
 * student and lesson, and the text layout is compared whole. Other tests check the group filter,
 * that the command reads without writing and needs jurnal.txt, and one run of the real program on
 * the demo base.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>

#include "app/knowledge_base.h"
#include "app/marks_table.h"
#include "kliokb/commands.h"
#include "kliokb/exit_status.h"
#include "register/progress_report.h"
#include "tests/kliokb/captured.h"
#include "tests/kliokb/program_run.h"
#include "tests/support/base_dir.h"
#include "tests/support/kb_content.h"
#include "tests/support/recorders.h"
#include "tests/support/tempdir.h"

namespace klio::kliokb {
namespace {

using namespace klio::testing;

// Lesson "Линзы" with a test, lesson "Призмы" without, a second topic's lesson with a test; two
// groups, the first with two students (one named with a comma) and marks, the second empty.
class MarksTest : public TempDirTest {
  protected:
    // Unlike ImportTest, the base stays open for the whole test so tests can read names from its
    // journal.
    void SetUp() override {
        TempDirTest::SetUp();
        kb = std::make_unique<app::KnowledgeBase>(app::Edition::Text, notices, refresh, state,
                                                  kb::systemEnv(), testing::openHere());
        lenses = makeLesson(*kb);
        addTest(*kb, lenses, {.name = "1"});
        // The code of "Призмы" is built from the subject and topic of "Линзы" and the lesson
        // number addLesson returns.
        prisms = code::make(code::subject(lenses), code::topic(lenses),
                            catalogue().addLesson(lenses, cp("Призмы")));
        const int waves = catalogue().addTopic(code::make(0), cp("Волны"));
        sound = code::make(0, waves, catalogue().addLesson(code::make(0, waves), cp("Звук")));
        addTest(*kb, sound, {.name = "1"});

        ivanov = makeStudent(*kb);
        // Петрова goes into Иванов's group, using the student number addStudent returns; the comma
        // in her name puts CSV quoting to the test.
        petrova = student::make(student::group(ivanov),
                                kb->journal().addStudent(ivanov, cp("Петрова, Анна")));
        kb->journal().addGroup(cp("9Б"));
        // Stored marks are not what the output shows. Иванов's stored 3 on "Линзы" is shown as 5,
        // and Петрова's stored 1 on "Звук" is shown as 3.
        kb->journal().setMark(ivanov, lenses, 3);
        kb->journal().setMark(petrova, sound, 1);
        // A mark stored for a lesson that has no test any more: nothing to rate it by.
        kb->journal().setMark(ivanov, prisms, 2);
        ASSERT_TRUE(notices.seen.empty());
    }
    void TearDown() override {
        // The base is destroyed before TempDirTest::TearDown, so it is closed before the directory
        // is cleaned up.
        kb.reset();
        TempDirTest::TearDown();
    }
    Catalogue& catalogue() { return kb->catalogue(); }
    static std::string cp(const std::string& utf8) { return TextCodec::identity().fromUtf8(utf8); }

    // An empty group name asks for every group; `csv` picks CSV over the text table.
    static Captured marks(const std::string& group, bool csv) {
        return capturedHere(
            [&](Io& io, const KnowledgeDir& kd) { return runMarks(io, kd, group, csv); });
    }

    RecordingNotices notices;
    RecordingRefresh refresh;
    ProgramState state;
    std::unique_ptr<app::KnowledgeBase> kb;
    CatalogueCode lenses{}, prisms{}, sound{};
    StudentCode ivanov{}, petrova{};
};

// Splits one CSV line. Commas inside quotes stay in the cell, a doubled quote inside quotes
// becomes one quote, and other quotes are dropped. For example, `9А,"Петрова, Анна",5` gives three
// cells; an empty line gives one empty cell.
std::vector<std::string> csvCells(const std::string& line) {
    std::vector<std::string> cells;
    std::string cell;
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
            cell += '"';
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            cells.push_back(cell);
            cell.clear();
        } else {
            cell += c;
        }
    }
    cells.push_back(cell);
    return cells;
}

// Splits on '\n' and strips one trailing '\r', so CR LF records compare as plain strings. A final
// line end adds no empty element.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out.push_back(line);
    }
    return out;
}

TEST_F(MarksTest, CsvCellIsWhatTheProgressReportShowsForThatStudentAndLesson) {
    const Captured run = marks("", true);
    ASSERT_EQ(run.status, kSuccess) << run.err;
    // A byte-order mark for the spreadsheet programs, every record ended by CRLF.
    ASSERT_EQ(run.out.rfind("\xEF\xBB\xBF", 0), 0u);
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'),
              std::count(run.out.begin(), run.out.end(), '\r'));
    EXPECT_TRUE(run.out.ends_with("\r\n"));
    // substr(3) skips the three bytes of the byte-order mark before splitting.
    const auto rows = lines(run.out.substr(3));
    ASSERT_EQ(rows.size(), 3u) << run.out;  // the header and two students; the empty group has none
    const auto header = csvCells(rows[0]);
    ASSERT_EQ(header.size(), 5u);
    EXPECT_EQ(header[2], "Физика / Оптика / Линзы");
    EXPECT_EQ(header[3], "Физика / Оптика / Призмы");
    EXPECT_EQ(header[4], "Физика / Волны / Звук");
    const CatalogueCode lessons[] = {lenses, prisms, sound};

    for (const auto& [row, who] : {std::pair{1, ivanov}, std::pair{2, petrova}}) {
        const auto cells = csvCells(rows[row]);
        ASSERT_EQ(cells.size(), 5u) << rows[row];
        EXPECT_EQ(cells[0], "9А");
        EXPECT_EQ(cells[1], kb->codec().toUtf8(kb->journal().studentName(who)));
        for (int c = 0; c < 3; ++c) {
            // A fresh Register and Catalogue are read from the files, with the state pointing at
            // this student and lesson, so the expected cell comes from the progress report alone
            // and not from the marks code.
            ProgramState asked;
            asked.currentStudent = who;
            asked.currentCode = lessons[c];
            RecordingNotices reportNotices;
            NoRefresh none;
            Register journal("jurnal.txt", {reportNotices, none, asked, TextCodec::identity(),
                                            kb::systemEnv(), testing::here()});
            Catalogue names("predmets.txt", {reportNotices, none, asked, TextCodec::identity(),
                                             kb::systemEnv(), testing::here()});
            const auto report = buildProgressReport(journal, names, asked);
            if (!report) {
                EXPECT_EQ(cells[2 + c], "") << "lesson " << c << ": the report refuses it";
            } else {
                const std::string& last = report->back();
                // The mark is the last word of the report's last line, taken after its final
                // space.
                EXPECT_EQ(cells[2 + c], last.substr(last.rfind(' ') + 1)) << "lesson " << c;
            }
        }
    }
    EXPECT_EQ(csvCells(rows[1])[2], "5");
    EXPECT_EQ(csvCells(rows[2])[4], "3");
}

TEST_F(MarksTest, TextTableLinesUpMarksUnderTheLessonsAndNamesThem) {
    const Captured run = marks("", false);
    ASSERT_EQ(run.status, kSuccess) << run.err;
    // Columns are padded by characters, not bytes. "Иванов" takes 19 columns before its 5, so the
    // 5 ends under "1.1.1". Lessons with a test but no stored mark still show a value, 2 here.
    // "Призмы" has no test, so its column stays empty even though Иванов has a stored mark for it.
    EXPECT_EQ(run.out,
              "Группа: 9А\n"
              "Студент        1.1.1  1.1.2  1.2.1\n"
              "Иванов             5             2\n"
              "Петрова, Анна      2             3\n"
              "\n"
              "Группа: 9Б\n"
              "(в группе нет студентов)\n"
              "\n"
              "Уроки:\n"
              "  1.1.1  Физика / Оптика / Линзы\n"
              "  1.1.2  Физика / Оптика / Призмы\n"
              "  1.2.1  Физика / Волны / Звук\n");
}

TEST_F(MarksTest, GroupOptionKeepsOneGroupAndRefusesAnUnknownOne) {
    // Group 9Б has no students, so its CSV is the header line alone.
    const Captured emptyGroup = marks("9Б", true);
    ASSERT_EQ(emptyGroup.status, kSuccess) << emptyGroup.err;
    EXPECT_EQ(lines(emptyGroup.out).size(), 1u) << emptyGroup.out;  // 9Б has no students
    const Captured first = marks("9А", false);
    ASSERT_EQ(first.status, kSuccess) << first.err;
    EXPECT_EQ(first.out.find("9Б"), std::string::npos) << first.out;

    // An unknown group fails with a message and prints nothing on stdout.
    const Captured unknown = marks("11В", false);
    EXPECT_EQ(unknown.status, kFailure);
    EXPECT_EQ(unknown.err, "kliokb: в журнале нет группы «11В»\n");
    EXPECT_EQ(unknown.out, "");
}

// jurnal.txt must be byte for byte the same after a run. Without it, the command reports the base
// unusable and does not create the file.
TEST_F(MarksTest, ReadsWithoutWritingAndNeedsARegister) {
    const std::string before = readBytes("jurnal.txt");
    ASSERT_EQ(marks("", false).status, kSuccess);
    EXPECT_EQ(readBytes("jurnal.txt"), before);

    std::filesystem::remove("jurnal.txt");
    const Captured run = marks("", false);
    EXPECT_EQ(run.status, kUnusable);
    EXPECT_EQ(run.err, "kliokb: здесь нет журнала: нет файла jurnal.txt\n");
    EXPECT_FALSE(std::filesystem::exists("jurnal.txt"));
}

TEST(MarksProgram, DemoKnowledgeBaseAsCsv) {
    // The real program runs from "." on the demo base; its output must begin with the byte-order
    // mark and the first two header cells, and stderr must stay empty.
    const ProgramRun run = runKliokb({"marks", "--csv", KLIO_DEMO_DIR}, ".");
    EXPECT_EQ(run.status, kSuccess) << run.err;
    EXPECT_EQ(run.out.rfind("\xEF\xBB\xBF"
                            "Группа,Студент,",
                            0),
              0u)
        << run.out;
    EXPECT_EQ(run.err, "");
}

}  // namespace
}  // namespace klio::kliokb
