#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>

#include "app/knowledge_base.h"
#include "kb/kb_lock.h"
#include "kliokb/commands.h"
#include "kliokb/exit_status.h"
#include "tests/kliokb/program_run.h"
#include "tests/support/kb_content.h"
#include "tests/support/recorders.h"
#include "tests/support/tempdir.h"

namespace klio::kliokb {
namespace {

using namespace klio::testing;

// A lesson saved three times and a test saved twice: both record files hold dead records.
class CompactTest : public TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        kb = std::make_unique<app::KnowledgeBase>(app::Edition::Text, notices, refresh, state);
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
    void TearDown() override {
        kb.reset();
        TempDirTest::TearDown();
    }
    int compact(std::string& out, std::string& err, bool terminal = false) {
        std::ostringstream o, e;
        Io io{o, e, terminal};
        const int status = runCompact(io);
        out = o.str();
        err = e.str();
        return status;
    }

    RecordingNotices notices;
    RecordingRefresh refresh;
    ProgramState state;
    std::unique_ptr<app::KnowledgeBase> kb;
    CatalogueCode lesson{}, test{};
};

TEST_F(CompactTest, DropsDeadRecordsKeepsCurrentOnesAndShowsProgressOnATerminal) {
    const auto lessonsBefore = std::filesystem::file_size("urok.txt");
    const auto testsBefore = std::filesystem::file_size("test.txt");
    std::string out, err;
    ASSERT_EQ(compact(out, err, true), kSuccess) << err;

    EXPECT_LT(std::filesystem::file_size("urok.txt"), lessonsBefore);
    EXPECT_LT(std::filesystem::file_size("test.txt"), testsBefore);
    EXPECT_EQ(kb->lessonStore().lessonText(lesson), textToLines("third"));
    EXPECT_EQ(kb->testStore().test(test)->answer, textToLines("new"));
    EXPECT_EQ(out, "test.txt: " + std::to_string(testsBefore) + " -> " +
                       std::to_string(std::filesystem::file_size("test.txt")) +
                       " байт\nurok.txt: " + std::to_string(lessonsBefore) + " -> " +
                       std::to_string(std::filesystem::file_size("urok.txt")) + " байт\n");
    EXPECT_EQ(err, "\rТесты: 1 из 1\n\rУроки: 1 из 1\n");
}

TEST_F(CompactTest, RefusesWhileAnotherProgramHoldsTheBaseAndChangesNothing) {
    const std::string lessonsBefore = readBytes("urok.txt");
    const std::string testsBefore = readBytes("test.txt");
    kb::KnowledgeBaseLock other;  // as a kliodos or klio run holds it
    ASSERT_TRUE(other.holdShared());

    const ProgramRun run = runKliokb({"compact"}, dir());
    EXPECT_EQ(run.status, kFailure);
    EXPECT_NE(run.err.find("базу знаний держит другая программа"), std::string::npos) << run.err;
    EXPECT_EQ(readBytes("urok.txt"), lessonsBefore);
    EXPECT_EQ(readBytes("test.txt"), testsBefore);
}

TEST_F(CompactTest, StoresNeverWrittenNeedNothing) {
    std::filesystem::remove("urok.spr");
    std::filesystem::remove("urok.txt");
    std::string out, err;
    ASSERT_EQ(compact(out, err), kSuccess) << err;
    EXPECT_NE(out.find("urok.txt: нет указателя urok.spr, сжимать нечего"), std::string::npos)
        << out;
    EXPECT_FALSE(std::filesystem::exists("urok.txt"));
}

TEST_F(CompactTest, AnUnreadableIndexIsNotCompactedAndSaysWhereToLook) {
    writeBytes("test.spr", std::string("\xff\xff\x01", 3));  // a count far past the end
    const std::string before = readBytes("test.txt");
    std::string out, err;
    EXPECT_EQ(compact(out, err), kFailure);
    EXPECT_NE(err.find("test.spr не читается"), std::string::npos) << err;
    EXPECT_EQ(readBytes("test.txt"), before);
}

TEST(CompactProgram, NoKnowledgeBaseHereIsStatusTwo) {
    ScopedTempDir empty;
    const ProgramRun run = runKliokb({"compact"}, empty.path());
    EXPECT_EQ(run.status, kUnusable);
    EXPECT_EQ(run.err, "kliokb: здесь нет базы знаний: нет файла predmets.txt\n");
    EXPECT_TRUE(std::filesystem::is_empty(empty.path()));
}

}  // namespace
}  // namespace klio::kliokb
