// One attempt without a screen: the countdown at either edition's tick rate, the hint, the
// verdicts and what each does to the run's score, and the answer check in both code pages.

#include "app/attempt.h"

#include "app/answer_check.h"
#include "common/codepage.h"
#include "fixture.h"

namespace klio::app::test {
namespace {

using Stage = Attempt::Stage;
using Tick = Attempt::Tick;

class AttemptTest : public AppTest, public ::testing::WithParamInterface<Edition> {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        open(GetParam());
    }
    CatalogueCode oneTest(const TestSpec& wanted) { return addTest(*kb, makeLesson(*kb), wanted); }
    // Lets `seconds` displayed seconds pass; the last tick's result.
    Tick wait(Attempt& attempt, int seconds) {
        Tick last = Tick::Nothing;
        for (int i = 0; i < seconds * kb->rules().ticksPerSecond; ++i) last = attempt.tick();
        return last;
    }
};

TEST_P(AttemptTest, ACorrectAnswerAddsOnePlusTheShareOfTimeLeft) {
    for (const bool hint : {false, true}) {
        state.runScore = 0.5f;
        Attempt attempt(*kb, oneTest({.name = hint ? "T2" : "T1", .answer = "Москва", .time = 60}));
        if (hint) {
            EXPECT_TRUE(attempt.takeHint());
        }
        EXPECT_EQ(wait(attempt, 15), Tick::SecondPassed);
        EXPECT_EQ(attempt.secondsLeft(), 45);
        EXPECT_EQ(attempt.check(mem("москва")), Stage::Correct);
        EXPECT_FALSE(attempt.counting());
        EXPECT_NEAR(state.runScore, 0.5 + (hint ? 1.4167 : 1.75), 1e-6);
        // Neither a second check nor a late hint counts once there is a verdict.
        EXPECT_EQ(attempt.check(mem("Лондон")), Stage::Correct);
        EXPECT_FALSE(attempt.takeHint());
        EXPECT_NEAR(state.runScore, 0.5 + (hint ? 1.4167 : 1.75), 1e-6);
    }
}

TEST_P(AttemptTest, TheHintCostsItsConstantOnceAndAWrongAnswerNothing) {
    state.runScore = 1.0f;
    Attempt attempt(*kb, oneTest({.name = "T1", .answer = "Москва"}));
    EXPECT_TRUE(attempt.takeHint());
    EXPECT_FALSE(attempt.takeHint());
    EXPECT_TRUE(attempt.hintTaken());
    EXPECT_EQ(attempt.check(mem("Mосква")), Stage::Wrong);  // a Latin M
    EXPECT_NEAR(state.runScore, 1.0 - 0.3333, 1e-6);
}

TEST_P(AttemptTest, TimeLimitOneTimesOutWithTheFirstDisplayedSecond) {
    state.runScore = 2.0f;
    Attempt attempt(*kb, oneTest({.name = "T1", .answer = "Москва", .time = 1}));
    for (int i = 1; i < kb->rules().ticksPerSecond; ++i) ASSERT_EQ(attempt.tick(), Tick::Nothing);
    EXPECT_EQ(attempt.stage(), Stage::Answering);
    EXPECT_EQ(attempt.tick(), Tick::TimedOut);
    EXPECT_EQ(attempt.stage(), Stage::TimedOut);
    EXPECT_EQ(attempt.secondsLeft(), 0);
    // The countdown has stopped: more ticks change nothing, and a late answer is not taken.
    EXPECT_EQ(wait(attempt, 5), Tick::Nothing);
    EXPECT_EQ(attempt.check(mem("Москва")), Stage::TimedOut);
    EXPECT_FLOAT_EQ(state.runScore, 2.0f);
}

TEST_P(AttemptTest, AStoredLimitOfZeroRunsWithoutLimitAndScoresTheWholeBonus) {
    Attempt attempt(*kb, oneTest({.name = "T1", .answer = "Москва", .time = 0}));
    EXPECT_TRUE(attempt.found());
    EXPECT_FALSE(attempt.limited());
    EXPECT_EQ(wait(attempt, 70), Tick::Nothing);
    EXPECT_EQ(attempt.secondsLeft(), 0);
    EXPECT_EQ(attempt.check(mem("Москва")), Stage::Correct);
    EXPECT_FLOAT_EQ(state.runScore, 2.0f);
}

TEST_P(AttemptTest, ATestThatCannotBeFoundRunsNoCountdownAndIsNeverPassed) {
    makeLesson(*kb);
    state.runScore = 1.0f;
    Attempt attempt(*kb, code::make(0, 0, 0, 5));
    EXPECT_FALSE(attempt.found());
    EXPECT_FALSE(attempt.counting());
    EXPECT_EQ(attempt.record().task.count(), 0u);
    EXPECT_EQ(wait(attempt, 5), Tick::Nothing);
    EXPECT_EQ(attempt.check(""), Stage::Wrong);  // even against the empty reference
    EXPECT_FLOAT_EQ(state.runScore, 1.0f);
}

// The typed answer is judged in the edition's own code page: ё folds only in the desktop's.
TEST_P(AttemptTest, TheAnswerIsJudgedInTheEditionsCodePage) {
    Attempt attempt(*kb, oneTest({.name = "T1", .answer = "Ёж"}));
    EXPECT_EQ(attempt.check(mem("ёж")),
              GetParam() == Edition::Desktop ? Stage::Correct : Stage::Wrong);
}

TEST_P(AttemptTest, AnyOfTheFourKeysFindsTheTest) {
    Attempt attempt(*kb, oneTest({.name = "T1", .task = "задание", .hard = true, .ready = false}));
    EXPECT_TRUE(attempt.found());
    EXPECT_EQ(attempt.record().task.at(0), mem("задание"));
}

INSTANTIATE_TEST_SUITE_P(Editions, AttemptTest, ::testing::Values(Edition::Text, Edition::Desktop),
                         [](const auto& info) {
                             return info.param == Edition::Text ? "Text" : "Desktop";
                         });

// Reference lines and a typed answer (UTF-8), and whether they match in either code page.
struct MatchCase {
    std::vector<std::string> reference;
    std::string typed;
    bool in866;
    bool in1251;
};

TEST(AnswerCheck, TypedAnswersAgainstReferenceLinesInBothCodePages) {
    const MatchCase cases[] = {
        {{"Москва", "река"}, "москва река", true, true},
        {{"Москва"}, "Mосква", false, false},  // a Latin M
        {{""}, "", true, true},
        {{"Москва"}, "", false, false},
        {{"2 + 2"}, "2+2", true, true},
        {{"МОСКВА"}, "москва", true, true},
        {{"Москва"}, "Мо\r\nсква\t", true, true},
        {{"Hello", "World"}, "helloworld", true, true},
        {{"Москва"}, "Москвa", false, false},  // a Latin a at the end
        {{"Ёж"}, "ёж", false, true},           // ё folds only in the desktop edition
        {{"Ежик"}, "ёжик", false, false},      // е and ё stay apart in both
    };
    for (const MatchCase& c : cases) {
        TStringArray in866;
        TStringArray in1251;
        for (const std::string& line : c.reference) {
            in866.add(cp::utf8ToCp866(line));
            in1251.add(cp::utf8ToCp1251(line));
        }
        EXPECT_EQ(answerMatches(in866, cp::utf8ToCp866(c.typed), AnswerCodePage::Oem866), c.in866)
            << c.typed;
        EXPECT_EQ(answerMatches(in1251, cp::utf8ToCp1251(c.typed), AnswerCodePage::Ansi1251),
                  c.in1251)
            << c.typed;
    }
}

TEST(AnswerCheck, FoldingTouchesLettersOnly) {
    // Every byte of each page: folded exactly when it is a small letter.
    for (int b = 0; b < 256; ++b) {
        const std::string one(1, static_cast<char>(b));
        const char32_t u866 = cp::cp866ToUnicode(static_cast<std::uint8_t>(b));
        const bool small866 = (u866 >= U'a' && u866 <= U'z') || (u866 >= U'а' && u866 <= U'я');
        EXPECT_EQ(foldAnswer(one, AnswerCodePage::Oem866) != one, small866) << b;
        // 1251: every small letter whose capital the page holds folds to that capital.
        const char32_t u1251 = cp::cp1251ToUnicode(static_cast<std::uint8_t>(b));
        char32_t capital = 0;
        if ((u1251 >= U'a' && u1251 <= U'z') || (u1251 >= U'а' && u1251 <= U'я'))
            capital = u1251 - 0x20;
        else if (u1251 >= U'ѐ' && u1251 <= U'џ')
            capital = u1251 - 0x50;
        else if (u1251 == U'ґ')
            capital = U'Ґ';
        std::string expected = one;
        for (int c = 0; c < 256 && capital; ++c)
            if (cp::cp1251ToUnicode(static_cast<std::uint8_t>(c)) == capital)
                expected = std::string(1, static_cast<char>(c));
        EXPECT_EQ(foldAnswer(one, AnswerCodePage::Ansi1251), expected) << b;
    }
    EXPECT_EQ(cp::cp1251ToUtf8(foldAnswer(cp::utf8ToCp1251("єдність, їжак, ўсё, ґанок"),
                                          AnswerCodePage::Ansi1251)),
              "ЄДНІСТЬ, ЇЖАК, ЎСЁ, ҐАНОК");
    EXPECT_EQ(cp::cp1251ToUtf8(foldAnswer(cp::utf8ToCp1251("ёлка"), AnswerCodePage::Ansi1251)),
              "ЁЛКА");
    EXPECT_EQ(cp::cp866ToUtf8(foldAnswer(cp::utf8ToCp866("ёлка"), AnswerCodePage::Oem866)), "ёЛКА");
}

}  // namespace
}  // namespace klio::app::test
