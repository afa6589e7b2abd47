// The study procedure: one lesson, a topic's lessons or a subject's lessons, one viewer after
// another, in the order the application layer plans.

#include "app/study.h"

#include "app/refusals.h"
#include "textmode/lessons/lesson_view.h"
#include "tui/cp866.h"

namespace klio::textmode {

using namespace tui;

void runStudy(Session& session) {
    TProgram* app = TProgram::application();
    if (!app) return;
    CatalogueCode& current = session.state().currentCode;
    const CatalogueCode chosen = current;
    const app::StudyPlan plan = app::planStudy(session, chosen);
    const auto refused = app::refusals::studyRefused(plan.refusal);
    // A lesson that is not ready is said before any viewer; nothing chosen, after them all.
    if (refused && plan.refusal == app::StudyPlan::Refusal::NotReady)
        session.notices().report(*refused);
    // Each viewer shows the lesson named by currentCode; the choice is restored afterwards.
    for (const CatalogueCode lesson : plan.lessons) {
        current = lesson;
        TLessonView view(TRect(0, 0, 80, 23), cp866("Изучение"), session);
        if (app->desktop()->execView(view) == cmInputClosed) break;
    }
    current = chosen;
    if (refused && plan.refusal == app::StudyPlan::Refusal::NothingChosen)
        session.notices().report(*refused);
}

}  // namespace klio::textmode
