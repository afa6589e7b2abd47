#pragma once
// Self-test and rating test in the text edition: the questions and the answering windows around
// the application layer's test run.

#include "app/test_run.h"
#include "textmode/session.h"

namespace klio::textmode {

// The whole run with the numbers of `random`; `rating` writes the mark into the register.
void runTestProcedure(Session& session, bool rating, app::RandomSource& random);

}  // namespace klio::textmode
