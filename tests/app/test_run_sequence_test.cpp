// The test run's sequence and OK's dispatch without a screen: which callbacks an edition is
// asked for in each case and in which order, the same steps taken one call at a time, and
// which runner OK starts; and the end of a run's compaction with its view.

#include "app/test_run_sequence.h"

#include <filesystem>

#include "app/attempt.h"
#include "app/ok_dispatch.h"
#include "app/refusals.h"
#include "app/run.h"
#include "fixture.h"
#include "tests/support/sequence_random.h"

namespace klio::app::test {
namespace {

using klio::testing::SequenceRandom;

// The edition's side, scripted: the wish, and how many attempts are made before the input ends.
class ScriptedAnswers final : public TestRunAnswers {
  public:
    // hard_ is what askHard returns, and nullopt stands for a question never answered.
    // attemptsBeforeEnd is how many answer calls succeed before the input ends.
    ScriptedAnswers(KnowledgeBase& kb, std::optional<bool> hard, int attemptsBeforeEnd)
        : kb_(kb), hard_(hard), attemptsLeft_(attemptsBeforeEnd) {}

    std::optional<bool> askHard() override {
        calls.push_back("ask");
        return hard_;
    }
    // The count is decremented after the check. With attemptsBeforeEnd = 1, the first call answers
    // (1 becomes 0) and the second call sees 0, so it logs "input ended" and returns false.
    bool answer(CatalogueCode test) override {
        if (attemptsLeft_-- == 0) {
            calls.push_back("input ended");
            return false;
        }
        calls.push_back("answer " + kb_.catalogue().testName(test));
        Attempt attempt(kb_, test);
        // No ticks pass before the check, so the attempt counts as answered at once.
        attempt.check(kb_.codec().fromUtf8("Москва"));  // quick and right: 2 each
        return true;
    }
    void refuse(const Notice& refusal) override { calls.push_back("refuse " + refusal.tmText); }
    void showMark(const TestRunSequence& run) override { calls.push_back(run.markText()); }

    // The log of every callback in call order, compared whole against each case's expected list.
    std::vector<std::string> calls;

