// kliokb check: a small sound knowledge base damaged one way per case, the demo base, that the
// check writes nothing, and that no file content makes it fail to finish.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/knowledge_base.h"
#include "common/endian.h"
#include "kb/kb_lock.h"
#include "kliokb/commands.h"
#include "kliokb/exit_status.h"
#include "tests/kliokb/program_run.h"
#include "tests/kliokb/transfer_fixtures.h"
#include "tests/support/kb_content.h"
#include "tests/support/recorders.h"
#include "tests/support/tempdir.h"
#include "tests/support/unprivileged.h"

namespace klio::kliokb {
namespace {

namespace fs = std::filesystem;
using namespace klio::testing;

// The exact output of a check that finds nothing: only the summary line.
constexpr const char* kSound = "итог: база знаний в порядке\n";

struct CheckRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the check on the current directory and keeps both streams; the status stays -1 if "."
// cannot be opened.
CheckRun checkHere() {
    std::ostringstream out, err;
    Io io{out, err};
    CheckRun run;
    const auto here = kb::Directory::open(".");
    run.status = here ? runCheck(io, KnowledgeDir{kb::systemEnv(), *here}) : -1;
    run.out = out.str();
    run.err = err.str();
    return run;
}

// The line of `text` that holds every one of `parts`, or empty.
std::string lineWith(const std::string& text, const std::vector<std::string>& parts) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        bool all = true;
        for (const auto& part : parts) all = all && line.find(part) != std::string::npos;
        if (all) return line;
    }
    return {};
}

// Grows the file with zero bytes when the patch reaches past its end, so patching at the file's
// size appends.
void patch(const std::string& file, std::size_t offset, const std::string& bytes) {
    std::string content = readBytes(file);
    if (content.size() < offset + bytes.size()) content.resize(offset + bytes.size(), '\0');
    content.replace(offset, bytes.size(), bytes);
    writeBytes(file, content);
}
// The index and record files store their numbers little-endian, as these encode them.
std::string word16(std::uint16_t v) {
    std::string s;
    le::append16(s, v);
    return s;
}
std::string word32(std::uint32_t v) {
    std::string s;
    le::append32(s, v);
    return s;
}
void truncateTo(const std::string& file, std::size_t size) {
    fs::resize_file(file, size);
}

// Where the sound base keeps what the cases damage.
struct Layout {
    // "test.spr": entry 0 is test "1" (0x0000, ready), entry 1 test "2" (0x0001, ready, hard).
    static constexpr std::size_t kEntry0 = 2;
    // Entries follow the 2-byte count at 8 bytes each, so entry 1 starts at 10 and its offset
    // field at 14.
    static constexpr std::size_t kEntry1 = 10;
    // Bit 31 marks ready and bit 30 hard, so kKey1 = 0xC0000001 is test 0x0001, ready and hard,
    // and kKey0 is test 0x0000, ready only.
    static constexpr std::uint32_t kKey0 = 0x80000000u;
    static constexpr std::uint32_t kKey1 = 0xC0000001u;
    // "predmets.txt": subject, topic and lesson 0 names, and the test names of lesson 0.
    static constexpr std::size_t kSubjectName = 0;
    // Names are 65 bytes wide, so the subject, topic and lesson 0 names begin at 0, 65 and 130.
    static constexpr std::size_t kTopicName = 65;
    static constexpr std::size_t kLessonName = 130;
    // The cases treat each test's name here as two bytes: test "2" at +2, a third test at +4.
    static constexpr std::size_t kTestNames = 195;
    static constexpr std::size_t kNameWidth = 65;

    // A test record ends with its ready word and then its code. So the two bytes before this
    // offset are test "1"'s code, and the two before those are its ready word.
    std::uint32_t secondTestOffset = 0;  // test "1" fills [0, this) of "test.txt"
};

