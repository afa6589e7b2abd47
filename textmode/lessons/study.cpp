// The study procedure: one lesson, a topic's lessons or a subject's lessons, one viewer after
// another, in the order the application layer plans.

#include "app/study.h"

#include "textmode/lessons/lesson_view.h"
#include "textmode/lessons/texts.h"

namespace klio::textmode {

using namespace tui;
using lessons::attention;

void runStudy(Session& session) {
    TProgram* app = TProgram::application();
    if (!app) return;
    CatalogueCode& current = session.state().currentCode;
    const CatalogueCode chosen = current;
    const app::StudyPlan plan = app::planStudy(session, chosen);
    if (plan.refusal == app::StudyPlan::Refusal::NotReady)
        session.notices().report(attention("Этот урок пока не готов к встрече с Вами"));
    // Each viewer shows the lesson named by currentCode; the choice is restored afterwards.
    for (const CatalogueCode lesson : plan.lessons) {
        current = lesson;
        TLessonView view(TRect(0, 0, 80, 23), cp866("Изучение"), session);
        if (app->desktop()->execView(view) == cmInputClosed) break;
    }
    current = chosen;
    if (plan.refusal == app::StudyPlan::Refusal::NothingChosen)
        session.notices().report(attention("А не выбрали бы Вы хоть что-нибудь, а?"));
}

}  // namespace klio::textmode
