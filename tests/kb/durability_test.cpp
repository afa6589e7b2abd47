// What a failure, a kill or a full disk at any file call of a save leaves behind: every record
// that was readable stays readable, and every failed write is reported.

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <string>

#include "faulty_env.h"
#include "kb/catalogue.h"
#include "kb/compaction.h"
#include "kb/lessonstore.h"
#include "kb/store_files.h"
#include "kb/teststore.h"
#include "kb_fixture.h"
#include "unreadable_file.h"

namespace klio {
namespace {

using testing::FaultyEnv;
using testing::UnreadableFile;

// Writes succeed until `budget` bytes have been written; then the disk is full.
class FullDisk final : public kb::Env {
  public:
    explicit FullDisk(std::size_t budget) : budget_(budget) {}
    bool writeAt(int fd, std::uint64_t off, const void* d, std::size_t n) override {
        if (n > budget_) {
            Env::writeAt(fd, off, d, budget_);
            budget_ = 0;
            errno = ENOSPC;
            return false;
        }
        budget_ -= n;
        return Env::writeAt(fd, off, d, n);
    }

  private:
    std::size_t budget_;
};

class DurabilityTest : public testing::KbTest {
  protected:
    LessonStore lessons{notices, state, TextCodec::identity(), kb::systemEnv(), here()};

    static CatalogueCode lessonCode(int n) { return code::make(n / 15 % 8, n % 15, 0); }
    static std::string textOf(int n, int version = 0) {
        return "lesson " + std::to_string(n) + " v" + std::to_string(version);
    }

    void saveLessons(int count) {
        auto index = lessons.loadIndex();
        for (int n = 0; n < count; ++n)
            ASSERT_TRUE(lessons.appendLesson(index, lessonCode(n), textToLines(textOf(n))));
    }

