// Which lessons study mode shows for a choice, in which order, and when it refuses.

#include "app/study.h"

#include "fixture.h"

namespace klio::app::test {
namespace {

class StudyPlanTest : public AppTest {
  protected:
    // Gives the lesson a one-line text and saves the index, so that planStudy finds text for this
    // code. A failed ASSERT here ends only this helper, not the test that called it.
    void store(CatalogueCode code) {
        LessonStore lessons = kb->lessonStore();
        TSpravDict index = lessons.loadIndex();
        ASSERT_TRUE(lessons.appendLesson(index, code, textToLines("text")));
        ASSERT_TRUE(lessons.saveIndex(index));
    }
};

// The four lessons are stored out of order and include one in subject 1. Choosing subject 0 gives
// only its three lessons, sorted by topic and then lesson. Choosing topic (0, 0) narrows the list
// to that topic. Choosing a lesson gives just that lesson.
TEST_F(StudyPlanTest, ASubjectShowsEveryLessonWithTextInTopicAndLessonOrder) {
    for (const CatalogueCode c :
         {code::make(0, 1, 2), code::make(0, 0, 1), code::make(0, 0, 0), code::make(1, 0, 0)})
        store(c);
    const StudyPlan subject = planStudy(*kb, code::make(0));
    EXPECT_EQ(subject.refusal, StudyPlan::Refusal::None);
    EXPECT_EQ(subject.lessons, (std::vector<CatalogueCode>{code::make(0, 0, 0), code::make(0, 0, 1),
                                                           code::make(0, 1, 2)}));
    EXPECT_EQ(planStudy(*kb, code::make(0, 0)).lessons,
              (std::vector<CatalogueCode>{code::make(0, 0, 0), code::make(0, 0, 1)}));
    EXPECT_EQ(planStudy(*kb, code::make(0, 1, 2)).lessons,
              std::vector<CatalogueCode>{code::make(0, 1, 2)});
}

// Only lesson (0, 0, 0) has text, so its neighbour (0, 0, 1) is refused as not ready. kNoCode is
// refused as nothing chosen.
TEST_F(StudyPlanTest, WhatCannotBeShownIsRefused) {
    store(code::make(0, 0, 0));
    EXPECT_EQ(planStudy(*kb, code::make(0, 0, 1)).refusal, StudyPlan::Refusal::NotReady);
    EXPECT_EQ(planStudy(*kb, kNoCode).refusal, StudyPlan::Refusal::NothingChosen);
    // A topic with no texts is not refused; the plan is simply empty.
    EXPECT_TRUE(planStudy(*kb, code::make(0, 2)).lessons.empty());  // a topic without texts
    // A damaged record counts as no text.
    writeBytes("urok.txt", std::string("\x00\x00\x05", 3));
    EXPECT_EQ(planStudy(*kb, code::make(0, 0, 0)).refusal, StudyPlan::Refusal::NotReady);
}

// Before the reopen as Desktop, a test code is refused even though its lesson has text. After the
// reopen, the same code is taken as its lesson.
TEST_F(StudyPlanTest, ATestChosenBesideTheLessonNamesNoLessonInTheTextEditionOnly) {
    store(code::make(0, 0, 0));
    EXPECT_EQ(planStudy(*kb, code::make(0, 0, 0, 1)).refusal, StudyPlan::Refusal::NotReady);
    open(Edition::Desktop);
    EXPECT_EQ(planStudy(*kb, code::make(0, 0, 0, 1)).lessons,
              std::vector<CatalogueCode>{code::make(0, 0, 0)});
}

}  // namespace
}  // namespace klio::app::test
