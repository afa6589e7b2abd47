// Several programs on one knowledge base: saves of one store, catalogue adds and compaction
// exclude each other through open-file-description locks. Each thread here opens the files
// itself, and such locks exclude two opens in one process just as two processes.

#include <gtest/gtest.h>

#include <atomic>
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

// Anyone who may read "predmets.txt" can hold the knowledge base's byte, shared, for as long as
// they like: other runs do, and so could a student's own program. Compaction waits for none of
// them; it takes turns with the store's writers only, and a writer in the middle of a save puts
// it off after the usual wait, the store left as it was.
TEST_F(LockingTest, CompactionWaitsForWritersOnlyNotForReaders) {
    LessonStore lessons(notices, state, TextCodec::identity(), kb::systemEnv(), here());
    auto index = lessons.loadIndex();
    ASSERT_TRUE(lessons.appendLesson(index, 0x000F, textToLines("old")));
    ASSERT_TRUE(lessons.appendLesson(index, 0x000F, textToLines("new")));
    const std::string records = slurp("urok.txt");

    kb::KnowledgeBaseLock otherRun(kb::systemEnv(), here());
    ASSERT_TRUE(kb::startRun(otherRun, kb::systemEnv(), here()));
    kb::HeldLock student(kb::systemEnv(), here(), "predmets.txt", kb::LockKind::Shared, 0, 0);
    ASSERT_TRUE(student.locked());
    kb::KnowledgeBaseLock mine(kb::systemEnv(), here());
    ASSERT_TRUE(mine.holdShared());

    {
        const auto writer = kb::writersLock(kb::systemEnv(), here(), "predmets.txt",
                                            kb::StoreFiles::lessons().lockByte, 1);
        ASSERT_TRUE(writer.locked());
        const auto putOff = compactStores({StoreKind::Lessons}, kb::systemEnv(), here());
        EXPECT_EQ(putOff.lessons, CompactResult::PutOff);
        EXPECT_FALSE(putOff.failed());
        EXPECT_EQ(slurp("urok.txt"), records);
    }
    EXPECT_EQ(compactStores({StoreKind::Lessons}, kb::systemEnv(), here()).lessons,
              CompactResult::Done);
    EXPECT_LT(slurp("urok.txt").size(), records.size());
    EXPECT_EQ(lessons.lessonText(0x000F)->at(0), "new");
    EXPECT_TRUE(mine.holdShared());
}

// What a stopped compaction left is finished or removed at the start of the next run, under
// the store's writers' lock (a compaction in progress holds it), whoever else is there; what a
// killed index save left only by a run that is alone.
TEST_F(LockingTest, AStoppedCompactionIsClearedAtTheNextStartAndLeftTemporariesWhenAlone) {
    spit("test2.txt", "stale");
    spit("test2.spr", "stale");
    spit("urok.spr.4242-7.tmp", "stale");  // an index save killed before its rename
    spit("urok.spr.notes.tmp", "someone's");
    {
        kb::KnowledgeBaseLock other(kb::systemEnv(), here());
        ASSERT_TRUE(other.holdShared());
        kb::KnowledgeBaseLock run(kb::systemEnv(), here());
        ASSERT_TRUE(kb::startRun(run, kb::systemEnv(), here()));
        EXPECT_FALSE(exists("test2.txt"));
        EXPECT_FALSE(exists("test2.spr"));
        EXPECT_TRUE(exists("urok.spr.4242-7.tmp"));
    }
    {
        // A compaction in progress: its temporaries stay.
        spit("test2.txt", "being written");
        const auto compaction = kb::writersLock(kb::systemEnv(), here(), "predmets.txt",
                                                kb::StoreFiles::tests().lockByte, 1);
        ASSERT_TRUE(compaction.locked());
        kb::KnowledgeBaseLock run(kb::systemEnv(), here());
        ASSERT_TRUE(kb::startRun(run, kb::systemEnv(), here()));
        EXPECT_TRUE(exists("test2.txt"));
    }
    kb::KnowledgeBaseLock run(kb::systemEnv(), here());
    ASSERT_TRUE(kb::startRun(run, kb::systemEnv(), here()));
    EXPECT_FALSE(exists("test2.txt"));
    EXPECT_FALSE(exists("urok.spr.4242-7.tmp"));
    EXPECT_TRUE(exists("urok.spr.notes.tmp"));
}

