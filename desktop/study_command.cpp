/*
 * Turns the study plan for the current code into viewer windows. A refusal or a missing viewer is
 * reported once; otherwise each lesson's text is written to a file and handed to a viewer.
 */
#include "desktop/study_command.h"

#include "app/refusals.h"
#include "app/study.h"
#include "desktop/desktop_notices.h"

namespace klio::desktop {

void StudyCommand::run() {
    const app::StudyPlan plan = app::planStudy(session_.kb, session_.state.currentCode);
    if (const auto refused = app::refusals::studyRefused(plan.refusal)) {
        session_.messages.show(messageOf(*refused));
        return;
    }
    // An empty plan is not an error and shows nothing.
    if (plan.lessons.empty()) return;
    if (!viewers_.available()) {
        session_.messages.show(messageOf(app::refusals::viewerMissing()));
        return;
    }
    const LessonStore store = session_.kb.lessonStore();
    for (const CatalogueCode lesson : plan.lessons) {
        const auto lines = store.lessonText(lesson);
        if (!lines) continue;  // the store has reported it
        const auto file = files_.write(session_.kb.catalogue().lessonName(lesson), *lines);
        // The first failure is reported, and the remaining lessons are not shown.
        if (!file || !viewers_.show(QString::fromStdString(*file))) {
            session_.messages.show(messageOf(app::refusals::lessonNotShown()));
            return;
        }
    }
}

}  // namespace klio::desktop