// Subject "Физика", topic "Оптика", lesson "Линзы" (0x000F) with a text, tests "1" and "2",
// group "9А" with "Иванов": written by the data layer, nothing left to report.
class CheckTest : public TempDirTest {
  protected:
    // The base is built through the data layer rather than by hand. Both keys are then checked at
    // their Layout offsets, so a wrong constant fails here rather than in a damage case.
    void SetUp() override {
        TempDirTest::SetUp();
        RecordingNotices notices;
        RecordingRefresh refresh;
        ProgramState state;
        app::KnowledgeBase kb(app::Edition::Text, notices, refresh, state, kb::systemEnv(),
                              *kb::Directory::open("."));
        const CatalogueCode lesson = makeLesson(kb);
        LessonStore lessons = kb.lessonStore();
        TSpravDict index = lessons.loadIndex();
        ASSERT_TRUE(lessons.appendLesson(
            index, lesson, textToLines(kb.codec().fromUtf8("Линза собирает свет.\nФокус."))));
        addTest(kb, lesson, {.name = "1"});
        addTest(kb, lesson, {.name = "2", .hard = true});
        makeStudent(kb);
        // The base must raise no notice while it is built, so that every finding in a damage case
        // comes from that case's damage.
        ASSERT_TRUE(notices.seen.empty());
        const std::string spr = readBytes("test.spr");
        ASSERT_EQ(le::read32(bytes(spr) + Layout::kEntry0), Layout::kKey0);
        ASSERT_EQ(le::read32(bytes(spr) + Layout::kEntry1), Layout::kKey1);
        // Entry 1's offset is where test "2" begins, which is where test "1" ends.
        layout.secondTestOffset = le::read32(bytes(spr) + Layout::kEntry1 + 4);
    }
    static const unsigned char* bytes(const std::string& s) {
        return reinterpret_cast<const unsigned char*>(s.data());
    }

    Layout layout;
};

TEST_F(CheckTest, TheSoundBaseHasNothingToReport) {
    const CheckRun run = checkHere();
    EXPECT_EQ(run.out, kSound);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, kSuccess);
}

struct DamageCase {
    std::string name;
    std::function<void(const Layout&)> damage;
    std::vector<std::string> line;  // every part on one line of the report
    // kFailure where the line is an error; kSuccess where only warnings or information are
    // reported.
    int status;
};

// Prints a case by its name in failure messages.
void PrintTo(const DamageCase& c, std::ostream* os) {
    *os << c.name;
}

class CheckDamage : public CheckTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(CheckDamage, IsFoundAndWeighed) {
    const DamageCase& c = GetParam();
    c.damage(layout);
    const CheckRun run = checkHere();
    // Some line of the report must hold every fragment in c.line.
    EXPECT_NE(lineWith(run.out, c.line), "") << run.out;
    EXPECT_EQ(run.status, c.status) << run.out;
    // The summary closes the report.
    EXPECT_EQ(run.out.rfind('\n', run.out.size() - 2) + 1, run.out.rfind("итог: ")) << run.out;
}

const std::string kTest1 = "тест 0x0000 «Физика / Оптика / Линзы / 1»";
const std::string kTest2 = "тест 0x0001 «Физика / Оптика / Линзы / 2»";
const std::string kLesson = "урок 0x000F «Физика / Оптика / Линзы»";

