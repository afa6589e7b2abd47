/*
 * Tests kliokb compact against a knowledge base in a temporary directory. CompactTest's SetUp
 * leaves superseded records in both urok.txt and test.txt, and each test compares file sizes or
 * bytes before and after compaction. Some tests call runCompact in-process through capturedHere;
 * others start the program with runKliokb. Both kinds check the exit status, the size report on
 * stdout and the progress or error text on stderr.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "app/knowledge_base.h"
#include "kb/kb_lock.h"
#include "kb/store_files.h"
#include "kb/writers_lock.h"
#include "kliokb/commands.h"
#include "kliokb/exit_status.h"
#include "tests/kliokb/captured.h"
#include "tests/kliokb/program_run.h"
#include "tests/support/base_dir.h"
#include "tests/support/kb_content.h"
#include "tests/support/recorders.h"
#include "tests/support/tempdir.h"

namespace klio::kliokb {
namespace {

using namespace klio::testing;

// A lesson saved three times and a test saved twice: both record files hold dead records.
class CompactTest : public TempDirTest {
  protected:
    // Three appends under the same index leave two dead lesson records, with "third" as the
    // current text. Appending the test again with answer "new" leaves the first version, with
    // answer "old", dead. The final check makes sure that setup itself raised no notice.
    void SetUp() override {
        TempDirTest::SetUp();
        kb = std::make_unique<app::KnowledgeBase>(app::Edition::Text, notices, refresh, state,
                                                  kb::systemEnv(), testing::openHere());
        lesson = makeLesson(*kb);
        LessonStore lessons = kb->lessonStore();
        TSpravDict index = lessons.loadIndex();
        for (const char* text : {"first", "second", "third"})
            ASSERT_TRUE(lessons.appendLesson(index, lesson, textToLines(text)));
        test = addTest(*kb, lesson, {.name = "1", .answer = "old"});
        TestStore tests = kb->testStore();
        TSpravDict testIndex = tests.loadIndex();
        TypeTest again = *tests.test(test);
        again.answer = textToLines("new");
        ASSERT_TRUE(tests.appendTest(testIndex, again, again.hard, again.ready));
        ASSERT_TRUE(notices.seen.empty());
    }
    // The knowledge base object is destroyed before the base fixture's TearDown runs.
    void TearDown() override {
        kb.reset();
        TempDirTest::TearDown();
    }
    // With terminal set, the captured run behaves as if it wrote to a terminal, and the first test
    // shows that progress lines then appear on stderr.
    static Captured compact(bool terminal = false) { return capturedHere(runCompact, terminal); }

    RecordingNotices notices;
    RecordingRefresh refresh;
    ProgramState state;
    std::unique_ptr<app::KnowledgeBase> kb;
    CatalogueCode lesson{}, test{};
};

TEST_F(CompactTest, DropsDeadRecordsKeepsCurrentOnesAndShowsProgressOnATerminal) {
    const auto lessonsBefore = std::filesystem::file_size("urok.txt");
    const auto testsBefore = std::filesystem::file_size("test.txt");
    const Captured run = compact(true);
    ASSERT_EQ(run.status, kSuccess) << run.err;

    // Both files must shrink, but the current lesson text and the current test answer must
    // survive.
    EXPECT_LT(std::filesystem::file_size("urok.txt"), lessonsBefore);
    EXPECT_LT(std::filesystem::file_size("test.txt"), testsBefore);
    EXPECT_EQ(kb->lessonStore().lessonText(lesson), textToLines("third"));
    EXPECT_EQ(kb->testStore().test(test)->answer, textToLines("new"));
    // The report gives each file as "name: before -> after байт", with the tests store before the
    // lessons store.
    EXPECT_EQ(run.out, "test.txt: " + std::to_string(testsBefore) + " -> " +
                           std::to_string(std::filesystem::file_size("test.txt")) +
                           " байт\nurok.txt: " + std::to_string(lessonsBefore) + " -> " +
                           std::to_string(std::filesystem::file_size("urok.txt")) + " байт\n");
    // Each progress line starts with "\r", so on a terminal it overwrites the previous update; the
    // stores come in the same order as on stdout.
    EXPECT_EQ(run.err, "\rТесты: 1 из 1\n\rУроки: 1 из 1\n");
}

// Runs that read the base (kliodos and klio hold its byte shared, and so could anyone who may
// read it) do not stop compaction; a writer in the middle of a save does, and nothing changes.
TEST_F(CompactTest, GoesOnUnderReadersAndRefusesWhileAWriterHoldsTheStore) {
    const std::string lessonsBefore = readBytes("urok.txt");
    const std::string testsBefore = readBytes("test.txt");
    const auto here = kb::Directory::open(".");
    // This holds the knowledge base lock in shared mode, as a reading run does, for the whole
    // test, including the second, successful compaction.
    kb::KnowledgeBaseLock other(kb::systemEnv(), *here);  // as a kliodos or klio run holds it
    ASSERT_TRUE(other.holdShared());
    {
        // This takes the tests store's lock byte on predmets.txt, as a writer in the middle of a
        // save would; it is released when the inner scope ends.
        const auto saving = kb::writersLock(kb::systemEnv(), *here, "predmets.txt",
                                            kb::StoreFiles::tests().lockByte, 1);
        ASSERT_TRUE(saving.locked());
        const ProgramRun run = runKliokb({"compact"}, dir());
        // While that byte is held, compaction fails and names test.txt, and neither record file
        // changes by a single byte.
        EXPECT_EQ(run.status, kFailure);
        EXPECT_NE(run.err.find("test.txt сейчас записывает другая программа"), std::string::npos)
            << run.err;
        EXPECT_EQ(readBytes("urok.txt"), lessonsBefore);
        EXPECT_EQ(readBytes("test.txt"), testsBefore);
    }
    const ProgramRun run = runKliokb({"compact"}, dir());
    EXPECT_EQ(run.status, kSuccess) << run.err;
    EXPECT_LT(readBytes("urok.txt").size(), lessonsBefore.size());
    EXPECT_LT(readBytes("test.txt").size(), testsBefore.size());
}

TEST_F(CompactTest, StoresNeverWrittenNeedNothing) {
    // With both lesson files gone, compaction still succeeds, notes on stdout that there is
    // nothing to compact, and creates no urok.txt.
    std::filesystem::remove("urok.spr");
    std::filesystem::remove("urok.txt");
    const Captured run = compact();
    ASSERT_EQ(run.status, kSuccess) << run.err;
    EXPECT_NE(run.out.find("urok.txt: нет указателя urok.spr, сжимать нечего"), std::string::npos)
        << run.out;
    EXPECT_FALSE(std::filesystem::exists("urok.txt"));
}

TEST_F(CompactTest, AnUnreadableIndexIsNotCompactedAndSaysWhereToLook) {
    // A corrupt test.spr makes compaction fail and name the index, and test.txt keeps its exact
    // bytes.
    writeBytes("test.spr", std::string("\xff\xff\x01", 3));  // a count far past the end
    const std::string before = readBytes("test.txt");
    const Captured run = compact();
    EXPECT_EQ(run.status, kFailure);
    EXPECT_NE(run.err.find("test.spr не читается"), std::string::npos) << run.err;
    EXPECT_EQ(readBytes("test.txt"), before);
}

// In an empty directory the run exits with kUnusable because predmets.txt is absent, and it
// creates nothing there.
TEST(CompactProgram, NoKnowledgeBaseHereIsStatusTwo) {
    ScopedTempDir empty;
    const ProgramRun run = runKliokb({"compact"}, empty.path());
    EXPECT_EQ(run.status, kUnusable);
    EXPECT_EQ(run.err, "kliokb: здесь нет базы знаний: нет файла predmets.txt\n");
    EXPECT_TRUE(std::filesystem::is_empty(empty.path()));
}

}  // namespace
}  // namespace klio::kliokb
