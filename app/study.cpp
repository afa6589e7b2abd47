#include "app/study.h"

namespace klio::app {

StudyPlan planStudy(KnowledgeBase& kb, CatalogueCode chosen) {
    const LessonStore store = kb.lessonStore();
    // The text edition looks the lesson up under the whole code, so a test chosen beside it
    // names no lesson; the desktop edition uses the lesson's key whatever the test.
    const bool wholeCode = kb.edition() == Edition::Text;
    auto ready = [&](CatalogueCode c) {
        if (wholeCode && code::test(c) != code::kNone) return false;
        // Read as stored now, under the store's lock.
        return store.lessonText(c).has_value();
    };

    StudyPlan plan;
    auto addTopic = [&](int subject, int topic) {
        for (int l = 0; l < kSlots; ++l) {
            const CatalogueCode c = code::make(subject, topic, l);
            if (ready(c)) plan.lessons.push_back(c);
        }
    };
    if (code::lesson(chosen) != code::kNone) {
        if (ready(chosen))
            plan.lessons.push_back(
                code::make(code::subject(chosen), code::topic(chosen), code::lesson(chosen)));
        else
            plan.refusal = StudyPlan::Refusal::NotReady;
    } else if (code::topic(chosen) != code::kNone) {
        addTopic(code::subject(chosen), code::topic(chosen));
    } else if (code::subject(chosen) != code::kNone) {
        for (int t = 0; t < kSlots; ++t) addTopic(code::subject(chosen), t);
    }
    if (chosen == kNoCode) plan.refusal = StudyPlan::Refusal::NothingChosen;
    return plan;
}

}  // namespace klio::app
