#pragma once
// What the control panel hands to every window it opens, and the entry points of those windows.

#include "common/notices.h"
#include "common/state.h"
#include "kb/catalogue.h"
#include "kb/compaction.h"
#include "register/register.h"

namespace klio::textmode {

// Everything a window of the run may need. The program owns all of it for the whole run.
struct Session {
    ProgramState& state;
    Catalogue& catalogue;
    Register& journal;
    Notices& notices;  // message boxes with one OK button, in the text edition's words
    // What the compaction at the end of the run did, told once the terminal is restored.
    CompactionOutcome compaction{};
};

// Study mode: one lesson, a topic's lessons or a subject's lessons (lessons/).
void runStudy(Session& session);
// Development mode: the lesson editor for the chosen lesson (lessons/).
void runLessonEditor(Session& session);
// Development mode: the test authoring window for the chosen test (lessons/).
void runTestEditor(Session& session);
// Self-test (rating = false) and rating test (testrun/).
void runTestProcedure(Session& session, bool rating);

}  // namespace klio::textmode
