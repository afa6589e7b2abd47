#include "desktop/ok_modes.h"

#include "desktop/make_test.h"
#include "desktop/make_urok.h"
#include "desktop/test_run_command.h"

namespace klio::desktop {

OkModes::OkModes(Session& session, MainDialog& dialog, QString viewerProgram)
    : session_(session),
      dialog_(dialog),
      viewers_(std::move(viewerProgram)),
      study_(session, viewers_) {
    dialog.setModeRun(kModeDevelopment, [this] { develop(); });
    dialog.setModeRun(kModeStudy, [this] { study(); });
    dialog.setModeRun(kModeSelfTest, [this] { testRun(false); });
    dialog.setModeRun(kModeRating, [this] { testRun(true); });
}

void OkModes::develop() {
    // The authoring dialogs never open while Development mode is locked.
    if (dialog_.lock() != MainDialog::Lock::Unlocked) return;
    const CatalogueCode chosen = session_.state.currentCode;
    if (code::test(chosen) != code::kNone) {
        MakeTest authoring(session_, &dialog_);
        if (authoring.readable()) authoring.exec();
    } else if (code::lesson(chosen) != code::kNone) {
        MakeUrok authoring(session_, &dialog_);
        if (authoring.readable()) authoring.exec();
    } else {
        session_.messages.show({QStringLiteral("Выберите тест или урок для разработки"),
                                std::nullopt, WinIcon::Information});
    }
}

void OkModes::testRun(bool rating) {
    TestRunCommand(session_, &dialog_, *random_, clock_).run(rating);
}

}  // namespace klio::desktop
