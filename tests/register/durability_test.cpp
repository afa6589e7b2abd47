// Catalogue and register changes failed once, killed, and run on a full disk at every file call
// they make: the files keep their sizes, no byte but those of the change moves, a change that
// did not reach the disk whole was told, and the index a lesson's delete rewrites is the old one
// or the new one.

#include <cerrno>
#include <filesystem>
#include <functional>

#include "kb/file_names.h"
#include "kb/lessonstore.h"
#include "kb/spravdict.h"
#include "register_fixture.h"
#include "tests/kb/faulty_env.h"

namespace klio {
namespace {

using testing::FaultyEnv;

// Writes fail at once (nothing reaches the file): the disk is full.
class FullDisk final : public kb::Env {
  public:
    bool writeAt(int, std::uint64_t, const void*, std::size_t n) override {
        if (n == 0) return true;
        errno = ENOSPC;
        return false;
    }
};

struct Files {
    std::string catalogue, journal, lessonIndex;
    bool operator==(const Files&) const = default;
};

// Every byte of `now` is the byte of `before` or of `after` at its place.
bool eachByteOldOrNew(const std::string& now, const std::string& before, const std::string& after) {
    if (now.size() != before.size() || before.size() != after.size()) return false;
    for (std::size_t i = 0; i < now.size(); ++i)
        if (now[i] != before[i] && now[i] != after[i]) return false;
    return true;
}

class ChangeDurability : public testing::RegisterTest {
  protected:
    // Catalogue and register as the editions build them, every file call through `env`.
    struct Over {
        Over(kb::Env& env, ChangeDurability& t)
            : context{t.notices_, t.refresh_, t.state_, TextCodec::identity(), env, t.here()},
              journal(kb::kRegisterFile, context),
              catalogue(kb::kCatalogueFile, context) {
            catalogue.setLessonMarks(&journal);
        }
        KbContext context;
        Register journal;
        Catalogue catalogue;
    };

    struct Change {
        const char* name;
        std::function<void(Over&)> run;
    };

    static constexpr CatalogueCode kTopic = 0x00FF;

    void SetUp() override {
        RegisterTest::SetUp();
        Over base(kb::systemEnv(), *this);
        ASSERT_EQ(base.catalogue.addSubject("S0"), 0);
        ASSERT_EQ(base.catalogue.addTopic(code::make(0), "T0"), 0);
        for (const char* lesson : {"L0", "L1", "L2"}) base.catalogue.addLesson(kTopic, lesson);
        ASSERT_EQ(base.journal.addGroup("G"), 0);
        ASSERT_EQ(base.journal.addStudent(student::make(0), "A"), 0);
        for (int l = 0; l < 2; ++l)
            ASSERT_TRUE(base.journal.setMark(kStudent, code::make(0, 0, l), 2));
        LessonStore lessons(base.context);
        auto index = lessons.loadIndex();
        for (int l = 0; l < 3; ++l)
            ASSERT_TRUE(lessons.appendLesson(index, code::make(0, 0, l), textToLines("text")));
        before = files();
        ASSERT_TRUE(notices_.seen.empty());
    }

    Files files() const {
        return {testing::readBytes(kb::kCatalogueFile), testing::readBytes(kb::kRegisterFile),
                testing::readBytes(kb::kLessonIndexFile)};
    }
    void restore() {
        testing::writeBytes(kb::kCatalogueFile, before.catalogue);
        testing::writeBytes(kb::kRegisterFile, before.journal);
        testing::writeBytes(kb::kLessonIndexFile, before.lessonIndex);
        for (const auto& entry : std::filesystem::directory_iterator("."))
            if (entry.path().extension() == ".tmp") std::filesystem::remove(entry.path());
        notices_.seen.clear();
    }
    // The files after the change made with nothing failing.
    Files changed(const Change& change) {
        restore();
        {
            Over clean(kb::systemEnv(), *this);
            change.run(clean);
        }
        EXPECT_TRUE(notices_.seen.empty()) << change.name;
        Files after = files();
        EXPECT_NE(after, before) << change.name;
        return after;
    }

    static inline const StudentCode kStudent = student::make(0, 0);
    Files before;

    const std::vector<Change> changes{
        {"a subject added", [](Over& o) { o.catalogue.addSubject("Новый предмет"); }},
        {"a lesson added", [](Over& o) { o.catalogue.addLesson(kTopic, "L3"); }},
        {"a topic renamed", [](Over& o) { o.catalogue.setName(Level::Topic, kTopic, "Тема"); }},
        {"a lesson deleted",
         [](Over& o) { o.catalogue.remove(Level::Lesson, code::make(0, 0, 1)); }},
        {"a mark set", [](Over& o) { o.journal.setMark(kStudent, code::make(0, 0, 2), 3); }},
    };
};

TEST_F(ChangeDurability, AFailureOrAKillAtAnyFileCallLeavesEachByteOldOrNew) {
    for (const Change& change : changes) {
        const Files after = changed(change);
        for (const auto mode : {FaultyEnv::Mode::FailOnce, FaultyEnv::Mode::Kill}) {
            int calls = 0;
            for (int failAt = 1;; ++failAt) {
                SCOPED_TRACE(std::string(change.name) +
                             (mode == FaultyEnv::Mode::Kill ? " killed" : " failed") + " at call " +
                             std::to_string(failAt));
                restore();
                FaultyEnv env(failAt, mode, ENOSPC);
                {
                    Over faulty(env, *this);
                    change.run(faulty);
                }
                if (!env.triggered()) {
                    EXPECT_EQ(files(), after);
                    break;
                }
                ++calls;
                const Files now = files();
                EXPECT_TRUE(eachByteOldOrNew(now.catalogue, before.catalogue, after.catalogue));
                EXPECT_TRUE(eachByteOldOrNew(now.journal, before.journal, after.journal));
                // Past its entries an index may keep an old tail, which readers never read.
                const std::string entries = TSpravDict::fromBytes(now.lessonIndex).bytes();
                EXPECT_TRUE(entries == TSpravDict::fromBytes(before.lessonIndex).bytes() ||
                            entries == TSpravDict::fromBytes(after.lessonIndex).bytes());
                // A killed program may tell nothing; one that lives on tells what it left undone.
                if (mode == FaultyEnv::Mode::FailOnce &&
                    (now.catalogue != after.catalogue || now.journal != after.journal)) {
                    EXPECT_FALSE(notices_.seen.empty());
                }
            }
            EXPECT_GE(calls, 3) << change.name;
        }
    }
}

TEST_F(ChangeDurability, AFullDiskRefusesTheChangeSaysSoAndMovesNothing) {
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        changed(change);
        restore();
        FullDisk disk;
        {
            Over full(disk, *this);
            change.run(full);
        }
        EXPECT_EQ(files(), before);
        ASSERT_FALSE(notices_.seen.empty());
        // The catalogue names the cause; the register's mark message is its own fixed text.
        const std::string& told = notices_.seen.front().winText;
        if (std::string(change.name) != "a mark set") {
            EXPECT_NE(told.find("диск заполнен"), std::string::npos) << told;
        } else {
            EXPECT_NE(told.find(kb::kRegisterFile), std::string::npos) << told;
        }
    }
}

}  // namespace
}  // namespace klio