// Each case damages one thing in SetUp's sound base and names one report line. For example,
// LessonLineTooLong writes 0x51 = 81 into urok.txt's first length byte at offset 4, past the 80
// limit. IndexCountPastItsEnd claims 50 entries where the 18-byte file holds 2.
std::vector<DamageCase> damageCases() {
    using L = Layout;
    // Rewrites one index key in place and leaves its offset as it was.
    auto setKey = [](std::size_t entry, std::uint32_t key) {
        return [=](const Layout&) { patch("test.spr", entry, word32(key)); };
    };
    return {
        // Sizes of the fixed files.
        {"CatalogueCut",
         [](const L&) { truncateTo("predmets.txt", 1000); },
         {"ошибка: predmets.txt: размер 1 000 байт, а должен быть 179 320"},
         kFailure},
        {"CatalogueGrown",
         [](const L&) { patch("predmets.txt", 179320, "x"); },
         {"ошибка: predmets.txt: размер 179 321 байт"},
         kFailure},
        {"RegisterGrown",
         [](const L&) { patch("jurnal.txt", 114975, "x"); },
         {"ошибка: jurnal.txt: размер 114 976 байт, а должен быть 114 975"},
         kFailure},
        {"RegisterMissing",
         [](const L&) { fs::remove("jurnal.txt"); },
         {"внимание: jurnal.txt: файла нет"},
         kSuccess},
        // Names a list shows as free slots, and marks no lesson owns.
        {"BlankLessonName",
         [](const L&) { patch("predmets.txt", L::kLessonName + 95, "   "); },
         {"ошибка: predmets.txt: урок 0x001F: имя из одних пробелов"},
         kFailure},
        {"BlankStudentName",
         [](const L&) { patch("jurnal.txt", 15 + 510, "  "); },
         {"ошибка: jurnal.txt: ученик 0x01: имя из одних пробелов"},
         kFailure},
        {"MarksUnderAFreeLesson",
         [](const L&) { patch("jurnal.txt", 15 + 30, word32(3u << 6)); },
         {"внимание: jurnal.txt: ученик 0x00 «9А / Иванов»: оценка под свободным уроком 0x003F"},
         kSuccess},
        // Indexes that do not read.
        {"IndexCountPastItsEnd",
         [](const L&) { patch("test.spr", 0, word16(50)); },
         {"ошибка: test.spr: записей 50, а в файле места на 2"},
         kFailure},
        {"IndexWithoutCount",
         [](const L&) { truncateTo("test.spr", 1); },
         {"ошибка: test.spr: файл короче двух байт"},
         kFailure},
        {"IndexIsADirectory",
         [](const L&) {
             // A directory in place of the index makes its read fail, so it is never parsed.
             fs::remove("urok.spr");
             fs::create_directory("urok.spr");
         },
         {"ошибка: urok.spr: не читается"},
         kFailure},
        // A shrunken index keeps its old tail: nothing to report.
        {"IndexWithOldTail",
         [](const L&) { patch("test.spr", 18, std::string(24, '\x7F')); },
         {"итог: база знаний в порядке"},
         kSuccess},
        // Entries and the records they point at.
        {"RecordFileMissing",
         [](const L&) { fs::remove("test.txt"); },
         {"ошибка: test.spr: записей 2, а файла test.txt нет"},
         kFailure},
        {"OffsetPastTheEnd",
         [](const L&) { patch("test.spr", L::kEntry1 + 4, word32(100000)); },
         {"ошибка: test.spr: " + kTest2 + ": смещение 100000 за концом test.txt ("},
         kFailure},
        {"RecordEndsEarly",
         [](const L&) { truncateTo("test.txt", fs::file_size("test.txt") - 3); },
         {"ошибка: test.spr: " + kTest2 + ": запись по смещению ",
          " не читается: обрывается на конце файла"},
         kFailure},
        {"LessonLineTooLong",
         [](const L&) { patch("urok.txt", 4, "\x51"); },
         {"ошибка: urok.spr: " + kLesson +
          ": запись по смещению 0 не читается: строка длиннее 80 знаков"},
         kFailure},
        {"RecordCodeDiffers",
         [](const L& l) { patch("test.txt", l.secondTestOffset - 2, word16(0x0005)); },
         {"ошибка: test.spr: " + kTest1 + ": в записи код 0x0005"},
         kFailure},
        {"ReadyFlagDiffers",
         setKey(L::kEntry0, 0x00000000u),
         {"ошибка: test.spr: " + kTest1 + ": в записи готовность 1, а в ключе 0"},
         kFailure},
        {"HardFlagDiffers",
         setKey(L::kEntry0, 0xC0000000u),
         {"ошибка: test.spr: " + kTest1 + ": в записи сложность 0, а в ключе 1"},
         kFailure},
        // Keys that cannot be.
        {"LessonKeyHighBits",
         [](const L&) { patch("urok.spr", 2, word32(0x0001000Fu)); },
         {"ошибка: urok.spr: ключ 0x0001000F: недопустимый ключ: старшие 16 бит не нули"},
         kFailure},
        {"LessonKeyWithTestSlot",
         [](const L&) { patch("urok.spr", 2, word32(0x00000003u)); },
         {"ошибка: urok.spr: ключ 0x00000003: недопустимый ключ: номер теста в ключе урока не F"},
         kFailure},
        {"TestKeySubjectPast7",
         setKey(L::kEntry1, 0xC0008001u),
         {"ошибка: test.spr: ключ 0xC0008001: недопустимый ключ: номер предмета 8 больше 7"},
         kFailure},
        {"TestKeyWithoutTopic",
         setKey(L::kEntry1, 0xC0000F01u),
         {"ключ 0xC0000F01: недопустимый ключ: нет номера темы"},
         kFailure},
        {"TestKeyWithoutTestSlot",
         setKey(L::kEntry1, 0xC000000Fu),
         {"ключ 0xC000000F: недопустимый ключ: нет номера теста"},
         kFailure},
        {"TestKeyStrayBits",
         setKey(L::kEntry1, 0xC0010001u),
         {"ключ 0xC0010001: недопустимый ключ: лишние биты кроме 30 и 31"},
         kFailure},
        {"KeyStoredTwice",
         [](const L&) {
             // Count 3 brings the third 8-byte slot, at 18, into use; it repeats kKey0 with offset
             // 0.
             patch("test.spr", 0, word16(3));
             patch("test.spr", 18, word32(L::kKey0) + word32(0));
         },
         {"ошибка: test.spr: ключ 0x80000000 записан повторно (смещение 0), читается только "
          "первая запись"},
         kFailure},
        {"TestUnderTwoFlagCombinations",
         [](const L&) {
             // The third entry keys code 0x0000 with no flags at offset 0, so test 0x0000 is now
             // keyed both ready and unflagged.
             patch("test.spr", 0, word16(3));
             patch("test.spr", 18, word32(0x00000000u) + word32(0));
         },
         {"ошибка: test.spr: " + kTest1 +
          ": записан под разными флагами, ключи 0x80000000, 0x00000000"},
         kFailure},
        // Names no window can reach.
        {"TopicUnderFreedSubject",
         [](const L&) { patch("predmets.txt", L::kSubjectName, std::string(L::kNameWidth, 0)); },
         {"ошибка: predmets.txt: тема 0x00FF «? / Оптика»: имя записано под пустым предметом"},
         kFailure},
        {"LessonUnderFreedTopic",
         [](const L&) { patch("predmets.txt", L::kTopicName, std::string(L::kNameWidth, 0)); },
         {"ошибка: predmets.txt: урок 0x000F «Физика / ? / Линзы»: имя записано под пустой "
          "темой"},
         kFailure},
        {"TestUnderFreedLesson",
         [](const L&) { patch("predmets.txt", L::kLessonName, std::string(L::kNameWidth, 0)); },
         {"ошибка: predmets.txt: тест 0x0001 «Физика / Оптика / ? / 2»: имя записано под "
          "пустым уроком"},
         kFailure},
        {"StudentInFreedGroup",
         [](const L&) { patch("jurnal.txt", 0, std::string(15, 0)); },
         {"ошибка: jurnal.txt: ученик 0x00 «? / Иванов»: имя записано в пустой группе"},
         kFailure},
        // Suspicious, but normal while a base is written.
        {"OrphanEntry",
         [](const L&) {
             // Clearing test "2"'s name slot leaves its index entry with no catalogue name, which
             // is a warning, not an error.
             patch("predmets.txt", L::kTestNames + 2, {0, 0});
         },
         {"внимание: test.spr: тест 0x0001 «Физика / Оптика / Линзы / ?»: нет имени в "
          "каталоге"},
         kSuccess},
        {"TestNamedWithoutRecord",
         [](const L&) { patch("predmets.txt", L::kTestNames + 4, "3"); },
         {"внимание: test.spr: тест 0x0002 «Физика / Оптика / Линзы / 3»: есть в каталоге, но "
          "записи нет"},
         kSuccess},
        {"LessonWithoutText",
         [](const L&) { fs::remove("urok.spr"); },
         {"внимание: urok.spr: " + kLesson + ": есть в каталоге, но текста нет"},
         kSuccess},
        {"UnreadyTest",
         [](const L& l) {
             // Clearing test "1"'s ready word and its key's flags keeps record and key in
             // agreement, so only the not-ready warning remains.
             patch("test.txt", l.secondTestOffset - 4, word16(0));
             patch("test.spr", L::kEntry0, word32(0));
         },
         {"внимание: test.spr: " + kTest1 + ": не готов"},
         kSuccess},
        {"CompactionStoppedBetweenRenames",
         [](const L&) { fs::rename("test.spr", "test2.spr"); },
         {"внимание: test2.spr: сжатие прервано после замены test.txt; следующий запуск сам "
          "поставит этот индекс на место test.spr"},
         kSuccess},
        {"AbandonedCompactionRecords",
         [](const L&) { writeBytes("urok2.txt", "part"); },
         {"внимание: urok2.txt: остался от прерванного сжатия, следующий запуск его удалит"},
         kSuccess},
        {"AbandonedCompactionIndex",
         [](const L&) {
             // Here test.spr is still in place, and the report calls test2.spr a leftover.
             writeBytes("test2.txt", "part");
             writeBytes("test2.spr", std::string(2, 0));
         },
         {"внимание: test2.spr: остался от прерванного сжатия"},
         kSuccess},
        {"KilledIndexSave",
         [](const L&) { writeBytes("urok.spr.4242-7.tmp", "part"); },
         {"внимание: urok.spr.4242-7.tmp: остался от прерванной записи индекса"},
         kSuccess},
        {"SomeoneElsesTemporary",
         [](const L&) { writeBytes("urok.spr.notes.tmp", "mine"); },
         {"итог: база знаний в порядке"},
         kSuccess},
        // Information.
        {"DeadRecords",
         [](const L&) { patch("test.txt", fs::file_size("test.txt"), std::string(1500, 0)); },
         {"сведения: test.txt: сжатие освободит 1 500 байт из "},
         kSuccess},
    };
}

