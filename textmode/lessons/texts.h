#pragma once
// Small helpers the lesson and test windows share: the questions before leaving.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "app/draft_save.h"
#include "tui/cp866.h"

namespace klio::textmode::lessons {

// The question both editors ask before leaving.
inline constexpr std::string_view kLeaveWithoutSaving = "\n    Вы хотите выйти без записи?";

// Esc in an editor: asks whether to leave without saving. Yes leaves as things are; No saves
// first and leaves only when the save worked, so that a failed save loses nothing typed.
// Returns the command to end the window with (cmCancel or cmOK), or 0 to stay open.
std::uint16_t askLeave(const std::function<bool()>& save);

// A save that found the lesson (`test`: the test) changed in the store since the editor read
// it: asks the author what to do, with `overwrite` storing the editor's text anyway. True when
// the window may close (the other version kept, or overwritten), false to stay in the editor.
bool settleChanged(bool test, const std::function<app::DraftSave()>& overwrite);

}  // namespace klio::textmode::lessons
