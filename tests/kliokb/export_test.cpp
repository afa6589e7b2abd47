// kliokb export: the transfer file of a small knowledge base in full (which pins the format),
// damaged records, the output file, and the demo knowledge base through export and import.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "app/knowledge_base.h"
#include "common/codepage.h"
#include "kliokb/exit_status.h"
#include "tests/kliokb/program_run.h"
#include "tests/kliokb/transfer_fixtures.h"
#include "tests/support/base_dir.h"

namespace klio::kliokb {
namespace {

using testing::exportHere;
using testing::filesOf;
using testing::importHere;
using testing::ScopedTempDir;

// The stores hold text in CP866, so UTF-8 literals are converted before they are written, and the
// export turns them back into UTF-8.
std::string cp866(const std::string& utf8) {
    return cp::utf8ToCp866(utf8);
}

// Each given string becomes one stored line, in order, so lines({""}) is one empty line, not an
// empty text.
TStringArray lines(std::initializer_list<std::string> stored) {
    TStringArray text;
    for (const std::string& line : stored) text.add(line);
    return text;
}

// Both strings go through the export unchanged, as kSmallBaseText shows.
const std::string kLongName = std::string(64, 'a') + "Я";  // 65 characters
const std::string kLongLine = std::string(78, '-') + "ё";  // 79 characters

// Physics with every kind of lesson and test, a subject slot left free by a deletion before
// Biology, and a topic with no lessons.
void buildSmallBase() {
    // Fixture objects live only for this call; the base stays on disk in the current directory.
    SilentNotices notices;
    NoRefresh refresh;
    ProgramState state;
    app::KnowledgeBase kb(app::Edition::Text, notices, refresh, state, kb::systemEnv(),
                          testing::openHere());
    Catalogue& catalogue = kb.catalogue();
    const CatalogueCode physics = code::make(catalogue.addSubject(cp866("Физика")));
    catalogue.addSubject(cp866("Химия"));
    const CatalogueCode biology = code::make(catalogue.addSubject(cp866("Биология")));
    // Slot 1 (Химия) is removed, leaving the gap before Биология; the export lists Физика and then
    // Биология with nothing for the free slot.
    catalogue.remove(Level::Subject, code::make(1));
    catalogue.addTopic(biology, cp866("Клетка"));
    // The codes are built from slot numbers: code::make(0, t) is topic t under subject 0 (Физика),
    // and code::make(0, 0, l) is lesson l under topic 0.
    const CatalogueCode optics = code::make(0, catalogue.addTopic(physics, cp866("Оптика")));
    const CatalogueCode lenses = code::make(0, 0, catalogue.addLesson(optics, cp866("Линзы")));
    const CatalogueCode longName = code::make(0, 0, catalogue.addLesson(optics, cp866(kLongName)));
    catalogue.addLesson(optics, cp866("Без текста"));

    // Линзы gets an empty line, a tab-led line, control characters and the long line. The
    // long-named lesson gets a single empty line. Без текста gets no record at all, so the export
    // prints no Текст section for it.
    LessonStore lessons = kb.lessonStore();
    TSpravDict lessonIndex;
    ASSERT_TRUE(
        lessons.appendLesson(lessonIndex, lenses,
                             lines({cp866("Первая строка"), "", cp866("\tотступ табуляцией"),
                                    cp866("упр.\x01\x1f\x7f"), cp866(kLongLine)})));
    ASSERT_TRUE(lessons.appendLesson(lessonIndex, longName, lines({""})));

    TestStore tests = kb.testStore();
    TSpravDict testIndex;
    // The test's code keeps the upper twelve bits of the lesson code and puts the test's slot in
    // the low four bits; for example, a lesson code of 0x1230 and slot 2 give 0x1232.
    const auto testOf = [&](const char* name) {
        return static_cast<CatalogueCode>((lenses & 0xFFF0) | catalogue.addTest(lenses, name));
    };
    // Judging by kSmallBaseText, these constructor values come out as time 60, not hard, ready;
    // for test 3 they come out as time 0, hard, not ready. This holds even though both tests are
    // appended with 0, 0.
    TypeTest first(testOf("1"), 60, 0, 1);
    first.task = lines({cp866("Столица России?")});
    first.answer = lines({cp866("Москва")});
    first.hint = lines({cp866("На М")});
    ASSERT_TRUE(tests.appendTest(testIndex, first, 0, 0));
    // Test 2 exists only in the catalogue, so the export prints its heading and no fields.
    catalogue.addTest(lenses, "2");  // named, never written
    TypeTest third(testOf("3"), 0, 1, 0);
    third.task = lines({"a", "b"});
    // An answer of one empty line is exported as a bare ">"; the hint, which is left empty, gives
    // "Подсказка:" with nothing under it.
    third.answer = lines({""});
    ASSERT_TRUE(tests.appendTest(testIndex, third, 0, 0));
}

// The exact expected export: a header line, headings marked with # to #### by level, and text
// lines quoted with "> ", where an empty line becomes a bare ">". The control characters of Линзы
// come out as the picture symbols shown.
const std::string kSmallBaseText =
    "<!-- База знаний KLIO: формат kliokb 1 -->\n"
    "\n"
    "# Предмет: Физика\n"
    "\n"
    "## Тема: Оптика\n"
    "\n"
    "### Урок: Линзы\n"
    "\n"
    "Текст:\n"
    "> Первая строка\n"
    ">\n"
    "> \tотступ табуляцией\n"
    "> упр.␁␟␡\n"
    "> " +
    kLongLine +
    "\n"
    "\n"
    "#### Тест: 1\n"
    "\n"
    "Время: 60\n"
    "Повышенная сложность: нет\n"
    "Готов: да\n"
    "Задание:\n"
    "> Столица России?\n"
    "Ответ:\n"
    "> Москва\n"
    "Подсказка:\n"
    "> На М\n"
    "\n"
    "#### Тест: 2\n"
    "\n"
    "#### Тест: 3\n"
    "\n"
    "Время: 0\n"
    "Повышенная сложность: да\n"
    "Готов: нет\n"
    "Задание:\n"
    "> a\n"
    "> b\n"
    "Ответ:\n"
    ">\n"
    "Подсказка:\n"
    "\n"
    "### Урок: " +
    kLongName +
    "\n"
    "\n"
    "Текст:\n"
    ">\n"
    "\n"
    "### Урок: Без текста\n"
    "\n"
    "# Предмет: Биология\n"
    "\n"
    "## Тема: Клетка\n";

class ExportTest : public testing::TempDirTest {};

// The export must not touch the base directory. Its output, imported into a freshly entered
// temporary directory, reports 2 subjects, 2 topics, 3 lessons and 3 tests, and exporting that
// copy gives the same text again.
TEST_F(ExportTest, WritesTheWholeBaseInSlotOrderAndReadsBackToTheSameText) {
    buildSmallBase();
    const auto before = filesOf(dir());
    const Captured run = exportHere();
    EXPECT_EQ(run.status, kSuccess) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, kSmallBaseText);
    EXPECT_EQ(filesOf(dir()), before) << "export wrote into the knowledge base";