// Instance names come from DamageCase::name, which gtest requires to be unique and made only of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, CheckDamage, ::testing::ValuesIn(damageCases()),
                         [](const auto& info) { return info.param.name; });

// Damage in three files plus a temporary index, checked against the full report. Findings come in
// file order, then in code order within a file, and the summary counts 2 errors and 3 warnings.
TEST_F(CheckTest, FindingsComeInFileOrderThenCodeOrder) {
    writeBytes("test.spr.1-0.tmp", "");
    patch("jurnal.txt", 0, std::string(15, 0));
    patch("predmets.txt", Layout::kTestNames, {0, 0});              // test "1" loses its name
    patch("predmets.txt", Layout::kTestNames + 2, {0, 0});          // and so does test "2"
    patch("predmets.txt", Layout::kTopicName, std::string(65, 0));  // the lesson's topic
    const CheckRun run = checkHere();
    // The full lines show what the damage cases match only in part: an error about a hidden name
    // also adds that the programs will not show it.
    EXPECT_EQ(run.out,
              "ошибка: predmets.txt: урок 0x000F «Физика / ? / Линзы»: имя записано под пустой "
              "темой, программы его не покажут\n"
              "внимание: test.spr: тест 0x0000 «Физика / ? / Линзы / ?»: нет имени в каталоге\n"
              "внимание: test.spr: тест 0x0001 «Физика / ? / Линзы / ?»: нет имени в каталоге\n"
              "ошибка: jurnal.txt: ученик 0x00 «? / Иванов»: имя записано в пустой группе, "
              "программы его не покажут\n"
              "внимание: test.spr.1-0.tmp: остался от прерванной записи индекса, следующий "
              "запуск его удалит\n"
              "итог: ошибок 2, замечаний 3\n");
    EXPECT_EQ(run.status, kFailure);
}

