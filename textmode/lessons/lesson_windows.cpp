// Placeholder until the lesson and test windows land: replaced by the real windows.
#include "textmode/session.h"

namespace klio::textmode {
void runStudy(Session&) {}
void runLessonEditor(Session&) {}
void runTestEditor(Session&) {}
}  // namespace klio::textmode
