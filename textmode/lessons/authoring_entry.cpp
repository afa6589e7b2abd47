// The entry points the control panel calls in the development mode.

#include "app/refusals.h"
#include "textmode/lessons/lesson_editor.h"
#include "textmode/lessons/test_editor.h"
#include "tui/cp866.h"

namespace klio::textmode {

using namespace tui;

void runLessonEditor(Session& session) {
    TProgram* app = TProgram::application();
    // Without a running application there is no desktop to execute the dialog on, so the entry
    // does nothing.
    if (!app) return;
    TLessonEditor editor(TRect(5, 6, 74, 19), cp866("Предметная область для подготовки урока"),
                         session);
    // A window that did not load is dropped before it is shown, with a notice only when readable()
    // holds; false selects the lesson wording, where runTestEditor passes true.
    if (!editor.loaded()) {
        if (editor.readable()) session.notices().report(app::refusals::tooBigForEditor(false));
        return;
    }
    app->desktop()->execView(editor);
}

void runTestEditor(Session& session) {
    TProgram* app = TProgram::application();
    if (!app) return;
    // The test name in the title comes from the same currentCode the editor loads.
    const CatalogueCode current = session.state().currentCode;
    TTestEditor editor(TRect(0, 0, 80, 23),
                       cp866("Тест : ") + session.catalogue().testName(current), session);
    if (!editor.loaded()) {
        if (editor.readable()) session.notices().report(app::refusals::tooBigForEditor(true));
        return;
    }
    app->desktop()->execView(editor);
}

}  // namespace klio::textmode
