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

}  // namespace klio::textmode::lessons