// Every file's bytes and modification time, by name.
std::map<std::string, std::pair<std::string, std::int64_t>> snapshot(const fs::path& dir) {
    // Maps each file name to its content and modification time, so any write by the check shows up
    // as a difference.
    std::map<std::string, std::pair<std::string, std::int64_t>> files;
    for (const auto& entry : fs::directory_iterator(dir)) {
        // lstat records a link as itself, and the time is kept in nanoseconds, so even a rewrite
        // of the same bytes within one second is caught.
        struct stat st {};
        ::lstat(entry.path().c_str(), &st);
        const std::int64_t mtime =
            std::int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec;
        files[entry.path().filename().string()] = {
            entry.is_regular_file() ? readBytes(entry.path().string()) : std::string("<dir>"),
            mtime};
    }
    return files;
}

// Starts from what startup would repair: a compaction stopped between renames, an abandoned
// records file, a temporary index and a missing register. The check reports them but must leave
// every byte and timestamp as it was.
TEST_F(CheckTest, WritesNothingEvenWhereTheEditionsWouldRepair) {
    // What a run's start would finish or remove, and a base without register or test index.
    fs::rename("test.spr", "test2.spr");
    writeBytes("urok2.txt", "part");
    writeBytes("urok.spr.77-1.tmp", "part");
    fs::remove("jurnal.txt");
    const auto before = snapshot(dir());
    checkHere();
    EXPECT_EQ(snapshot(dir()), before);
}