  private:
    KnowledgeBase& kb_;
    std::optional<bool> hard_;
    int attemptsLeft_;
};

class SequenceTest : public AppTest {
  protected:
    // Makes a lesson with tests named T1..Tn, all with the answer "Москва" and 10 seconds each. It
    // then chooses that lesson and a new student for the run.
    void chooseLesson(int tests) {
        lesson = makeLesson(*kb);
        for (int i = 1; i <= tests; ++i)
            addTest(*kb, lesson, {.name = "T" + std::to_string(i), .answer = "Москва", .time = 10});
        state.currentCode = lesson;
        state.currentStudent = who = makeStudent(*kb);
    }
    CatalogueCode lesson = kNoCode;
    StudentCode who = kNoStudent;
};

TEST_F(SequenceTest, TheEditionIsAskedInTurnAndOnlyWhatTheCaseNeeds) {
    const std::string tooFew = refusals::tooFewTests().tmText;
    const std::string noStudent = refusals::noStudent().tmText;
    struct Case {
        const char* what;
        int tests;
        bool rating;
        bool student;
        bool lessonChosen;
        std::optional<bool> hard;
        int attempts;
        std::vector<std::string> calls;
        int storedMark;  // -1: the register is left as it was
    };
    // For "rating", three quick right answers score 2 each, 6 in all, plus 1. The mark is capped
    // at 5, and the register keeps 5 - 2 = 3. With the numbers {32767, 0}, the first draw takes
    // the last of three (T3), the second takes the first of the two left (T1), and T2 is the only
    // one left. The rating case without a student is refused before anything is asked. A run with
    // no lesson stops after the question with no refusal callback. A nullopt wish also ends the
    // run after "ask".
    const Case cases[] = {
        {"rating",
         3,
         true,
         true,
         true,
         false,
         3,
         {"ask", "answer T3", "answer T1", "answer T2", "   Ваша оценка - 5"},
         5 - 2},
        {"self-test",
         3,
         false,
         true,
         true,
         false,
         3,
         {"ask", "answer T3", "answer T1", "answer T2", "   Ваша оценка - 5"},
         -1},
        {"rating without a student", 3, true, false, true, false, 3, {"refuse " + noStudent}, -1},
        {"no lesson", 3, false, true, false, false, 3, {"ask"}, -1},
        {"too few tests", 2, false, true, true, false, 3, {"ask", "refuse " + tooFew}, -1},
        {"no hard tests", 3, false, true, true, true, 3, {"ask", "refuse " + tooFew}, -1},
        {"question never answered", 3, true, true, true, std::nullopt, 3, {"ask"}, -1},
        {"input ends in the second attempt",
         3,
         true,
         true,
         true,
         false,
         1,
         {"ask", "answer T3", "input ended"},
         -1},
    };
    // Each case deletes the catalogue, register and test files and reopens a text edition, so no
    // case sees tests, marks or touched stores left by an earlier case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove("predmets.txt");
        std::filesystem::remove("jurnal.txt");
        std::filesystem::remove("test.spr");
        std::filesystem::remove("test.txt");
        open(Edition::Text);
        chooseLesson(c.tests);
        // Replaces the chosen student with student::make(0), which a rating run refuses as no
        // student.
        if (!c.student) state.currentStudent = student::make(0);
        // Sets the same bits that TestRunTest uses to make the current code name no lesson.
        if (!c.lessonChosen) state.currentCode = static_cast<CatalogueCode>(lesson | 0x00F0);
        // The register's bytes before the run. Cases that store no mark must leave them unchanged.
        const std::string before = readBytes("jurnal.txt");
        SequenceRandom random({32767, 0});
        TestRunSequence run(*kb, c.rating, random);
        ScriptedAnswers answers(*kb, c.hard, c.attempts);
        runTestSequence(run, answers);
        EXPECT_EQ(answers.calls, c.calls);
        // The run ends in every case, including refusals, a wish never given and input that ended.
        EXPECT_TRUE(run.over());
        if (c.storedMark < 0)
            EXPECT_EQ(readBytes("jurnal.txt"), before);
        else
            EXPECT_EQ(kb->journal().markOf(who, lesson, kb->catalogue()), c.storedMark);
    }
}

// An edition with no blocking interface keeps the sequence between its requests and steps it.
TEST_F(SequenceTest, StepsOneCallAtATime) {
    // Here the test steps the run itself instead of using runTestSequence. Every number is 0, so
    // each draw takes the first remaining candidate, and the tests come as T1, T2, T3.
    chooseLesson(3);
    SequenceRandom random({0});
    TestRunSequence run(*kb, true, random);
    ASSERT_EQ(run.step(), TestRunSequence::Step::AskHard);
    // The call is out of turn, so the step stays AskHard.
    run.answered();  // out of turn: ignored
    ASSERT_EQ(run.step(), TestRunSequence::Step::AskHard);
    run.answerHard(false);
    std::vector<std::string> put;
    while (run.step() == TestRunSequence::Step::Answer) {
        // answeredCount counts the answered() calls made so far, so it matches the number of tests
        // taken before this one.
        EXPECT_EQ(run.answeredCount(), static_cast<int>(put.size()));
        put.push_back(kb->catalogue().testName(run.test()));
        Attempt attempt(*kb, run.test());
        // The lower-case answer is still marked right and scores 2. The other two attempts are not
        // checked, so they score 0.
        if (put.size() == 1) attempt.check(kb->codec().fromUtf8("москва"));  // 2
        run.answered();                                                      // others: 0
    }
    EXPECT_EQ(put, (std::vector<std::string>{"T1", "T2", "T3"}));
    ASSERT_EQ(run.step(), TestRunSequence::Step::Mark);
    // The rating run has already written the mark by this point. The register holds 3 - 2 = 1.
    EXPECT_EQ(run.mark(), 3);  // 2 + 0 + 0 + 1
    EXPECT_FALSE(run.markLost());
    EXPECT_EQ(kb->journal().markOf(who, lesson, kb->catalogue()), 3 - 2);
    run.answerHard(true);  // over: nothing more happens
    EXPECT_EQ(run.step(), TestRunSequence::Step::Mark);
}

// The lock is unlocked only by checking the code against the password setting. Development opens
// the test editor for a test code and the lesson editor for a lesson code. A topic gets the
// nothingToDevelop notice. A locked lock runs nothing and shows no notice. Self-test and rating
// share one runner, which is passed false or true.
TEST_F(SequenceTest, OkRunsTheModesRunnerAndDevelopmentOnlyWhenUnlocked) {
    const PasswordSetting password = PasswordSetting::loadFrom("none-user", "none-system", 0);
    struct Case {
        int mode;
        bool unlocked;
        CatalogueCode chosen;
        std::string ran;  // "" none
        bool refused;
    };
    const Case cases[] = {
        {kModeDevelopment, true, code::make(0, 0, 0, 0), "testEditor", false},
        {kModeDevelopment, true, code::make(0, 0, 0), "lessonEditor", false},
        {kModeDevelopment, true, code::make(0, 0), "", true},
        {kModeDevelopment, false, code::make(0, 0, 0, 0), "", false},
        {kModeStudy, false, code::make(0), "study", false},
        {kModeSelfTest, false, code::make(0, 0, 0), "testRun 0", false},
        {kModeRating, false, code::make(0, 0, 0), "testRun 1", false},
        {kModeExternal, false, kNoCode, "external", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        std::string ran;
        // The runners are given in order: test editor, lesson editor, study, test run with its
        // rating flag, then external. Each one records its name in ran.
        ModeRunners runners{[&] { ran = "testEditor"; }, [&] { ran = "lessonEditor"; },
                            [&] { ran = "study"; },
                            [&](bool rating) { ran = "testRun " + std::to_string(rating); },
                            [&] { ran = "external"; }};
        DevLock lock(password);
        if (c.unlocked) {
            ASSERT_EQ(lock.check("529471"), DevLock::Verdict::Right);
        }
        state.workMode = c.mode;
        state.currentCode = c.chosen;
        notices.seen.clear();
        runOk(*kb, lock, runners);
        EXPECT_EQ(ran, c.ran);
        // A notice is expected only in the refused case, which is development on a topic code.
        EXPECT_EQ(notices.texts(),
                  c.refused ? std::vector<std::string>{refusals::nothingToDevelop().tmText}
                            : std::vector<std::string>{});
        runOk(*kb, lock, ModeRunners{});  // an edition without the mode: nothing runs
    }
}

// Only touched stores are compacted, and the tests come before the lessons. Even so, the view gets
// a turn end for both kinds in every case. An outcome has a value only for a store that was
// compacted. compactionOffered clears both touched flags, so the offer is not made again.
TEST_F(SequenceTest, TheEndCompactsOnlyTouchedStoresTestsFirstAndTheOfferIsMadeOnce) {
    chooseLesson(3);
    struct Case {
        bool tests;
        bool lessons;
        std::vector<std::string> seen;
    };
    const Case cases[] = {
        {false, false, {"end tests", "end lessons"}},
        {true, false, {"start tests", "end tests", "end lessons"}},
        {true, true, {"start tests", "end tests", "start lessons", "end lessons"}},
    };
    for (const Case& c : cases) {
        state.testsTouched = c.tests;
        state.lessonsTouched = c.lessons;
        EXPECT_EQ(storesTouched(*kb), c.tests || c.lessons);
        std::vector<std::string> seen;
        // Maps a store kind to the word used in the expected log lines.
        const auto name = [](StoreKind k) { return k == StoreKind::Tests ? "tests" : "lessons"; };
        CompactionView view;
        view.starting = [&](StoreKind k) { seen.push_back(std::string("start ") + name(k)); };
        view.turnEnded = [&](StoreKind k) { seen.push_back(std::string("end ") + name(k)); };
        const CompactionOutcome outcome = compactTouchedStores(*kb, view);
        EXPECT_EQ(seen, c.seen);
        EXPECT_EQ(outcome.tests.has_value(), c.tests);
        EXPECT_EQ(outcome.lessons.has_value(), c.lessons);
        EXPECT_FALSE(outcome.failed());
        compactionOffered(*kb);
        EXPECT_FALSE(storesTouched(*kb));
    }
}

}  // namespace
}  // namespace klio::app::test