// Compactions one after another (each after a few new versions, so that every record moves)
// while another thread reads every lesson through its own store, as a student's run does: the
// reader never gets another lesson's text, never a damaged one, and never none.
TEST_F(LockingTest, ReadersDuringCompactionsNeverSeeAWrongRecord) {
    constexpr int kLessons = 20, kRounds = 150;
    auto lessonCode = [](int l) { return code::make(0, l % 15, l / 15); };
    auto textOf = [](int l, int version) {
        return "lesson " + std::to_string(l) + " version " + std::to_string(version);
    };
    {
        LessonStore store(notices, state, TextCodec::identity(), kb::systemEnv(), here());
        auto index = store.loadIndex();
        for (int l = 0; l < kLessons; ++l)
            ASSERT_TRUE(store.appendLesson(index, lessonCode(l), textToLines(textOf(l, 0))));
    }
    std::atomic<bool> done{false};
    std::atomic<int> compacted{0};
    std::thread compactor([&] {
        testing::RecordingNotices quiet;
        ProgramState own;
        LessonStore store(quiet, own, TextCodec::identity(), kb::systemEnv(), here());
        for (int round = 1; round <= kRounds; ++round) {
            auto index = store.loadIndex();
            for (int l = round % 3; l < kLessons; l += 3)
                store.appendLesson(index, lessonCode(l), textToLines(textOf(l, round)));
            if (compactStore(StoreKind::Lessons, kb::systemEnv(), here()) == CompactResult::Done)
                ++compacted;
        }
        done = true;
    });
    testing::RecordingNotices quiet;
    ProgramState own;
    LessonStore reader(quiet, own, TextCodec::identity(), kb::systemEnv(), here());
    int reads = 0;
    std::vector<std::string> wrong;
    while (!done) {
        for (int l = 0; l < kLessons; ++l, ++reads) {
            const auto text = reader.lessonText(lessonCode(l));
            const std::string prefix = "lesson " + std::to_string(l) + " version ";
            if (!text || text->count() != 1 || !text->at(0).starts_with(prefix))
                wrong.push_back(text ? (text->count() ? text->at(0) : "(no line)") : "(none)");
        }
    }
    compactor.join();
    EXPECT_EQ(compacted, kRounds);
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " of " << reads << " reads, e.g. "
                               << wrong.front();
    EXPECT_TRUE(quiet.seen.empty());
}

// An editor's version is an offset into the record file it read. A compaction moves every
// record: the offset it held may come to name another author's newer version, which a save
// must not take for "unchanged".
TEST_F(LockingTest, AnEditorsSaveAfterACompactionIsNeverTakenForUnchanged) {
    const CatalogueCode lesson = 0x000F;
    LessonStore author(notices, state, TextCodec::identity(), kb::systemEnv(), here());
    auto index = author.loadIndex();
    ASSERT_TRUE(author.appendLesson(index, lesson, textToLines("first")));  // at offset 0
    const auto read = author.lessonForEditing(lesson);
    ASSERT_EQ(read.version.offset, std::optional<std::uint32_t>(0));

    LessonStore other(notices, state, TextCodec::identity(), kb::systemEnv(), here());
    auto otherIndex = other.loadIndex();
    ASSERT_TRUE(other.appendLesson(otherIndex, lesson, textToLines("the other's")));
    ASSERT_EQ(compactStore(StoreKind::Lessons, kb::systemEnv(), here()), CompactResult::Done);
    ASSERT_EQ(LessonStore::lessonVersion(other.loadIndex(), lesson).offset,
              std::optional<std::uint32_t>(0))
        << "the other's version moved to the offset the author read";

    LessonStore::Save save{lesson, textToLines("the author's"), read.version};
    EXPECT_EQ(author.appendLessonsIfUnchanged(index, {save}), LessonStore::Commit::Changed);
    EXPECT_EQ(other.lessonText(lesson)->at(0), "the other's");
    // Asked, the author may overwrite; the next save checks against the version saved.
    save.expected.reset();
    std::vector<kb::Version> saved;
    ASSERT_EQ(author.appendLessonsIfUnchanged(index, {save}, &saved), LessonStore::Commit::Stored);
    save.expected = saved.front();
    save.lines = textToLines("again");
    EXPECT_EQ(author.appendLessonsIfUnchanged(index, {save}), LessonStore::Commit::Stored);
}

}  // namespace
}  // namespace klio
