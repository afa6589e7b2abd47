#include "textmode/lessons/texts.h"

#include "tui/panes.h"

namespace klio::textmode::lessons {

std::uint16_t askLeave(const std::function<bool()>& save) {
    using namespace klio::tui;
    const std::uint16_t answer =
        msgBox(TRect(), cp866("Внимание!"), cp866(kLeaveWithoutSaving), mfYesButton | mfNoButton);
    if (answer != mfNoButton) return cmCancel;
    return save() ? cmOK : 0;
}

bool settleChanged(bool test, const std::function<app::DraftSave()>& overwrite) {
    using namespace klio::tui;
    const std::uint16_t answer =
        msgBox(TRect(), cp866("Внимание!"), cp866(app::changedQuestion(test)), mfYesNoCancel);
    if (answer == cmYes) return overwrite() == app::DraftSave::Saved;
    return answer == cmNo;
}

}  // namespace klio::textmode::lessons
