// Placeholder until the test run lands: replaced by the real procedure.
#include "textmode/session.h"

namespace klio::textmode {
void runTestProcedure(Session&, bool) {}
}  // namespace klio::textmode
