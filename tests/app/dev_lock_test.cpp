// The lock of Development mode and the refusals of the rules, without a window: what a typed
// password does in each state, and which refusals each edition shows or passes over.

#include "app/dev_lock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "app/refusals.h"
#include "tests/support/tempdir.h"

namespace klio::app::test {
namespace {

using State = DevLock::State;
using Verdict = DevLock::Verdict;

// The built-in password ("529471"): neither setting exists.
PasswordSetting builtIn(const std::filesystem::path& dir) {
    return PasswordSetting::loadFrom(dir / "none-user", dir / "none-system", ::getuid());
}

TEST(DevLock, SixCharactersDecideAndFewerOrMoreChangeNothing) {
    klio::testing::ScopedTempDir dir;
    const PasswordSetting password = builtIn(dir.path());
    struct Step {
        const char* typed;
        Verdict verdict;
        State after;
    };
    const std::vector<Step> steps = {
        {"52947", Verdict::Incomplete, State::PasswordAsked},
        {"5294710", Verdict::Incomplete, State::PasswordAsked},
        {"529472", Verdict::Wrong, State::Locked},
        {"529471", Verdict::Right, State::Unlocked},
        {"пароль", Verdict::Wrong, State::Locked},  // six characters, twelve bytes
    };
    DevLock lock(password);
    EXPECT_EQ(lock.state(), State::Locked);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.typed);
        ASSERT_TRUE(lock.ask());
        EXPECT_EQ(lock.check(step.typed), step.verdict);
        EXPECT_EQ(lock.state(), step.after);
    }
    lock.check("529471");
    ASSERT_TRUE(lock.unlocked());
    lock.lock();
    EXPECT_EQ(lock.state(), State::Locked);
}

TEST(DevLock, AnUnusableSettingRefusesToAskAndNeverUnlocks) {
    klio::testing::ScopedTempDir dir;
    const auto system = dir.path() / "system";
    klio::testing::writeBytes(system.string(), "not a hash\n");
    ::chmod(system.c_str(), 0640);
    const PasswordSetting password =
        PasswordSetting::loadFrom(dir.path() / "none-user", system, ::getuid());
    ASSERT_TRUE(password.locked());

    DevLock lock(password);
    EXPECT_FALSE(lock.ask());
    EXPECT_EQ(lock.state(), State::Locked);
    const auto refusal = lock.refusal();
    ASSERT_TRUE(refusal.has_value());
    EXPECT_EQ(refusal->tmText, password.lockReason());
    EXPECT_EQ(refusal->winText, password.lockReason());
    EXPECT_EQ(lock.check("529471"), Verdict::Wrong);
    EXPECT_FALSE(lock.unlocked());
    EXPECT_FALSE(DevLock(builtIn(dir.path())).refusal().has_value());
}

TEST(Refusals, EachRenameCheckHasItsWordsAndOkNone) {
    for (int l = 0; l < kLevelCount; ++l) {
        const auto level = static_cast<Level>(l);
        SCOPED_TRACE(l);
        EXPECT_FALSE(refusals::renameRefused(RenameCheck::Ok, level).has_value());
        for (const RenameCheck check :
             {RenameCheck::Empty, RenameCheck::TooLong, RenameCheck::Taken}) {
            const auto n = refusals::renameRefused(check, level);
            ASSERT_TRUE(n.has_value());
            EXPECT_FALSE(n->tmText.empty());
            EXPECT_FALSE(n->winText.empty());
        }
        // The text edition's lesson and test lines refuse an empty name in the plain box.
        EXPECT_EQ(refusals::renameRefused(RenameCheck::Empty, level)->tmPlainBox,
                  level == Level::Lesson || level == Level::Test);
        // Its list always has a row focused: only the desktop edition names a missing row.
        const auto noRow = refusals::renameRefused(RenameCheck::NoRow, level);
        EXPECT_TRUE(noRow->tmText.empty());
        EXPECT_FALSE(noRow->winText.empty());
        // A level below the head of its chain names its parent in both editions.
        EXPECT_EQ(refusals::parentFirst(level).tmText.empty(), headsChain(level));
        EXPECT_EQ(refusals::parentFirst(level).winText.empty(), headsChain(level));
    }
}

TEST(Refusals, TheTestRunSaysWhyInEachEditionsWords) {
    const std::string noStudentText =
        "Выберите группу и себя в группе для тестирования на оценку с занесением в журнал";
    const std::string tooFewText = "Отсутствует необходимое количество тестов по этому уроку";
    EXPECT_EQ(refusals::noStudent(),
              (Notice{"Внимание!", noStudentText, noStudentText, "", WinIcon::Stop}));
    EXPECT_EQ(refusals::tooFewTests(),
              (Notice{"Внимание!", tooFewText, tooFewText, "Дефицит", WinIcon::Exclamation}));
}

TEST(Refusals, StudyAndExportAreRefusedOnlyWhenTheirRuleSaysSo) {
    EXPECT_FALSE(refusals::studyRefused(StudyPlan::Refusal::None).has_value());
    for (const auto refusal : {StudyPlan::Refusal::NotReady, StudyPlan::Refusal::NothingChosen}) {
        const auto n = refusals::studyRefused(refusal);
        ASSERT_TRUE(n.has_value());
        EXPECT_FALSE(n->tmText.empty());
        EXPECT_FALSE(n->winText.empty());
    }
    // Only the desktop edition exports, and only with a subject chosen.
    EXPECT_EQ(refusals::exportRefused(kNoCode),
              (Notice{"", "", "Не указана предметная область", std::nullopt, WinIcon::Stop}));
    EXPECT_FALSE(refusals::exportRefused(code::make(0)).has_value());
    EXPECT_FALSE(refusals::exportRefused(code::make(7, 14, 14, 0)).has_value());
}

}  // namespace
}  // namespace klio::app::test