    ScopedTempDir other(ScopedTempDir::Enter);
    const Captured imported = importHere(run.out);
    ASSERT_EQ(imported.status, kSuccess) << imported.err;
    EXPECT_EQ(imported.out,
              "Добавлено: предметов 2, тем 2, уроков 3, тестов 3; обновлено: уроков 0, тестов 0\n");
    EXPECT_EQ(exportHere().out, kSmallBaseText);
}

TEST_F(ExportTest, ARecordThatDoesNotReadIsNamedAndTheRestIsStillWritten) {
    buildSmallBase();
    SilentNotices notices;
    ProgramState state;
    // The lesson without text and test 2 get entries pointing past the end of their files.
    LessonStore lessons(notices, state, TextCodec::identity(), kb::systemEnv(), testing::here());
    TSpravDict lessonIndex = lessons.loadIndex();
    lessonIndex.add(LessonStore::lessonKey(0x002F), IntDWORD(1u << 20));
    ASSERT_TRUE(lessons.saveIndex(lessonIndex));
    TestStore tests(notices, state, TextCodec::identity(), kb::systemEnv(), testing::here());
    TSpravDict testIndex = tests.loadIndex();
    testIndex.add(testKey(0x0001, false, true), IntDWORD(1u << 20));
    ASSERT_TRUE(tests.saveIndex(testIndex));

    // Two unreadable records make the status kFailure, yet the full text is still written. Each
    // bad record is named by its catalogue path on stderr, the test before the lesson.
    const Captured run = exportHere();
    EXPECT_EQ(run.status, kFailure);
    EXPECT_EQ(run.err,
              "kliokb: тест «Физика / Оптика / Линзы / 2»: запись не читается\n"
              "kliokb: урок «Физика / Оптика / Без текста»: текст не читается\n");
    EXPECT_EQ(run.out, kSmallBaseText);
}

TEST_F(ExportTest, AnIndexThatDoesNotReadExportsNothing) {
    buildSmallBase();
    // When the index itself cannot be read, nothing at all reaches stdout; stderr names the file
    // and then says that the base was not exported.
    testing::writeBytes("test.spr", "\xff\xff");  // a count past the end of the file
    const Captured run = exportHere();
    EXPECT_EQ(run.status, kFailure);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err,
              "kliokb: Не могу прочитать файл test.spr\nkliokb: база знаний не выгружена\n");
}

TEST_F(ExportTest, OutputFileIsReplacedWholeAndAMissingPlaceIsReported) {
    buildSmallBase();
    ScopedTempDir out;
    const std::string file = (out.path() / "kb.md").string();
    // The old 100000-byte file is longer than the new text, so an exact match proves that no tail
    // of the old bytes remains.
    testing::writeBytes(file, std::string(100000, 'x'));
    Captured run = exportHere(file);
    EXPECT_EQ(run.status, kSuccess) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(testing::readBytes(file), kSmallBaseText);
    EXPECT_EQ(filesOf(out.path()).size(), 1u) << "a temporary file was left";

    // A path inside a directory that does not exist fails, the error names that directory, and the
    // directory is not created.
    run = exportHere((out.path() / "missing" / "kb.md").string());
    EXPECT_EQ(run.status, kFailure);
    EXPECT_NE(run.err.find("missing"), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(out.path() / "missing"));
}

