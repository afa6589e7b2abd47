/*
 * Fills the main dialog's ModeRunners with lambdas that capture this, so an OkModes must outlive
 * any OK the dialog runs. Each authoring mode builds a modal dialog for one run and shows it only
 * when its draft could be read.
 */
#include "desktop/ok_modes.h"

#include "desktop/make_test.h"
#include "desktop/make_urok.h"
#include "desktop/test_run_command.h"

namespace klio::desktop {

// study_ is built from viewers_, which is declared before it and so already constructed.
OkModes::OkModes(Session& session, MainDialog& dialog, QString viewerProgram)
    : session_(session),
      dialog_(dialog),
      viewers_(std::move(viewerProgram)),
      study_(session, viewers_) {
    app::ModeRunners& modes = dialog.modes();
    modes.testEditor = [this] {
        MakeTest authoring(session_, &dialog_);
        if (authoring.readable()) authoring.exec();
    };
    modes.lessonEditor = [this] {
        MakeUrok authoring(session_, &dialog_);
        if (authoring.readable()) authoring.exec();
    };
    modes.study = [this] { study(); };
    modes.testRun = [this](bool rating) { testRun(rating); };
}

void OkModes::testRun(bool rating) {
    // A fresh TestRunCommand per run draws from random_, which is the clock-seeded source unless
    // setRandom replaced it.
    TestRunCommand(session_, &dialog_, *random_, clock_).run(rating);
}

}  // namespace klio::desktop
