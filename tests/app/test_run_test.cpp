// The test run without a screen: candidates, the draw, the score and the mark, and the mark
// written by a rating test.

#include "app/test_run.h"

#include <filesystem>

#include "app/attempt.h"
#include "fixture.h"
#include "tests/support/sequence_random.h"
#include "tests/support/unprivileged.h"

namespace klio::app::test {
namespace {

using klio::testing::SequenceRandom;

// For every n, each number from 0 to 32767 picks an index in [0, n). 0 picks the first candidate
// and 32767 picks the last. ClockSeededRandom stays within that same range, so its numbers can go
// straight into drawIndex.
TEST(Draw, EveryNumberPicksAnExistingCandidate) {
    for (const int n : {1, 2, 3, 15}) {
        for (const int r : {0, 1, 16383, 16384, 32766, 32767}) {
            const int i = drawIndex(r, n);
            EXPECT_GE(i, 0);
            EXPECT_LT(i, n) << r << " of " << n;
        }
        EXPECT_EQ(drawIndex(0, n), 0);
        EXPECT_EQ(drawIndex(32767, n), n - 1);
    }
    ClockSeededRandom random;
    for (int i = 0; i < 1000; ++i) {
        const int r = random.next();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, 32767);
    }
}

TEST(Mark, TheFloorOfTheScoreWithin2To5) {
    struct Case {
        float score;
        int mark;
    };
    for (const Case c : {Case{-0.5f, 2}, Case{1.0f, 2}, Case{2.0f, 2}, Case{3.99f, 3},
                         Case{4.0f, 4}, Case{5.5f, 5}, Case{7.0f, 5}})
        EXPECT_EQ(markForScore(c.score), c.mark) << c.score;
}

// The basic spec has the answer "Москва" and 10 seconds. hardOne and unready change one flag of a
// spec.
TestSpec normal(std::string name) {
    return {.name = std::move(name), .answer = "Москва", .time = 10};
}
TestSpec hardOne(std::string name) {
    TestSpec wanted = normal(std::move(name));
    wanted.hard = true;
    return wanted;
}
TestSpec unready(TestSpec wanted) {
    wanted.ready = false;
    return wanted;
}

class TestRunTest : public AppTest {
  protected:
    // The lesson with the tests, chosen; returns the tests' codes in slot order.
    std::vector<CatalogueCode> chooseLesson(const std::vector<TestSpec>& specs) {
        lesson = makeLesson(*kb);
        std::vector<CatalogueCode> codes;
        for (const TestSpec& wanted : specs) codes.push_back(addTest(*kb, lesson, wanted));
        state.currentCode = lesson;
        return codes;
    }
    // The names of the drawn tests, in the order drawn.
    std::vector<std::string> drawAll(TestRun& run, std::vector<int> numbers) {
        SequenceRandom random(std::move(numbers));
        std::vector<std::string> names;
        // Each draw removes its test from the candidates, so kTestsPerRun draws from three tests
        // take every one of them.
        for (int i = 0; i < TestRun::kTestsPerRun; ++i)
            names.push_back(kb->catalogue().testName(run.draw(random)));
        return names;
    }
    CatalogueCode lesson = kNoCode;
};

struct DrawCase {
    std::vector<int> numbers;
    std::vector<std::string> order;
};

class ThreeCandidatesTest : public TestRunTest, public ::testing::WithParamInterface<DrawCase> {};

TEST_P(ThreeCandidatesTest, AreAllDrawnInTheOrderTheNumbersGive) {
    chooseLesson({normal("T1"), normal("T2"), normal("T3")});
    TestRun run(*kb, false);
    // nullopt means there is no refusal. Preparing also clears the test part of the current code.
    ASSERT_EQ(run.prepare(false), std::nullopt);
    EXPECT_EQ(code::test(state.currentCode), code::kNone);
    EXPECT_EQ(drawAll(run, GetParam().numbers), GetParam().order);
    EXPECT_TRUE(run.candidates().empty());
}

// For {16384, 0, 32767}, 16384 of three picks T2, 0 of {T1, T3} picks T1, and T3 is left.
INSTANTIATE_TEST_SUITE_P(Numbers, ThreeCandidatesTest,
                         ::testing::Values(DrawCase{{0, 0, 0}, {"T1", "T2", "T3"}},
                                           DrawCase{{32767, 32767, 32767}, {"T3", "T2", "T1"}},
                                           DrawCase{{16384, 0, 32767}, {"T2", "T1", "T3"}}));

TEST_F(TestRunTest, TheWishForAFiveDrawsOnlyReadyHardTests) {
    chooseLesson({normal("N1"), hardOne("H1"), normal("N2"), unready(normal("U1")), normal("N3"),
                  hardOne("H2"), normal("N4"), unready(hardOne("U2"))});
    TestRun normalRun(*kb, false);
    ASSERT_EQ(normalRun.prepare(false), std::nullopt);
    // Unready tests U1 and U2 never come up. 32767 first takes the last candidate, N4.
    EXPECT_EQ(drawAll(normalRun, {32767, 12000, 30000}),
              (std::vector<std::string>{"N4", "N2", "N3"}));

    // Two ready hard tests (and an unready one) are too few; the test is unchosen all the same.
    state.currentCode = lesson | 0x0001;
    TestRun hardRun(*kb, false);
    EXPECT_EQ(hardRun.prepare(true), TestRun::Refusal::TooFewTests);
    EXPECT_EQ(state.currentCode, lesson);
    EXPECT_TRUE(notices.seen.empty());
}

TEST_F(TestRunTest, WithoutALessonOrAStudentThereIsNothingToRun) {
    chooseLesson({normal("T1"), normal("T2"), normal("T3")});
    // Unlike TooFewTests, a NoLesson refusal leaves the current code as it was.
    state.currentCode = static_cast<CatalogueCode>(lesson | 0x00F0);
    EXPECT_EQ(TestRun(*kb, false).prepare(false), TestRun::Refusal::NoLesson);
    EXPECT_EQ(state.currentCode, lesson | 0x00F0);

    state.currentStudent = student::make(0);  // a group, but nobody in it
    // A student is required only for a rating run. A self-test passes the check with the same
    // empty group.
    EXPECT_EQ(TestRun(*kb, true).checkStudent(), TestRun::Refusal::NoStudent);
    EXPECT_EQ(TestRun(*kb, false).checkStudent(), std::nullopt);
}

// Three attempts, all answered the same way, and the mark they give.
struct ScoreCase {
    const char* what;
    bool hard;
    const char* typed;
    int secondsTaken;  // of the 10 each test has
    bool hint;
    int mark;
};

class ScoreTest : public TestRunTest, public ::testing::WithParamInterface<ScoreCase> {};

TEST_P(ScoreTest, ScoresBecomeMarksAndARatingTestStoresThem) {
    const ScoreCase& c = GetParam();
    // Three normal and three hard tests, so either wish has enough candidates. Each drawn record's
    // hard flag shows which kind was drawn.
    chooseLesson(
        {normal("N1"), normal("N2"), normal("N3"), hardOne("H1"), hardOne("H2"), hardOne("H3")});
    const StudentCode who = makeStudent(*kb);
    state.currentStudent = who;
    TestRun run(*kb, true);
    ASSERT_EQ(run.checkStudent(), std::nullopt);
    ASSERT_EQ(run.prepare(c.hard), std::nullopt);
    // After these two numbers, the third draw has one candidate left.
    SequenceRandom random({5000, 30000});
    for (int i = 0; i < TestRun::kTestsPerRun; ++i) {
        Attempt attempt(*kb, run.draw(random));
        EXPECT_EQ(attempt.record().hard != 0, c.hard);
        if (c.hint) attempt.takeHint();
        // Each second taken is ticksPerSecond calls to tick, out of the test's 10 seconds.
        for (int t = 0; t < c.secondsTaken * kb->rules().ticksPerSecond; ++t) attempt.tick();
        attempt.check(mem(c.typed));
    }
    // finish returns the mark, and the register keeps it less 2.
    EXPECT_EQ(run.finish(), c.mark);
    EXPECT_EQ(kb->journal().markOf(who, lesson, kb->catalogue()), c.mark - 2);
}

// Each trailing comment adds three times the score of one attempt to a bonus: 1 for normal tests,
// 2 for hard ones. For example, 3 × 1.1 + 1 = 4.3 gives a mark of 4, and 3 × 1.1 + 2 = 5.3 gives
// 5.
INSTANTIATE_TEST_SUITE_P(
    Runs, ScoreTest,
    ::testing::Values(ScoreCase{"QuickCorrect", false, "москва", 0, false, 5},    // 3 × 2 + 1
                      ScoreCase{"SlowCorrect", false, "москва", 9, false, 4},     // 3 × 1.1 + 1
                      ScoreCase{"SlowCorrectHard", true, "москва", 9, false, 5},  // 3 × 1.1 + 2
                      ScoreCase{"QuickCorrectWithHints", false, "москва", 0, true,
                                5},  // 3 × 1.6667 + 1
                      ScoreCase{"HalfTimeCorrectHard", true, "москва", 5, false, 5},  // 3 × 1.5 + 2
                      ScoreCase{"NoneCorrect", false, "Лондон", 0, false, 2},         // 1
                      ScoreCase{"NoneCorrectHard", true, "Лондон", 0, false, 2},      // 2
                      ScoreCase{"NoneCorrectWithHints", false, "", 0, true, 2}),  // 3 × -0.3333 + 1
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(TestRunTest, ASelfTestWritesNoMarkAndARatingTestOnlyTheMarkOfItsLesson) {
    chooseLesson({normal("T1"), normal("T2"), normal("T3")});
    const StudentCode who = makeStudent(*kb);
    state.currentStudent = who;
    // The next lesson of the topic, rated already: its mark shares the register's word.
    const int next = kb->catalogue().addLesson(lesson, mem("Призмы"));
    const auto otherLesson = code::make(code::subject(lesson), code::topic(lesson), next);
    kb->catalogue().addTest(otherLesson, "P1");
    ASSERT_TRUE(kb->journal().setMark(who, otherLesson, 1));
    const std::string before = readBytes("jurnal.txt");

    state.currentCode = lesson;
    TestRun selfTest(*kb, false);
    ASSERT_EQ(selfTest.prepare(false), std::nullopt);
    // With no attempts made, the self-test gives the lowest mark, 2. The register's bytes stay as
    // they were.
    EXPECT_EQ(selfTest.finish(), 2);
    EXPECT_EQ(readBytes("jurnal.txt"), before);

    state.currentCode = lesson;
    TestRun rating(*kb, true);
    ASSERT_EQ(rating.prepare(false), std::nullopt);
    state.runScore = 3.5f;  // as if the attempts had scored it
    // The floor of 3.5 is 4, which is stored as 2. otherLesson's mark of 1 shares the same
    // register word and survives the write.
    EXPECT_EQ(rating.finish(), 4);
    EXPECT_EQ(kb->journal().markOf(who, lesson, kb->catalogue()), 4 - 2);
    EXPECT_EQ(kb->journal().markOf(who, otherLesson, kb->catalogue()), 1);
    EXPECT_FALSE(rating.markLost());
    EXPECT_EQ(rating.markText(4), "   Ваша оценка - 4");
}

// A register the student may not write (a base shared read-only, or a full disk): the mark
// shown must not pass for a recorded one.
TEST_F(TestRunTest, ARatingWhoseMarkTheRegisterRefusesSaysItWasNotRecorded) {
    chooseLesson({normal("T1"), normal("T2"), normal("T3")});
    const StudentCode who = makeStudent(*kb);
    state.currentStudent = who;
    const std::string before = readBytes("jurnal.txt");
    // The directory and the register stay readable by others, but only their owner can write them.
    // asUnprivileged runs the check as another user, so the register can be read but not written.
    std::filesystem::permissions(".", std::filesystem::perms::owner_all |
                                          std::filesystem::perms::others_read |
                                          std::filesystem::perms::others_exec);
    std::filesystem::permissions("jurnal.txt", std::filesystem::perms::owner_read |
                                                   std::filesystem::perms::owner_write |
                                                   std::filesystem::perms::others_read);
    notices.seen.clear();
    EXPECT_TRUE(klio::testing::asUnprivileged([&] {
        TestRun rating(*kb, true);
        // Any refusal makes the lambda return false and fails the test.
        if (rating.prepare(false)) return false;
        state.runScore = 3.5f;
        // finish still returns the mark. markLost reports the failed write, the text gains a
        // second line saying the mark was not recorded, and exactly one notice names the file.
        return rating.finish() == 4 && rating.markLost() &&
               rating.markText(4) == "   Ваша оценка - 4\nОценка НЕ записана в журнал" &&
               notices.texts() ==
                   std::vector<std::string>{"Не могу открыть файл jurnal.txt: нет прав доступа"};
    }));
    // The refused write left the register byte for byte as it was.
    EXPECT_EQ(readBytes("jurnal.txt"), before);
}

}  // namespace
}  // namespace klio::app::test