TEST(CheckAlone, WritesNothingBesideALoneCatalogue) {
    ScopedTempDir dir(ScopedTempDir::Enter);
    // A catalogue of 179320 zero bytes, the size the check requires, and no other file.
    writeBytes("predmets.txt", std::string(179320, 0));
    const auto before = snapshot(dir.path());
    const CheckRun run = checkHere();
    EXPECT_EQ(snapshot(dir.path()), before);
    EXPECT_NE(run.out.find("внимание: jurnal.txt: файла нет"), std::string::npos) << run.out;
    EXPECT_EQ(run.status, kSuccess);
}

TEST(CheckAlone, RandomAndCutFilesAreReportedNotFatal) {
    // The seed is fixed, so a failing round can be repeated.
    std::mt19937 random(20261212);
    const std::vector<std::string> files = {"predmets.txt", "jurnal.txt", "urok.spr",
                                            "urok.txt",     "test.spr",   "test.txt"};
    // The sizes include zero, tiny ones and the exact catalogue size, so a random catalogue
    // sometimes passes the size check and the deeper checks run.
    const std::vector<std::size_t> sizes = {0, 1, 2, 3, 9, 17, 64, 4096, 179320};
    for (int round = 0; round < 40; ++round) {
        ScopedTempDir dir(ScopedTempDir::Enter);
        for (const auto& file : files) {
            std::string bytes(sizes[random() % sizes.size()], '\0');
            // Small numbers now and then, so that counts and offsets sometimes fit.
            for (char& b : bytes)
                b = static_cast<char>(random() % 4 == 0 ? random() % 3 : random());
            writeBytes(file, bytes);
        }
        const CheckRun run = checkHere();
        // Garbage may produce errors, but never the unusable status, and the summary line must
        // still be printed.
        EXPECT_NE(run.status, kUnusable) << "round " << round << run.err;
        EXPECT_NE(run.out.find("итог: "), std::string::npos) << "round " << round;
    }
}

TEST(CheckAlone, CannotReadABaseWithoutCatalogue) {
    ScopedTempDir dir(ScopedTempDir::Enter);
    CheckRun run = checkHere();
    // With no catalogue nothing goes to standard output; the cause goes to standard error.
    EXPECT_EQ(run.status, kUnusable);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("нет файла predmets.txt"), std::string::npos) << run.err;
}

