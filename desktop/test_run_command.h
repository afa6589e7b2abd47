#pragma once
// Self-test and rating test from the main dialog: the student check, the wish for a 5, three
// tests drawn by the application layer's test run and answered one after another in the
// answering dialog, and the mark.

#include "app/test_run.h"
#include "desktop/session.h"
#include "desktop/show_test.h"

namespace klio::desktop {

class TestRunCommand {
  public:
    TestRunCommand(Session& session, QWidget* parent, app::RandomSource& random,
                   ShowTest::Clock clock)
        : session_(session), parent_(parent), random_(random), clock_(clock) {}

    // `rating`: the mark goes into the register for the chosen student.
    void run(bool rating);

  private:
    Session& session_;
    QWidget* parent_;
    app::RandomSource& random_;
    ShowTest::Clock clock_;
};

}  // namespace klio::desktop
