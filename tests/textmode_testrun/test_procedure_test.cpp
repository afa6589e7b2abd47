#include "textmode/testrun/test_procedure.h"

#include <algorithm>
#include <set>

#include "fixture.h"

namespace klio::textmode::test {
namespace {

// Yields the given numbers in turn.
class SequenceRandom final : public RandomSource {
  public:
    explicit SequenceRandom(std::vector<int> values) : values_(std::move(values)) {}
    int next() override { return values_[i_++ % values_.size()]; }

  private:
    std::vector<int> values_;
    std::size_t i_ = 0;
};

TEST(TestDraw, EveryNumberPicksAnExistingCandidate) {
    EXPECT_EQ(drawIndex(0, 3), 0);
    EXPECT_EQ(drawIndex(10922, 3), 0);
    EXPECT_EQ(drawIndex(10923, 3), 1);
    EXPECT_EQ(drawIndex(32767, 3), 2);
    EXPECT_EQ(drawIndex(32767, 15), 14);
    ClockSeededRandom random;
    for (int i = 0; i < 1000; ++i) {
        const int r = random.next();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, 32767);
    }
}

TEST(TestMark, ScoreIsFlooredAndClamped) {
    EXPECT_EQ(markForScore(-0.5f), 2);
    EXPECT_EQ(markForScore(1.0f), 2);
    EXPECT_EQ(markForScore(3.99f), 3);
    EXPECT_EQ(markForScore(4.0f), 4);
    EXPECT_EQ(markForScore(7.0f), 5);
}

TestSpec normal(std::string name, std::uint16_t time = 60) {
    return {.name = std::move(name), .answer = "Москва", .time = time};
}
TestSpec hardOne(std::string name, std::uint16_t time = 60) {
    TestSpec wanted = normal(std::move(name), time);
    wanted.hard = true;
    return wanted;
}
TestSpec unready(TestSpec wanted) {
    wanted.ready = false;
    return wanted;
}

class TestProcedureTest : public TestRunFixture {
  protected:
    void chooseLesson(const std::vector<TestSpec>& specs) {
        lesson = makeLesson();
        for (const TestSpec& wanted : specs) addTest(lesson, wanted);
        state.currentCode = lesson;
    }
    void chooseStudent() { state.currentStudent = student = makeStudent(); }

    // One answering window: notes the test named in its title, waits, types and checks, closes.
    void answerWindow(std::string_view typed, std::uint64_t waitMs = 0, bool hint = false) {
        h->then([this] {
            const std::string title = h->line(1);
            const std::size_t at = title.find("Тест : ");
            ASSERT_NE(at, std::string::npos) << title;
            drawn.push_back(title.substr(at + std::string("Тест : ").size(), 2));
        });
        if (hint) h->key(alt('H'));
        h->advance(waitMs).type(typed).key(alt('K')).key(alt('A'));
    }
    void expectMarkBox(int mark) {
        h->then([this, mark] {
            EXPECT_NE(h->line(8).find("Внимание!"), std::string::npos) << h->line(8);
            EXPECT_EQ(h->text(tui::TRect(28, 9, 52, 10)),
                      "   Ваша оценка - " + std::to_string(mark) + "      ");
        });
        h->key(alt('K'));
    }
    void run(bool rating, std::vector<int> numbers = {0}) {
        SequenceRandom random(std::move(numbers));
        runTestProcedure(*session, rating, random);
    }