// A catalogue a reader cannot use is named with the real cause, the same for checking and for
// importing: held by another program, or not readable at all (never taken for a busy base).
// Run as a student would, as nobody under root.
TEST(CheckAlone, ACatalogueThatCannotBeUsedIsNamedWithItsCause) {
    // A zeroed catalogue of the required size, so only the case's own damage matters.
    const auto catalogue = [] { writeBytes("predmets.txt", std::string(179320, 0)); };
    struct Case {
        const char* what;
        std::function<void()> make;
        bool held;
        std::string said;
    };
    const std::vector<Case> cases = {
        {"held by another program", catalogue, true,
         "База знаний занята: другая программа заблокировала файл predmets.txt, попробуйте "
         "позже"},
        {"unreadable",
         [&] {
             catalogue();
             ::chmod("predmets.txt", 0);
         },
         false, "Файл predmets.txt не открывается: нет прав доступа"},
        {"a directory", [] { fs::create_directory("predmets.txt"); }, false,
         "Файл predmets.txt не открывается: это каталог, а не файл"},
        {"a link to nothing", [] { fs::create_symlink("gone", "predmets.txt"); }, false,
         "Файл predmets.txt — ссылка на файл, которого нет"},
    };
    for (const Case& c : cases) {
        ScopedTempDir dir(ScopedTempDir::Enter);
        ::chmod(".", 0755);
        c.make();
        const auto here = kb::Directory::open(".");
        ASSERT_TRUE(here);
        // The lock is taken in this process, as another program would hold it, and only for the
        // held case.
        kb::KnowledgeBaseLock other(kb::systemEnv(), *here);
        if (c.held) {
            ASSERT_TRUE(other.tryExclusive()) << c.what;
        }
        const std::string want = "kliokb: " + c.said + "\n";
        // Check and import both run unprivileged and must print the same one-line cause. Check
        // ends unusable and import ends with failure.
        EXPECT_TRUE(asUnprivileged([&] {
            const CheckRun check = checkHere();
            const Captured import = importHere("# Предмет: Физика\n");
            // Only a boolean comes back from the unprivileged run, so any mismatched message is
            // printed here to be seen.
            if (check.err != want) std::fprintf(stderr, "check: %s", check.err.c_str());
            if (import.err != want) std::fprintf(stderr, "import: %s", import.err.c_str());
            return check.status == kUnusable && check.err == want && check.out.empty() &&
                   import.status == kFailure && import.err == want;
        })) << c.what;
    }
}

// The program itself: its exit status on the demo base, on a damaged copy and on no base.
TEST(CheckProgram, ExitStatusTellsSoundDamagedAndUnreadable) {
    ScopedTempDir dir;
    const fs::path base = dir.path() / "kb";
    // The demo base is copied into kb under the temporary directory, and runKliokb runs the built
    // program with that directory as its working directory.
    fs::copy(KLIO_DEMO_DIR, base);
    ProgramRun run = runKliokb({"check", base.string()}, dir.path());
    EXPECT_EQ(run.status, kSuccess) << run.out << run.err;
    EXPECT_EQ(run.out.find("ошибка"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("итог: "), std::string::npos) << run.out;

    // Halving test.txt leaves index entries pointing past the end of the records, which the check
    // reports as errors in test.spr.
    fs::resize_file(base / "test.txt", fs::file_size(base / "test.txt") / 2);
    run = runKliokb({"check", "kb"}, dir.path());
    EXPECT_EQ(run.status, kFailure) << run.out << run.err;
    EXPECT_NE(run.out.find("ошибка: test.spr: "), std::string::npos) << run.out;

    // Run in the temporary directory, which holds only kb and no catalogue, with no argument and
    // with a directory that does not exist, the program must report unusable.
    run = runKliokb({"check"}, dir.path());
    EXPECT_EQ(run.status, kUnusable) << run.out << run.err;
    run = runKliokb({"check", "no-such-dir"}, dir.path());
    EXPECT_EQ(run.status, kUnusable) << run.out << run.err;
}

}  // namespace
}  // namespace klio::kliokb