TEST_F(ExportTest, AnOutputFileKeepsItsModeAndAFailedWriteLeavesItWhole) {
    buildSmallBase();
    ScopedTempDir out;
    const std::string file = (out.path() / "kb.md").string();
    const std::string old(100000, 'x');
    testing::writeBytes(file, old);
    // Owner read and write are set first so the test can check that replacing the file keeps
    // exactly these permissions.
    std::filesystem::permissions(
        file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    Captured run = exportHere(file);
    ASSERT_EQ(run.status, kSuccess) << run.err;
    EXPECT_EQ(testing::readBytes(file), kSmallBaseText);
    EXPECT_EQ(std::filesystem::status(file).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    // A disk that fills up halfway through the new text.
    testing::writeBytes(file, old);
    // Writes pass through to Env until half of kSmallBaseText's size has been written. A write
    // that crosses that point stores only the bytes that fit and then fails with ENOSPC. For
    // example, if room were 1000, a 300-byte write at offset 900 would store 100 bytes and return
    // false.
    struct FillingDisk final : kb::Env {
        bool writeAt(int fd, std::uint64_t off, const void* d, std::size_t n) override {
            const std::size_t room = kSmallBaseText.size() / 2;
            if (off + n <= room) return Env::writeAt(fd, off, d, n);
            if (off < room) Env::writeAt(fd, off, d, room - off);
            errno = ENOSPC;
            return false;
        }
    } disk;
    const auto dir = kb::Directory::open(".");
    ASSERT_TRUE(dir);
    // runExport gets a KnowledgeDir built on this Env, so the failing writes hit the output file.
    // The error must carry strerror(ENOSPC), the old contents must survive whole, and no temporary
    // file may remain.
    run = captured([&](Io& io) { return runExport(io, KnowledgeDir{disk, *dir}, file); });
    EXPECT_EQ(run.status, kFailure);
    EXPECT_EQ(run.err,
              "kliokb: не могу записать файл " + file + ": " + std::strerror(ENOSPC) + "\n");
    EXPECT_EQ(testing::readBytes(file), old);
    EXPECT_EQ(filesOf(out.path()).size(), 1u) << "a temporary file was left";
}

TEST_F(ExportTest, ADirectoryWithoutAKnowledgeBaseIsUnusable) {
    // With no predmets.txt the export exits with kUnusable and creates nothing in the directory.
    const Captured run = exportHere();
    EXPECT_EQ(run.status, kUnusable);
    EXPECT_EQ(run.err, "kliokb: здесь нет базы знаний: нет файла predmets.txt\n");
    EXPECT_TRUE(filesOf(dir()).empty());
}

// Export, import into an empty directory and export again give the same bytes, and the stores
// of the copy hold the same records under the same keys.
TEST_F(ExportTest, DemoKnowledgeBaseSurvivesTheRoundTripExactly) {
    testing::copyDemoTo(dir());
    const Captured first = exportHere();
    ASSERT_EQ(first.status, kSuccess) << first.err;
    // storeContent records the stores of the demo base, so the copy can be compared record by
    // record and key by key, not only through the exported text.
    const testing::StoreContent demo = testing::storeContent();

    ScopedTempDir copy(ScopedTempDir::Enter);
    const Captured imported = importHere(first.out);
    ASSERT_EQ(imported.status, kSuccess) << imported.err;
    EXPECT_EQ(exportHere().out, first.out);
    EXPECT_EQ(testing::storeContent(), demo);
}

TEST_F(ExportTest, TheProgramRoundTripsTheDemoKnowledgeBase) {
    ScopedTempDir work;
    std::filesystem::create_directory(work.path() / "demo");
    testing::copyDemoTo(work.path() / "demo");
    const auto demoFiles = filesOf(work.path() / "demo");

    // The same round trip through the real executable: export demo to kb.md, import kb.md into a
    // new directory named copy, then export copy to stdout. The result must match kb.md, and the
    // demo directory's files must be left unchanged.
    auto run = testing::runKliokb({"export", "demo", "-o", "kb.md"}, work.path());
    ASSERT_EQ(run.status, kSuccess) << run.err;
    run = testing::runKliokb({"import", "kb.md", "copy"}, work.path());
    ASSERT_EQ(run.status, kSuccess) << run.err;
    run = testing::runKliokb({"export", "copy"}, work.path());
    ASSERT_EQ(run.status, kSuccess) << run.err;
    EXPECT_EQ(run.out, testing::readBytes((work.path() / "kb.md").string()));
    EXPECT_EQ(filesOf(work.path() / "demo"), demoFiles);
}

}  // namespace
}  // namespace klio::kliokb
