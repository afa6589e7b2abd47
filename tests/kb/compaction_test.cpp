/*
 * Tests that compacting a store rewrites its record file to hold only the records its index still
 * points at, and rewrites the index to match. A fixture fills lesson and test stores in the test
 * directory through LessonStore and TestStore. It then calls compactStore or compactStores and
 * compares file bytes and what readers see before and after. Fault tests swap in FaultyEnv so that
 * each file call can fail once or stop every call after it, then run recoverCompaction and a fresh
 * compaction. Readers and writers are expected to leave urok2.txt and urok2.spr, the compaction's
 * temporaries, alone.
 */
#include "kb/compaction.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>

#include "faulty_env.h"
#include "kb/lessonstore.h"
#include "kb/store_files.h"
#include "kb/teststore.h"
#include "kb_fixture.h"
#include "tests/support/unprivileged.h"

namespace klio {
namespace {

using testing::bytes;
using testing::FaultyEnv;

class CompactionTest : public testing::KbTest {
  protected:
    // Both stores share the fixture's notices and state, use the identity codec and the real file
    // calls, and work in here(), the same directory the compaction sees.
    LessonStore lessons{notices, state, TextCodec::identity(), kb::systemEnv(), here()};
    TestStore tests{notices, state, TextCodec::identity(), kb::systemEnv(), here()};

    // Compaction of this directory's store.
    CompactResult compact(StoreKind kind, const CompactionProgress& progress = {},
                          kb::Env& env = kb::systemEnv(),
                          std::vector<std::string>* failures = nullptr) {
        // The env parameter lets fault tests inject a FaultyEnv, and failures, when given,
        // collects one message per failed file.
        return compactStore(kind, env, here(), progress, failures);
    }

    static TypeTest makeTest(CatalogueCode code, std::uint16_t hard, std::uint16_t ready,
                             const std::string& task) {
        // The task text differs between versions so that each saved version is a distinct record
        // in the record file.
        TypeTest t(code, 120, hard, ready);
        t.task = textToLines(task);
        t.answer = textToLines("");
        t.hint = textToLines("hint");
        return t;
    }

    // What every reader sees of the lesson store.
    std::map<std::uint32_t, std::vector<std::string>> lessonContents() {
        std::map<std::uint32_t, std::vector<std::string>> out;
        const auto index = lessons.loadIndex();
        index.forEach([&](const SpravEntry& e) {
            const auto text = lessons.readLesson(e.value.value());
            // An entry whose record cannot be read still shows up as "<not ready>", so a
            // comparison of two maps also catches entries that became unreadable.
            out[e.key.value()] = text ? text->lines() : std::vector<std::string>{"<not ready>"};
        });
        return out;
    }

