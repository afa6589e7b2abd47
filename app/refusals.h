#pragma once
// Every refusal of the selection, of OK, of the test run, of study, of the authoring windows and
// of export, in both editions' words: what the text edition's panel and the desktop edition's
// main dialog say when a rule says no. The rules decide; the editions only show the notice. A
// refusal only one edition can meet has the other edition's words empty.

#include <optional>
#include <string>

#include "app/selection.h"
#include "app/study.h"
#include "common/notices.h"

namespace klio::app::refusals {

// Listing a level whose parent has nothing chosen.
Notice parentFirst(Level level);
// Picking a list row that names nothing.
Notice nothingToPick();
// A rename the checks refuse; nullopt for RenameCheck::Ok.
std::optional<Notice> renameRefused(RenameCheck check, Level level);
// The password asked for while its setting is unusable; `reason` says why, in UTF-8.
Notice passwordLocked(const std::string& reason);
// OK in Development mode with neither a test nor a lesson chosen.
Notice nothingToDevelop();
// A rating test without a chosen student.
Notice noStudent();
// Fewer ready tests of the wanted difficulty than a run puts.
Notice tooFewTests();

// Study refused by its plan; nullopt for StudyPlan::Refusal::None.
std::optional<Notice> studyRefused(StudyPlan::Refusal refusal);
// The desktop edition's lesson viewer program is not installed.
Notice viewerMissing();
// A lesson's file for the viewer could not be written, or the viewer did not start.
Notice lessonNotShown();

// A test's time limit that is not a number of seconds from 1 up.
Notice badTestTime();
// A stored lesson (or test) longer than the text edition's editor holds.
Notice tooBigForEditor(bool test);

// Export of the chosen lessons: refused while no subject is chosen.
std::optional<Notice> exportRefused(CatalogueCode chosen);

}  // namespace klio::app::refusals
