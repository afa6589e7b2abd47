#pragma once
// The pages of a test run: starting it from a lesson, each step's page, and each step's form.
// Each call holds the session's lock for as long as it works on the run, so two requests of one
// browser (two tabs, a form sent twice) take turns on its run while other sessions' requests run
// at once.

#include <memory>
#include <string>

#include "app/test_run.h"
#include "web/pages.h"
#include "web/sessions.h"
#include "web/web_run.h"

namespace klio::web {

class RunPages {
  public:
    RunPages(Shelf& shelf, const Clock& clock, app::RandomSource& random)
        : shelf_(shelf), clock_(clock), random_(random) {}

    // A new run of the lesson in `session`, replacing (abandoning) the one it had.
    Reply start(Session& session, const Params& form);
    // The page of the run's current step; without a run, a page that says so.
    Reply show(Session* session);
    // One form of the run's page; a form whose token is not the run's current one is refused
    // and changes nothing.
    Reply act(Session* session, const Params& form);

  private:
    Shelf& shelf_;
    const Clock& clock_;
    SharedRandom random_;
};

}  // namespace klio::web
