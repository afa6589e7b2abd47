/*
 * Drives the study command over the fixture's catalogue, for a subject, a topic, one lesson and
 * nothing usable chosen. Keys and `then` checks are queued on the headless backend before
 * `runStudy`, so each check runs while a viewer is open and each Esc or Enter closes it. The tests
 * check what each viewer showed, the notices raised, that the chosen code is unchanged afterwards
 * and that no queued input is left. The last test builds `TLessonView` directly, outside any run.
 */
#include "fixture.h"
#include "textmode/lessons/lesson_view.h"

namespace klio::textmode::test {
namespace {

using StudyTest = LessonsTest;

// The lesson pane's title line (screen row 6: desktop row 5) and first text row.
std::string paneTitleRow(const HeadlessBackend& h) {
    return h.line(6);
}

TEST_F(StudyTest, SubjectShowsEveryLessonWithTextInTopicAndLessonOrder) {
    // Stored out of catalogue order, so the expected order below can only come from the catalogue,
    // not from the order of the records in the store.
    storeLesson(0x012F, {"текст 1-2"});
    storeLesson(kLesson01, {"текст 0-1"});
    storeLesson(kLesson00, {"текст 0-0"});
    // Lesson 0-2 has a name but no text: it is skipped without a word.
    std::vector<std::string> shown;
    // One snapshot and one Esc per lesson with text; a snapshot collects every text on screen, so
    // a viewer showing two lessons at once would break the order check.
    for (int i = 0; i < 3; ++i) {
        h->then([&] {
            const std::string all = screen();
            for (const char* text : {"текст 0-0", "текст 0-1", "текст 1-2"})
                if (all.find(text) != std::string::npos) shown.push_back(text);
        });
        h->key(kbEsc);
    }
    state.currentCode = kSubject;
    runStudy(*session);

    EXPECT_EQ(shown, (std::vector<std::string>{"текст 0-0", "текст 0-1", "текст 1-2"}));
    EXPECT_EQ(state.currentCode, kSubject);
    EXPECT_TRUE(notices.seen.empty());
    // Zero pending input proves exactly three viewers were opened and closed.
    EXPECT_EQ(h->pending(), 0u);
}

TEST_F(StudyTest, TopicShowsItsLessonsAndLeavesTheLessonUnchosen) {
    storeLesson(kLesson02, {"два"});
    // Lesson 0 of the other topic; `viewers` staying at 1 shows it is not offered under topic 0.
    storeLesson(0x010F, {"чужая тема"});
    int viewers = 0;
    h->then([&] {
        ++viewers;
        EXPECT_TRUE(onScreen("два"));
    });
    h->key(kbEnter);  // the Ok button is the default one
    state.currentCode = kTopic0;
    runStudy(*session);
    EXPECT_EQ(viewers, 1);
    EXPECT_EQ(state.currentCode, kTopic0);
    EXPECT_TRUE(app->desktop()->children().empty());
}

TEST_F(StudyTest, OneLessonShowsHeaderAndText) {
    storeLesson(kLesson01, {"Первая строка", "", "Третья строка"});
    bool seen = false;
    h->then([&] {
        seen = true;
        // Screen rows 3 and 4 hold the subject and topic header; rows 7 and 9 hold the first and
        // third lesson lines, with the empty second line between them.
        EXPECT_NE(h->line(3).find("Предмет:Физика"), std::string::npos) << h->line(3);
        EXPECT_NE(h->line(4).find("Тема   :Механика"), std::string::npos) << h->line(4);
        EXPECT_NE(paneTitleRow(*h).find("Урок : Второй"), std::string::npos);
        EXPECT_NE(h->line(7).find("Первая строка"), std::string::npos) << h->line(7);
        EXPECT_NE(h->line(9).find("Третья строка"), std::string::npos) << h->line(9);
    });
    h->key(kbEsc);
    state.currentCode = kLesson01;
    runStudy(*session);
    EXPECT_TRUE(seen);
    EXPECT_EQ(state.currentCode, kLesson01);
}

TEST_F(StudyTest, WhatCannotBeShownIsReported) {
    storeLesson(kLesson00, {"есть текст"});
    struct Case {
        CatalogueCode chosen;
        const char* message;
    };
    const Case cases[] = {
        {kLesson02, "Этот урок пока не готов к встрече с Вами"},  // no text
        {kNoCode, "А не выбрали бы Вы хоть что-нибудь, а?"},
    };
    for (const Case& c : cases) {
        notices.seen.clear();
        state.currentCode = c.chosen;
        runStudy(*session);
        // Streaming the code names the failing case.
        ASSERT_EQ(notices.seen.size(), 1u) << c.chosen;
        EXPECT_EQ(notices.seen[0].tmTitle, "Внимание!");
        EXPECT_EQ(notices.seen[0].tmText, c.message);
        EXPECT_EQ(state.currentCode, c.chosen);
    }
}

TEST_F(StudyTest, ViewerLeavesPanesEmptyWhenTheTextDoesNotFit) {
    // 400 lines of 79 characters are more than the lesson pane holds.
    storeLesson(kLesson00, std::vector<std::string>(400, std::string(79, 'x')));
    storeLesson(kLesson01, {"short"});
    state.currentCode = kLesson00;
    TLessonView big(TRect(0, 0, 80, 23), "t", *session);
    EXPECT_TRUE(big.lesson()->text().empty());
    // The header is still filled even though the lesson pane is left empty.
    EXPECT_FALSE(big.header()->text().empty());
    EXPECT_EQ(big.flags, 0);

    state.currentCode = kLesson01;
    TLessonView small(TRect(0, 0, 80, 23), "t", *session);
    EXPECT_EQ(small.lesson()->text(), "short\n");
}

}  // namespace
}  // namespace klio::textmode::test