    CatalogueCode lesson = kNoCode;
    StudentCode student = kNoStudent;
    std::vector<std::string> drawn;
};

TEST_F(TestProcedureTest, ExactlyThreeCandidatesAreAllDrawnInTheOrderTheNumbersGive) {
    struct Case {
        std::vector<int> numbers;
        std::vector<std::string> order;
    };
    const Case cases[] = {
        {{0, 0, 0}, {"T1", "T2", "T3"}},
        {{32767, 32767, 32767}, {"T3", "T2", "T1"}},
        {{16384, 0, 32767}, {"T2", "T1", "T3"}},
    };
    for (const Case& c : cases) {
        chooseLesson({normal("T1"), normal("T2"), normal("T3")});
        h->key(tui::kbAltN);
        for (int i = 0; i < 3; ++i) answerWindow("");
        expectMarkBox(2);
        run(false, c.numbers);
        EXPECT_EQ(drawn, c.order);
        EXPECT_EQ(code::test(state.currentCode), code::kNone);
        EXPECT_EQ(h->pending(), 0u);
        TearDown();  // a fresh directory and application for the next case
        SetUp();
        drawn.clear();
    }
}

TEST_F(TestProcedureTest, FourNormalAndTwoHardTests) {
    chooseLesson(
        {normal("N1"), hardOne("H1"), normal("N2"), normal("N3"), hardOne("H2"), normal("N4")});
    h->key(tui::kbAltN);
    for (int i = 0; i < 3; ++i) answerWindow("");
    expectMarkBox(2);
    run(false, {32767, 12000, 30000});
    EXPECT_EQ(drawn, (std::vector<std::string>{"N4", "N2", "N3"}));
    EXPECT_TRUE(notices.seen.empty());

    // Asking for the mark 5 draws from the two hard tests only: too few.
    state.currentCode = lesson;
    drawn.clear();
    h->key(tui::kbAltY);
    answerWindow("");
    run(false);
    EXPECT_TRUE(drawn.empty());
    ASSERT_EQ(notices.seen.size(), 1u);
    EXPECT_EQ(notices.seen[0].tmTitle, "Внимание!");
    EXPECT_EQ(notices.seen[0].tmText, "Отсутствует необходимое количество тестов по этому уроку");
    EXPECT_EQ(code::test(state.currentCode), code::kNone);
}

TEST_F(TestProcedureTest, TestsNotMarkedReadyAreNeverDrawn) {
    chooseLesson({normal("R1"), unready(normal("U1")), normal("R2"), unready(hardOne("U2")),
                  normal("R3"), hardOne("H1"), hardOne("H2"), unready(hardOne("U3"))});
    for (const std::vector<int>& numbers :
         {std::vector<int>{0}, std::vector<int>{32767}, std::vector<int>{20000, 5000}}) {
        drawn.clear();
        state.currentCode = lesson;
        h->key(tui::kbAltN);
        for (int i = 0; i < 3; ++i) answerWindow("");
        expectMarkBox(2);
        run(false, numbers);
        EXPECT_EQ(std::set<std::string>(drawn.begin(), drawn.end()),
                  (std::set<std::string>{"R1", "R2", "R3"}));
    }
    // Two ready hard tests and an unready one are too few.
    state.currentCode = lesson;
    h->key(tui::kbAltY);
    run(false);
    ASSERT_EQ(notices.seen.size(), 1u);
    EXPECT_EQ(notices.seen[0].tmText, "Отсутствует необходимое количество тестов по этому уроку");
}

TEST_F(TestProcedureTest, ScoresBecomeMarksAndRatingStoresThem) {
    struct Case {
        const char* what;
        bool hard;
        std::string typed;
        std::uint64_t waitMs;  // before answering; each test has 10 seconds
        bool hint;
        int mark;
    };
    const Case cases[] = {
        {"three quick correct answers", false, "москва", 0, false, 5},
        {"three slow correct answers", false, "москва", 9 * 990 + 5, false, 4},  // 3 × 1.1 + 1
        {"three slow correct hard answers", true, "москва", 9 * 990 + 5, false, 5},
        {"quick correct answers with hints", false, "москва", 0, true, 5},  // 3 × 1.6667 + 1
        {"no correct answer", false, "Лондон", 0, false, 2},
        {"no correct hard answer", true, "Лондон", 0, false, 2},
        {"no correct answer, hints used", false, "", 0, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        chooseLesson({normal("N1", 10), normal("N2", 10), normal("N3", 10), hardOne("H1", 10),
                      hardOne("H2", 10), hardOne("H3", 10)});
        chooseStudent();
        h->key(c.hard ? tui::kbAltY : tui::kbAltN);
        for (int i = 0; i < 3; ++i) answerWindow(c.typed, c.waitMs, c.hint);
        expectMarkBox(c.mark);
        run(true, {5000, 30000});
        EXPECT_EQ(drawn.size(), 3u);
        for (const std::string& name : drawn) EXPECT_EQ(name[0], c.hard ? 'H' : 'N');
        EXPECT_EQ(journal->markOf(student, lesson, *catalogue), c.mark - 2);
        EXPECT_EQ(h->pending(), 0u);
        TearDown();  // a fresh directory and application for the next case
        SetUp();
        drawn.clear();
    }
}

TEST_F(TestProcedureTest, EachWindowStartsItsOwnCountdown) {
    chooseLesson({normal("T1", 7), normal("T2", 8), normal("T3", 9)});
    h->key(tui::kbAltN);
    for (const int limit : {7, 8, 9}) {
        // At most 17 ticks in: the first displayed second has not passed yet in any window.
        h->advance(900).then([this, limit] {
            EXPECT_EQ(h->text(tui::TRect(20, 21, 22, 22)), std::to_string(limit) + " ");
        });
        // 45 or 46 ticks in: two seconds have passed.
        h->advance(1600).then([this, limit] {
            EXPECT_EQ(h->text(tui::TRect(20, 21, 22, 22)), std::to_string(limit - 2) + " ");
        });
        h->key(alt('K')).key(alt('A'));
    }
    expectMarkBox(2);
    run(false);
    EXPECT_EQ(h->pending(), 0u);
}

TEST_F(TestProcedureTest, SelfTestNeverWritesTheRegister) {
    chooseLesson({normal("T1"), normal("T2"), normal("T3")});
    chooseStudent();
    const std::string before = slurp("jurnal.txt");
    h->key(tui::kbAltN);
    for (int i = 0; i < 3; ++i) answerWindow("Москва");
    expectMarkBox(5);
    run(false);
    EXPECT_EQ(slurp("jurnal.txt"), before);
    EXPECT_EQ(h->pending(), 0u);
}

TEST_F(TestProcedureTest, RatingWritesExactlyOneMarkInTheLessonsTwoBits) {
    chooseLesson({normal("T1"), normal("T2"), normal("T3")});
    chooseStudent();
    // Another lesson's mark in the same word must survive.
    const auto otherLesson = static_cast<CatalogueCode>(lesson + 0x10);
    ASSERT_TRUE(journal->setMark(student, otherLesson, 1));
    const std::string before = slurp("jurnal.txt");
    h->key(tui::kbAltN);
    answerWindow("Москва");
    answerWindow("Москва");
    answerWindow("");
    expectMarkBox(5);  // 2 + 2 + 0 + 1
    run(true);
    const std::string after = slurp("jurnal.txt");
    ASSERT_EQ(after.size(), before.size());
    const std::size_t at = Register::marksOffset(student::group(student), student::slot(student)) +
                           (code::subject(lesson) * 15 + code::topic(lesson)) * 4;
    for (std::size_t i = 0; i < after.size(); ++i) {
        if (i != at) {
            ASSERT_EQ(after[i], before[i]) << "byte " << i;
        }
    }
    EXPECT_EQ(static_cast<unsigned char>(after[at]), 0x3 | (1 << 2));
}

TEST_F(TestProcedureTest, RatingWithoutAStudentAsksNothing) {
    chooseLesson({normal("T1"), normal("T2"), normal("T3")});
    state.currentStudent = student::make(0);  // a group, but nobody in it
    h->key(tui::kbAltN);
    run(true);
    EXPECT_EQ(h->pending(), 1u);  // the question was never put
    ASSERT_EQ(notices.seen.size(), 1u);
    EXPECT_EQ(notices.seen[0].tmTitle, "Внимание!");
    EXPECT_EQ(notices.seen[0].tmText,
              "Выберите группу и себя в группе для тестирования на оценку с занесением в журнал");
}

TEST_F(TestProcedureTest, WithoutALessonOnlyTheQuestionIsAsked) {
    chooseLesson({normal("T1"), normal("T2"), normal("T3")});
    state.currentCode = static_cast<CatalogueCode>(lesson | 0x00F0);
    h->then([this] {
        EXPECT_NE(h->line(8).find("Желаемая оценка"), std::string::npos) << h->line(8);
        EXPECT_EQ(h->text(tui::TRect(28, 9, 52, 11)),
                  "Нажмите Yes для тести-  \nрования на 5,иначе - No ");
    });
    h->key(tui::kbAltY).key(tui::kbAltN);
    run(false);
    EXPECT_EQ(h->pending(), 1u);
    EXPECT_TRUE(notices.seen.empty());
}

TEST_F(TestProcedureTest, RunCutShortWhenTheInputEndsWritesNoMark) {
    chooseLesson({normal("T1"), normal("T2"), normal("T3")});
    chooseStudent();
    const std::string before = slurp("jurnal.txt");
    h->key(tui::kbAltN);
    answerWindow("Москва");
    run(true);  // the script ends while the second window is open
    EXPECT_EQ(drawn.size(), 1u);
    EXPECT_EQ(slurp("jurnal.txt"), before);
}

}  // namespace
}  // namespace klio::textmode::test