    // Every lesson as readers see it through the real files.
    std::map<CatalogueCode, std::string> readable(int count) {
        std::map<CatalogueCode, std::string> out;
        for (int n = 0; n < count; ++n)
            if (const auto text = lessons.lessonText(lessonCode(n)))
                out[lessonCode(n)] = text->at(0);
        return out;
    }
    std::map<CatalogueCode, std::string> expected(int count) {
        std::map<CatalogueCode, std::string> out;
        for (int n = 0; n < count; ++n) out[lessonCode(n)] = textOf(n);
        return out;
    }
    static void removeTemporaries() {
        for (const auto& entry : std::filesystem::directory_iterator("."))
            if (entry.path().extension() == ".tmp") std::filesystem::remove(entry.path());
    }
};

// A save, a re-save and a removal, each failed once and killed at every file call in turn.
TEST_F(DurabilityTest, AFailureOrAKillAtAnyFileCallOfASaveLosesNoLesson) {
    constexpr int kLessons = 7;
    saveLessons(kLessons);
    const std::string records = slurp("urok.txt");
    const std::string index = slurp("urok.spr");

    struct Operation {
        const char* name;
        std::function<bool(LessonStore&)> run;
        int changed;  // the lesson whose text the operation changes, or -1
    };
    const Operation operations[] = {
        {"new lesson",
         [](LessonStore& s) {
             auto i = s.loadIndex();
             return s.appendLesson(i, lessonCode(kLessons), textToLines(textOf(kLessons)));
         },
         -1},
        {"saved again",
         [](LessonStore& s) {
             auto i = s.loadIndex();
             return s.appendLesson(i, lessonCode(3), textToLines(textOf(3, 1)));
         },
         3},
        {"removed", [](LessonStore& s) { return s.removeLesson(lessonCode(5)); }, 5},
    };
    for (const auto& op : operations) {
        for (const auto mode : {FaultyEnv::Mode::FailOnce, FaultyEnv::Mode::Kill}) {
            int calls = 0;
            for (int failAt = 1;; ++failAt) {
                SCOPED_TRACE(std::string(op.name) +
                             (mode == FaultyEnv::Mode::Kill ? " killed" : " failed") + " at call " +
                             std::to_string(failAt));
                spit("urok.txt", records);
                spit("urok.spr", index);
                removeTemporaries();
                notices.seen.clear();
                FaultyEnv env(failAt, mode, ENOSPC);
                LessonStore faulty(notices, state, TextCodec::identity(), env, here());
                const bool saved = op.run(faulty);
                if (!env.triggered()) {
                    EXPECT_TRUE(saved);
                    break;
                }
                ++calls;
                // A refused save is reported; a kill may not get to say anything.
                if (!saved && mode == FaultyEnv::Mode::FailOnce) {
                    EXPECT_FALSE(notices.seen.empty());
                }
                auto now = readable(kLessons + 1);
                auto want = expected(kLessons);
                // The changed lesson may show either its old or its new state.
                if (op.changed == 3 && now[lessonCode(3)] == textOf(3, 1))
                    want[lessonCode(3)] = textOf(3, 1);
                if (op.changed == 5 && !now.contains(lessonCode(5))) want.erase(lessonCode(5));
                if (op.changed == -1 && now.contains(lessonCode(kLessons)))
                    want[lessonCode(kLessons)] = textOf(kLessons);
                EXPECT_EQ(now, want);
                // Only what was reported as saved is sure to be there.
                if (saved && op.changed == -1) {
                    EXPECT_TRUE(now.contains(lessonCode(kLessons)));
                }
                if (saved && op.changed == 5) {
                    EXPECT_FALSE(now.contains(lessonCode(5)));
                }
            }
            EXPECT_GE(calls, 8) << op.name;
        }
    }
}

// The disk fills up in the middle of a series of saves: the saves that did not fit are
// reported, every one before them stays, and after space is freed saving and compaction work.
TEST_F(DurabilityTest, AFullDiskLosesNothingAndReportsEveryFailedWrite) {
    constexpr int kLessons = 40;
    saveLessons(kLessons);
    for (std::size_t budget : {0u, 5u, 40u, 300u, 2000u}) {
        SCOPED_TRACE("budget " + std::to_string(budget));
        FullDisk disk(budget);
        LessonStore full(notices, state, TextCodec::identity(), disk, here());
        auto index = full.loadIndex();
        int failed = 0;
        notices.seen.clear();
        for (int n = 0; n < kLessons; ++n)
            if (!full.appendLesson(index, lessonCode(n), textToLines(textOf(n, 1)))) ++failed;
        EXPECT_GT(failed, 0);
        EXPECT_EQ(notices.seen.size(), static_cast<std::size_t>(failed));
        for (const Notice& seen : notices.seen)
            EXPECT_TRUE(seen.tmText.starts_with("Не могу записать файл ")) << seen.tmText;
        // Every lesson reads, in its old or its new version.
        for (int n = 0; n < kLessons; ++n) {
            const auto text = lessons.lessonText(lessonCode(n));
            ASSERT_TRUE(text) << n;
            EXPECT_TRUE(text->at(0) == textOf(n) || text->at(0) == textOf(n, 1)) << n;
        }
        removeTemporaries();
        // Space freed: everything goes back to the first version, then compaction keeps it all.
        auto fresh = lessons.loadIndex();
        for (int n = 0; n < kLessons; ++n)
            ASSERT_TRUE(lessons.appendLesson(fresh, lessonCode(n), textToLines(textOf(n))));
    }
    EXPECT_EQ(compactStore(StoreKind::Lessons, kb::systemEnv(), here()), CompactResult::Done);
    EXPECT_EQ(readable(kLessons), expected(kLessons));
}

// An index that is there but cannot be opened or read, or does not parse, blocks every write
// to its store with a message naming it; only a missing index reads as empty.
TEST_F(DurabilityTest, AnUnreadableIndexBlocksSavesWithAMessage) {
    saveLessons(7);
    const std::string records = slurp("urok.txt");
    const std::string index = slurp("urok.spr");
    const Notice unreadable{"Сообщение", "Не могу прочитать файл urok.spr",
                            "Не могу прочитать файл urok.spr", std::nullopt, WinIcon::Stop};
    struct Case {
        const char* name;
        int error;
        UnreadableFile::FailOn failOn;
    };
    for (const Case c : {Case{"EACCES on open", EACCES, UnreadableFile::FailOn::Open},
                         Case{"EIO on open", EIO, UnreadableFile::FailOn::Open},
                         Case{"EIO on read", EIO, UnreadableFile::FailOn::Read}}) {
        SCOPED_TRACE(c.name);
        UnreadableFile env("urok.spr", c.error, c.failOn);
        LessonStore store(notices, state, TextCodec::identity(), env, here());
        notices.seen.clear();
        auto copy = store.loadIndex();
        EXPECT_TRUE(copy.empty());
        EXPECT_FALSE(store.appendLesson(copy, lessonCode(9), textToLines("new")));
        EXPECT_FALSE(store.saveIndex(copy));
        EXPECT_FALSE(store.removeLesson(lessonCode(1)));
        EXPECT_FALSE(store.writeBackIndex());
        EXPECT_EQ(notices.seen, std::vector<Notice>(5, unreadable));
        EXPECT_EQ(slurp("urok.spr"), index);
        EXPECT_EQ(slurp("urok.txt"), records);
    }
    spit("urok.spr", index.substr(0, 7));  // does not parse
    notices.seen.clear();
    auto copy = lessons.loadIndex();
    EXPECT_FALSE(lessons.appendLesson(copy, lessonCode(9), textToLines("new")));
    EXPECT_EQ(notices.seen, std::vector<Notice>(2, unreadable));
    EXPECT_EQ(slurp("urok.txt"), records);

    std::filesystem::remove("urok.spr");  // missing: a new, empty index
    EXPECT_TRUE(lessons.appendLesson(copy, lessonCode(9), textToLines("new")));
}

}  // namespace
}  // namespace klio
