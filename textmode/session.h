#pragma once
// What the control panel hands to every window it opens, and the entry points of those windows.

#include "app/knowledge_base.h"

namespace klio::textmode {

// Everything a window of the run may need: the catalogue, the register and the stores in the
// text edition's code page, the notices and the shared state. The program owns it for the run.
using Session = app::KnowledgeBase;

// Study mode: one lesson, a topic's lessons or a subject's lessons (lessons/).
void runStudy(Session& session);
// Development mode: the lesson editor for the chosen lesson (lessons/).
void runLessonEditor(Session& session);
// Development mode: the test authoring window for the chosen test (lessons/).
void runTestEditor(Session& session);
// Self-test (rating = false) and rating test (testrun/).
void runTestProcedure(Session& session, bool rating);

}  // namespace klio::textmode
