#pragma once
// Every refusal of the selection, of OK and of the test run, in both editions' words: what the
// text edition's panel and the desktop edition's main dialog say when a rule says no. The rules
// decide; the editions only show the notice.

#include <optional>
#include <string>

#include "app/selection.h"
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

}  // namespace klio::app::refusals
