// The test run in the text edition's windows: the question, one answering window per drawn
// test, the mark box. The sequence (who is refused, when the question is put), the draw, the
// score and the mark are the application layer's and tested there.

#include "textmode/testrun/test_procedure.h"

#include "fixture.h"
#include "tests/support/sequence_random.h"

namespace klio::textmode::test {
namespace {

using klio::testing::SequenceRandom;

TestSpec normal(std::string name, std::uint16_t time = 60) {
    return {.name = std::move(name), .answer = "Москва", .time = time};
}

class TestProcedureTest : public TestRunFixture {
  protected:
    void chooseLesson(const std::vector<TestSpec>& specs) {
        lesson = makeLesson();
        for (const TestSpec& wanted : specs) addTest(lesson, wanted);
        state.currentCode = lesson;
    }
    void chooseStudent() { state.currentStudent = student = makeStudent(); }

    // One answering window: notes the test named in its title, types and checks, closes.
    void answerWindow(std::string_view typed) {
        h->then([this] {
            const std::string title = h->line(1);
            const std::size_t at = title.find("Тест : ");
            ASSERT_NE(at, std::string::npos) << title;
            drawn.push_back(title.substr(at + std::string("Тест : ").size(), 2));
        });
        h->type(typed).key(alt('K')).key(alt('A'));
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

TEST_F(TestProcedureTest, ARatingTestPutsTheDrawnTestsAndShowsAndStoresTheMark) {
    chooseLesson({normal("T1"), normal("T2"), normal("T3")});
    chooseStudent();
    h->key(tui::kbAltN);
    answerWindow("Москва");
    answerWindow("Москва");
    answerWindow("");
    expectMarkBox(5);  // 2 + 2 + 0 + 1
    run(true, {32767, 0});
    EXPECT_EQ(drawn, (std::vector<std::string>{"T3", "T1", "T2"}));
    EXPECT_EQ(journal->markOf(student, lesson, *catalogue), 5 - 2);
    EXPECT_EQ(h->pending(), 0u);
}

TEST_F(TestProcedureTest, TooFewTestsAreReportedAfterTheQuestion) {
    chooseLesson({normal("T1"), normal("T2")});
    h->key(tui::kbAltN);
    run(false);
    EXPECT_TRUE(drawn.empty());
    ASSERT_EQ(notices.seen.size(), 1u);
    EXPECT_EQ(notices.seen[0].tmTitle, "Внимание!");
    EXPECT_EQ(notices.seen[0].tmText, "Отсутствует необходимое количество тестов по этому уроку");
    EXPECT_EQ(h->pending(), 0u);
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