    // Several lessons saved more than once, one deleted: the store holds dead records.
    void buildLessonStore() {
        auto index = lessons.loadIndex();
        // Three rounds over four codes append 12 records, and each index entry ends on its round-2
        // version. Removing 0x001F then leaves three live lessons and nine dead records.
        for (int round = 0; round < 3; ++round)
            for (CatalogueCode code : {0x000F, 0x001F, 0x012F, 0x7EEF})
                lessons.appendLesson(index, code,
                                     textToLines("lesson " + std::to_string(code) + " v" +
                                                 std::to_string(round) + "\nsecond line"));
        lessons.saveIndex(index);
        lessons.removeLesson(0x001F);
    }
};

// A base the user may only read (nobody, under root, in another user's directory): the
// compaction he said yes to fails and says why, and changes nothing.
TEST_F(CompactionTest, ABaseTheUserMayOnlyReadFailsAndSaysSoInsteadOfWaiting) {
    buildLessonStore();
    const auto before = lessonContents();
    const std::string records = slurp("urok.txt");
    ::chmod(".", 0555);
    std::vector<std::string> failures;
    EXPECT_TRUE(klio::testing::asUnprivileged([&] {
        const CompactResult result = compact(StoreKind::Lessons, {}, kb::systemEnv(), &failures);
        // Exactly one failure is reported, and its message must name the index file.
        return result == CompactResult::Failed && failures.size() == 1 &&
               failures[0].find("urok.spr") != std::string::npos;
    }));
    ::chmod(".", 0755);
    EXPECT_EQ(slurp("urok.txt"), records);
    EXPECT_EQ(lessonContents(), before);
}

TEST_F(CompactionTest, ATestSavedThreeTimesLeavesOneRecordAtOffsetZero) {
    auto index = tests.loadIndex();
    tests.appendTest(index, makeTest(0x1235, 0, 0, "v1"), 0, 0);
    tests.appendTest(index, makeTest(0x1235, 1, 0, "v2"), 0, 0);
    // Only the third save stays indexed, so the compacted record file must be exactly its
    // serialized form.
    tests.appendTest(index, makeTest(0x1235, 1, 1, "v3"), 1, 0);
    tests.saveIndex(index);
    std::string last;
    makeTest(0x1235, 1, 1, "v3").write(last, TextCodec::identity());

    EXPECT_EQ(compact(StoreKind::Tests), CompactResult::Done);
    EXPECT_EQ(slurp("test.txt"), last);
    EXPECT_EQ(slurp("test.spr"), bytes({0x01, 0x00, 0x35, 0x12, 0x00, 0xC0, 0, 0, 0, 0}));
    const auto record = tests.test(0x1235);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->hard, 1);
    EXPECT_EQ(record->ready, 1);
    // A finished compaction leaves neither temporary behind.
    EXPECT_FALSE(exists("test2.txt"));
    EXPECT_FALSE(exists("test2.spr"));
}

TEST_F(CompactionTest, SizesEqualTheSumOfTheIndexedRecordsAndDeadTextIsGone) {
    buildLessonStore();
    const auto before = lessonContents();
    std::vector<CatalogueCode> seen;
    // The progress callback fires once per kept record, in key order, and the removed 0x001F is
    // never reported.
    const auto result = compact(StoreKind::Lessons, [&](StoreKind kind, CatalogueCode c) {
        EXPECT_EQ(kind, StoreKind::Lessons);
        seen.push_back(c);
    });
    ASSERT_EQ(result, CompactResult::Done);
    EXPECT_EQ(seen, (std::vector<CatalogueCode>{0x000F, 0x012F, 0x7EEF}));
    EXPECT_EQ(lessonContents(), before);

    // Each live lesson is serialized on its own and the sizes are summed. A compacted record file
    // of exactly that size has no dead text and no gaps.
    std::size_t sum = 0;
    for (const auto& [key, lines] : before) {
        std::string record;
        TStringArray a;
        for (const auto& l : lines) a.add(l);
        a.write(record, TextCodec::identity());
        sum += record.size();
    }
    const std::string records = slurp("urok.txt");
    EXPECT_EQ(records.size(), sum);
    // The removed lesson's text was "lesson 31 v…", because appendLesson printed the code 0x001F
    // in decimal.
    EXPECT_EQ(records.find("lesson 31"), std::string::npos);  // 0x001F, deleted
    // The index holds three entries; this expects a 2-byte part plus 8 bytes per entry.
    EXPECT_EQ(slurp("urok.spr").size(), 2u + 8u * 3u);
}

TEST_F(CompactionTest, EmptyIndexGivesAnEmptyStoreAndAMissingIndexIsSkipped) {
    // A two-byte index with no entries compacts the record file down to nothing.
    spit("urok.spr", bytes({0, 0}));
    spit("urok.txt", "dead bytes");
    EXPECT_EQ(compact(StoreKind::Lessons), CompactResult::Done);
    EXPECT_EQ(slurp("urok.txt"), "");
    EXPECT_EQ(slurp("urok.spr"), bytes({0, 0}));

    spit("test.txt", "records without an index");
    // Without test.spr the compaction is skipped, and it leaves the records and creates no
    // temporary.
    EXPECT_EQ(compact(StoreKind::Tests), CompactResult::Skipped);
    EXPECT_EQ(slurp("test.txt"), "records without an index");
    EXPECT_FALSE(exists("test2.txt"));

    spit("test.spr", bytes({9, 0, 1}));  // does not parse: left for a person to look at
    EXPECT_EQ(compact(StoreKind::Tests), CompactResult::Skipped);
    EXPECT_EQ(slurp("test.txt"), "records without an index");
}

TEST_F(CompactionTest, UnreadableEntriesAreDroppedAndMissingRecordsKeepTheStore) {
    auto index = lessons.loadIndex();
    lessons.appendLesson(index, 0x000F, textToLines("kept"));
    // An entry whose offset lies beyond the small record file is dropped, which leaves a count of
    // 1.
    index.add(LessonStore::lessonKey(0x001F), IntDWORD(5000));  // points past the end
    lessons.saveIndex(index);
    EXPECT_EQ(compact(StoreKind::Lessons), CompactResult::Done);
    const auto after = lessons.loadIndex();
    EXPECT_EQ(after.count(), 1u);
    EXPECT_EQ(lessons.lessonText(0x000F)->at(0), "kept");

    std::filesystem::remove("urok.txt");
    const std::string spr = slurp("urok.spr");
    // If the index exists but its record file is gone, the compaction fails and leaves the index
    // untouched.
    EXPECT_EQ(compact(StoreKind::Lessons), CompactResult::Failed);
    EXPECT_EQ(slurp("urok.spr"), spr);
}

TEST_F(CompactionTest, AListOfStoresIsCompactedInItsOrderAndOnlyThose) {
    buildLessonStore();
    auto index = tests.loadIndex();
    tests.appendTest(index, makeTest(0x0000, 0, 1, "t"), 0, 0);
    tests.saveIndex(index);
    std::vector<StoreKind> order;
    const auto outcome = compactStores({StoreKind::Tests, StoreKind::Lessons}, kb::systemEnv(),
                                       here(), [&](StoreKind kind, CatalogueCode) {
                                           // A kind is appended only when it differs from the last
                                           // one, so order records the sequence in which the
                                           // stores were compacted.
                                           if (order.empty() || order.back() != kind)
                                               order.push_back(kind);
                                       });
    EXPECT_EQ(order, (std::vector<StoreKind>{StoreKind::Tests, StoreKind::Lessons}));
    EXPECT_EQ(outcome.tests, CompactResult::Done);
    EXPECT_EQ(outcome.lessons, CompactResult::Done);

    const auto lessonsOnly = compactStores({StoreKind::Lessons}, kb::systemEnv(), here());
    // A store not in the list gets an empty result.
    EXPECT_FALSE(lessonsOnly.tests);
    EXPECT_EQ(lessonsOnly.lessons, CompactResult::Done);
}

// Every step is made to fail once (the compaction cleans up) and to crash (nothing after it
// runs). Either way the next use of the store finds the old store or the new one, whole.
TEST_F(CompactionTest, AFailureOrACrashAtAnyStepLeavesAWholeStore) {
    buildLessonStore();
    const std::string oldRecords = slurp("urok.txt");
    const std::string oldIndex = slurp("urok.spr");
    const auto contents = lessonContents();
    ASSERT_EQ(compact(StoreKind::Lessons), CompactResult::Done);
    const std::string newRecords = slurp("urok.txt");
    const std::string newIndex = slurp("urok.spr");
    ASSERT_NE(oldRecords, newRecords);

    for (const bool crash : {false, true}) {
        int steps = 0;
        // failAt grows until the compaction finishes without reaching it, so every file call the
        // compaction makes is interrupted once; steps counts those runs.
        for (int failAt = 1;; ++failAt) {
            SCOPED_TRACE((crash ? "crash at step " : "failure at step ") + std::to_string(failAt));
            // Each run starts from the old store with no temporaries.
            for (const char* f : {"urok2.txt", "urok2.spr"}) std::filesystem::remove(f);
            spit("urok.txt", oldRecords);
            spit("urok.spr", oldIndex);
            FaultyEnv ops(failAt, crash ? FaultyEnv::Mode::Kill : FaultyEnv::Mode::FailOnce);
            std::vector<std::string> failures;
            const auto result = compact(StoreKind::Lessons, {}, ops, &failures);
            if (!ops.triggered()) {
                EXPECT_EQ(result, CompactResult::Done);
                break;
            }
            ++steps;
            // Every failure that made the compaction fail is told.
            EXPECT_EQ(result == CompactResult::Failed, !failures.empty());
            // Readers in the meantime see the whole store, and change nothing.
            EXPECT_EQ(lessonContents(), contents);
            // The next run alone with the knowledge base finishes an interrupted rename.
            EXPECT_TRUE(kb::recoverCompaction(kb::StoreFiles::lessons(), kb::systemEnv(), here()));
            const auto files = std::make_pair(slurp("urok.txt"), slurp("urok.spr"));
            // After recovery the pair of files is entirely old or entirely new, never mixed.
            EXPECT_TRUE(files == std::make_pair(oldRecords, oldIndex) ||
                        files == std::make_pair(newRecords, newIndex));
            EXPECT_FALSE(exists("urok2.spr"));
            // A later compaction completes from whatever was left.
            EXPECT_EQ(compact(StoreKind::Lessons), CompactResult::Done);
            EXPECT_EQ(slurp("urok.txt"), newRecords);
            EXPECT_EQ(slurp("urok.spr"), newIndex);
            EXPECT_FALSE(exists("urok2.txt"));
        }
        // The compaction must make at least 12 file calls that can be interrupted.
        EXPECT_GE(steps, 12);
    }
}

// A compaction in progress (its temporaries there) is another run's work: reading and saving
// in this one never touch its files.
TEST_F(CompactionTest, ReadersAndWritersLeaveACompactionInProgressAlone) {
    buildLessonStore();
    const auto contents = lessonContents();
    // Contents that do not parse stand in for a compaction still writing its temporaries.
    spit("urok2.txt", "being written");
    spit("urok2.spr", "being written");
    EXPECT_EQ(lessonContents(), contents);
    EXPECT_TRUE(lessons.lessonText(0x000F));
    auto index = lessons.loadIndex();
    // With both temporaries present, the store is still read and saved through urok.txt and
    // urok.spr.
    EXPECT_TRUE(lessons.appendLesson(index, 0x000F, textToLines("new")));
    EXPECT_EQ(slurp("urok2.txt"), "being written");
    EXPECT_EQ(slurp("urok2.spr"), "being written");

    // With the new record file in place and its index not yet, saves wait for the recovery.
    std::filesystem::remove("urok2.txt");
    // With only the temporary index left, a save is refused until recovery has run.
    EXPECT_FALSE(lessons.appendLesson(index, 0x000F, textToLines("newer")));
    EXPECT_EQ(slurp("urok2.spr"), "being written");
}

}  // namespace
}  // namespace klio
