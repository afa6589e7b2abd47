// Two knowledge bases open in one process at once, each used from its own thread while the
// process's current directory is a third one: afterwards each base holds exactly its own names,
// lessons and marks, each run's lock is its own (a compaction of one is not put off by the
// other's run), and nothing was written where the process stands.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>

#include "app/knowledge_base.h"
#include "app/run.h"
#include "tests/support/base_dir.h"
#include "tests/support/recorders.h"

namespace klio::app::test {
namespace {

namespace fs = std::filesystem;
using klio::testing::ScopedTempDir;

constexpr int kLessons = 12;

struct OpenBase {
    explicit OpenBase(const fs::path& where)
        : kb(Edition::Text, notices, refresh, state, kb::systemEnv(),
             *kb::Directory::open(where.string())) {}
    klio::testing::RecordingNotices notices;
    klio::testing::RecordingRefresh refresh;
    ProgramState state;
    KnowledgeBase kb;
};

std::string textOf(const std::string& base, int n, int version) {
    return base + " lesson " + std::to_string(n) + " v" + std::to_string(version);
}

// Names, lessons saved twice each, a group with a student and a mark per lesson; every step
// read back at once from the same base.
void work(OpenBase& b, const std::string& name, int mark) {
    Catalogue& catalogue = b.kb.catalogue();
    Register& journal = b.kb.journal();
    ASSERT_EQ(catalogue.addSubject(name), 0);
    ASSERT_EQ(catalogue.addTopic(code::make(0), name + " topic"), 0);
    ASSERT_EQ(journal.addGroup(name + " group"), 0);
    ASSERT_EQ(journal.addStudent(student::make(0), name + " student"), 0);
    LessonStore lessons = b.kb.lessonStore();
    auto index = lessons.loadIndex();
    for (int n = 0; n < kLessons; ++n) {
        const CatalogueCode lesson = code::make(0, 0, n);
        ASSERT_EQ(catalogue.addLesson(code::make(0, 0), name + std::to_string(n)), n);
        for (int version = 0; version < 2; ++version)
            ASSERT_TRUE(lessons.appendLesson(index, lesson, textToLines(textOf(name, n, version))));
        ASSERT_TRUE(journal.setMark(student::make(0, 0), lesson, mark));
        ASSERT_EQ(lessons.lessonText(lesson)->at(0), textOf(name, n, 1));
        ASSERT_EQ(Register::storedBitsInBlock(*journal.marksBlock(student::make(0, 0)), lesson),
                  mark);
    }
    b.state.lessonsTouched = true;
}

void holdsItsOwn(OpenBase& b, const std::string& name, int mark) {
    Catalogue& catalogue = b.kb.catalogue();
    EXPECT_EQ(catalogue.subjectName(code::make(0)), name);
    EXPECT_EQ(catalogue.subjectName(code::make(1)), "");
    EXPECT_EQ(b.kb.journal().groupName(student::make(0)), name + " group");
    const LessonStore lessons = b.kb.lessonStore();
    EXPECT_EQ(lessons.loadIndex().count(), std::size_t{kLessons});
    for (int n = 0; n < kLessons; ++n) {
        const CatalogueCode lesson = code::make(0, 0, n);
        EXPECT_EQ(catalogue.lessonName(lesson), name + std::to_string(n));
        EXPECT_EQ(lessons.lessonText(lesson)->at(0), textOf(name, n, 1));
        EXPECT_EQ(
            Register::storedBitsInBlock(*b.kb.journal().marksBlock(student::make(0, 0)), lesson),
            mark);
    }
    EXPECT_TRUE(b.notices.seen.empty()) << name << ": " << b.notices.seen.front().tmText;
}

TEST(TwoBases, UsedFromTwoThreadsAtOnceEachHoldsExactlyItsOwn) {
    const ScopedTempDir process(ScopedTempDir::Enter);
    const ScopedTempDir first, second;
    OpenBase a(first.path());
    OpenBase b(second.path());
    ASSERT_TRUE(a.kb.startRun());
    ASSERT_TRUE(b.kb.startRun());

    std::thread one([&] { work(a, "A", 1); });
    std::thread two([&] { work(b, "B", 3); });
    one.join();
    two.join();

    holdsItsOwn(a, "A", 1);
    holdsItsOwn(b, "B", 3);
    // Each run holds its own base: compacting one waits for no run of the other.
    EXPECT_EQ(compactTouchedStores(a.kb).lessons, CompactResult::Done);
    EXPECT_EQ(compactTouchedStores(b.kb).lessons, CompactResult::Done);
    holdsItsOwn(a, "A", 1);
    holdsItsOwn(b, "B", 3);
    EXPECT_TRUE(fs::is_empty(process.path())) << "a file was named from the current directory";
}

// A base moved to another directory takes its run's hold with it: the base it left may be
// compacted by another program at once, and its own files are then the new directory's.
TEST(TwoBases, AMovedBaseLeavesTheOldDirectoryFree) {
    const ScopedTempDir process(ScopedTempDir::Enter);
    const ScopedTempDir first, second;
    OpenBase a(first.path());
    ASSERT_TRUE(a.kb.startRun());
    {
        OpenBase other(second.path());  // makes the second base's files
    }
    ASSERT_TRUE(a.kb.moveTo(*kb::Directory::open(second.path().string())));
    ASSERT_EQ(a.kb.catalogue().addSubject("moved"), 0);
    OpenBase left(first.path());
    kb::KnowledgeBaseLock alone(kb::systemEnv(), left.kb.directory());
    EXPECT_TRUE(alone.tryExclusive()) << "the base left behind is still held";
    EXPECT_EQ(OpenBase(second.path()).kb.catalogue().subjectName(code::make(0)), "moved");
    EXPECT_EQ(left.kb.catalogue().subjectName(code::make(0)), "");
}

}  // namespace
}  // namespace klio::app::test
