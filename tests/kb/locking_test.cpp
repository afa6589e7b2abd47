// Several programs on one knowledge base: saves of one store, catalogue adds and compaction
// exclude each other through open-file-description locks. Each thread here opens the files
// itself, and such locks exclude two opens in one process just as two processes.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "kb/catalogue.h"
#include "kb/compaction.h"
#include "kb/kb_lock.h"
#include "kb/lessonstore.h"
#include "kb/store_files.h"
#include "kb/writers_lock.h"
#include "kb_fixture.h"

namespace klio {
namespace {

class LockingTest : public testing::KbTest {
  protected:
    void SetUp() override {
        KbTest::SetUp();
        Catalogue("predmets.txt",
                  {notices, refresh, state, TextCodec::identity(), kb::systemEnv(), here()});
    }
    static std::string textOf(int writer, int n) {
        return "writer " + std::to_string(writer) + " save " + std::to_string(n);
    }
    static CatalogueCode codeOf(int writer, int n) { return code::make(writer, n % 15, n / 15); }
};

TEST_F(LockingTest, WritersOfOneStoreAtOnceLoseNoSaveAndCrossNoRecords) {
    constexpr int kWriters = 4, kSaves = 20;
    std::vector<std::thread> writers;
    std::vector<int> failed(kWriters, 0);
    for (int w = 0; w < kWriters; ++w) {
        writers.emplace_back([this, w, &failed] {
            testing::RecordingNotices quiet;
            ProgramState own;
            LessonStore store(quiet, own, TextCodec::identity(), kb::systemEnv(), here());
            auto index = store.loadIndex();  // a copy that the others' saves overtake
            for (int n = 0; n < kSaves; ++n)
                if (!store.appendLesson(index, codeOf(w, n), textToLines(textOf(w, n))))
                    ++failed[w];
        });
    }
    for (auto& t : writers) t.join();
    EXPECT_EQ(failed, std::vector<int>(kWriters, 0));
    LessonStore lessons(notices, state, TextCodec::identity(), kb::systemEnv(), here());
    EXPECT_EQ(lessons.loadIndex().count(), std::size_t{kWriters * kSaves});
    for (int w = 0; w < kWriters; ++w)
        for (int n = 0; n < kSaves; ++n) {
            const auto text = lessons.lessonText(codeOf(w, n));
            ASSERT_TRUE(text) << w << " " << n;
            EXPECT_EQ(text->at(0), textOf(w, n));
        }
}

TEST_F(LockingTest, CatalogueAddsAtOnceNeverTakeOneSlotTwice) {
    constexpr int kWriters = 2, kAdds = 4;
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
        writers.emplace_back([this, w] {
            testing::RecordingNotices quiet;
            testing::RecordingRefresh none;
            ProgramState own;
            Catalogue cat("predmets.txt",
                          {quiet, none, own, TextCodec::identity(), kb::systemEnv(), here()});
            for (int n = 0; n < kAdds; ++n)
                cat.addSubject("w" + std::to_string(w) + "s" + std::to_string(n));
        });
    }
    for (auto& t : writers) t.join();
    Catalogue cat("predmets.txt",
                  {notices, refresh, state, TextCodec::identity(), kb::systemEnv(), here()});
    std::set<std::string> names;
    for (int s = 0; s < 8; ++s) names.insert(cat.subjectName(code::make(s)));
    EXPECT_EQ(names.size(), std::size_t{kWriters * kAdds});
    EXPECT_FALSE(names.contains(""));
}

// Another program holds a lock for longer than an operation waits: the operation gives up,
// says which file is busy and writes nothing.
TEST_F(LockingTest, ALockNotHadWithinAFewSecondsIsReportedAndNothingIsWritten) {
    LessonStore lessons(notices, state, TextCodec::identity(), kb::systemEnv(), here());
    auto index = lessons.loadIndex();
    ASSERT_TRUE(lessons.appendLesson(index, 0x000F, textToLines("first")));
    const std::string records = slurp("urok.txt");
    const std::string spr = slurp("urok.spr");
    const std::string names = slurp("predmets.txt");
    // Each names the file the user was changing, not the one the lock lives in.
    const std::string storeBusy = "Файл urok.txt занят другой программой, попробуйте позже";
    const std::string busy = "Файл predmets.txt занят другой программой, попробуйте позже";

    // Another writer in the middle of a save and of a catalogue change.
    const auto store = kb::writersLock(kb::systemEnv(), here(), "predmets.txt",
                                       kb::StoreFiles::lessons().lockByte, 1);
    const auto catalogue =
        kb::writersLock(kb::systemEnv(), here(), "predmets.txt", 0, Catalogue::kFileSize);
    ASSERT_TRUE(store.locked() && catalogue.locked());
    // Readers wait for neither: the lessons read as they are.
    ASSERT_TRUE(lessons.lessonText(0x000F));
    EXPECT_EQ(Catalogue("predmets.txt",
                        {notices, refresh, state, TextCodec::identity(), kb::systemEnv(), here()})
                  .subjectName(code::make(0)),
              "");
    notices.seen.clear();
    EXPECT_FALSE(lessons.appendLesson(index, 0x001F, textToLines("second")));
    Catalogue cat("predmets.txt",
                  {notices, refresh, state, TextCodec::identity(), kb::systemEnv(), here()});
    EXPECT_EQ(cat.addSubject("s"), -1);
    EXPECT_EQ(notices.texts(), (std::vector<std::string>{storeBusy, busy}));
    EXPECT_EQ(slurp("urok.txt"), records);
    EXPECT_EQ(slurp("urok.spr"), spr);
    EXPECT_EQ(slurp("predmets.txt"), names);
}

// Anyone who may read the files can lock them shared, and such locks held for as long as one
// likes (a student's program) must hold off no save and no catalogue change.
TEST_F(LockingTest, ReadersLocksOnTheDataFilesHoldOffNoWriter) {
    LessonStore lessons(notices, state, TextCodec::identity(), kb::systemEnv(), here());
    auto index = lessons.loadIndex();
    ASSERT_TRUE(lessons.appendLesson(index, 0x001F, textToLines("first")));
    std::vector<std::unique_ptr<kb::HeldLock>> readers;
    for (const char* file : {"predmets.txt", "urok.txt", "urok.spr"}) {
        readers.push_back(std::make_unique<kb::HeldLock>(kb::systemEnv(), here(), file,
                                                         kb::LockKind::Shared, 0, 0));
        ASSERT_TRUE(readers.back()->locked()) << file;
    }
    EXPECT_TRUE(lessons.appendLesson(index, 0x000F, textToLines("saved")));
    Catalogue cat("predmets.txt",
                  {notices, refresh, state, TextCodec::identity(), kb::systemEnv(), here()});
    EXPECT_EQ(cat.addSubject("s"), 0);
    EXPECT_TRUE(notices.seen.empty()) << notices.texts().front();
    // Only those who may write the catalogue may open the writers' lock file.
    EXPECT_EQ(
        std::filesystem::status(kb::kWritersLockFile).permissions() & std::filesystem::perms::all,
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
            ((std::filesystem::status("predmets.txt").permissions() &
              std::filesystem::perms::group_write) != std::filesystem::perms::none
                 ? std::filesystem::perms::group_read | std::filesystem::perms::group_write
                 : std::filesystem::perms::none) |
            ((std::filesystem::status("predmets.txt").permissions() &
              std::filesystem::perms::others_write) != std::filesystem::perms::none
                 ? std::filesystem::perms::others_read | std::filesystem::perms::others_write
                 : std::filesystem::perms::none));
}

TEST_F(LockingTest, CompactionWaitsForTheLastRunOut) {
    LessonStore lessons(notices, state, TextCodec::identity(), kb::systemEnv(), here());
    auto index = lessons.loadIndex();
    ASSERT_TRUE(lessons.appendLesson(index, 0x000F, textToLines("old")));
    ASSERT_TRUE(lessons.appendLesson(index, 0x000F, textToLines("new")));
    const std::string records = slurp("urok.txt");

    auto other = std::make_unique<kb::KnowledgeBaseLock>(kb::systemEnv(), here());
    // another run is in the knowledge base
    ASSERT_TRUE(kb::startRun(*other, kb::systemEnv(), here()));
    kb::KnowledgeBaseLock mine(kb::systemEnv(), here());
    ASSERT_TRUE(mine.holdShared());
    state.lessonsTouched = true;
    const auto putOff = compactTouchedStores(state, kb::systemEnv(), here(), &mine);
    EXPECT_EQ(putOff.lessons, CompactResult::PutOff);
    EXPECT_FALSE(putOff.failed());
    EXPECT_EQ(slurp("urok.txt"), records);
    EXPECT_TRUE(mine.holdShared());  // still held after the refused change

    other.reset();  // the other run leaves: this one is the last out
    EXPECT_EQ(compactTouchedStores(state, kb::systemEnv(), here(), &mine).lessons,
              CompactResult::Done);
    EXPECT_LT(slurp("urok.txt").size(), records.size());
    EXPECT_EQ(lessons.lessonText(0x000F)->at(0), "new");
}

// What a stopped compaction left is finished or removed by the next run that is alone, and
// left alone while another run is there (it may be that run's compaction in progress).
TEST_F(LockingTest, ARunAloneClearsAStoppedCompactionAndOnlyThen) {
    spit("test2.txt", "stale");
    spit("test2.spr", "stale");
    spit("urok.spr.4242-7.tmp", "stale");  // an index save killed before its rename
    spit("urok.spr.notes.tmp", "someone's");
    {
        kb::KnowledgeBaseLock other(kb::systemEnv(), here());
        ASSERT_TRUE(other.holdShared());
        kb::KnowledgeBaseLock run(kb::systemEnv(), here());
        ASSERT_TRUE(kb::startRun(run, kb::systemEnv(), here()));
        EXPECT_TRUE(exists("test2.txt"));
        EXPECT_TRUE(exists("test2.spr"));
        EXPECT_TRUE(exists("urok.spr.4242-7.tmp"));
    }
    kb::KnowledgeBaseLock run(kb::systemEnv(), here());
    ASSERT_TRUE(kb::startRun(run, kb::systemEnv(), here()));
    EXPECT_FALSE(exists("test2.txt"));
    EXPECT_FALSE(exists("test2.spr"));
    EXPECT_FALSE(exists("urok.spr.4242-7.tmp"));
    EXPECT_TRUE(exists("urok.spr.notes.tmp"));
}

}  // namespace
}  // namespace klio
