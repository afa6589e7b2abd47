/*
 * Message-box helpers whose answer decides whether an editor closes, running the save or overwrite
 * callback only on the branch that needs it.
 */
#include "textmode/lessons/texts.h"

#include "tui/panes.h"

namespace klio::textmode::lessons {

std::uint16_t askLeave(const std::function<bool()>& save) {
    using namespace klio::tui;
    const std::uint16_t answer =
        msgBox(TRect(), cp866("Внимание!"), cp866(kLeaveWithoutSaving), mfYesButton | mfNoButton);
    // Any answer other than No leaves without saving.
    if (answer != mfNoButton) return cmCancel;
    return save() ? cmOK : 0;
}

bool settleChanged(bool test, const std::function<app::DraftSave()>& overwrite) {
    using namespace klio::tui;
    const std::uint16_t answer =
        msgBox(TRect(), cp866("Внимание!"), cp866(app::changedQuestion(test)), mfYesNoCancel);
    // msgBox answers with the button's flag, as askLeave reads it too.
    if (answer == mfYesButton) return overwrite() == app::DraftSave::Saved;
    // Any other answer, Cancel included, stays in the editor.
    return answer == mfNoButton;
}

}  // namespace klio::textmode::lessons
