#pragma once
// What the main dialog hands to every window of klio it opens. The program owns all of it for
// the whole run; tests build their own with recording message boxes and beeps.

#include <filesystem>
#include <vector>

#include "app/knowledge_base.h"
#include "common/password.h"
#include "common/state.h"
#include "gui/beeper.h"
#include "gui/message_box.h"

namespace klio::desktop {

struct Session {
    // The catalogue, the register and the stores, in code page 1251.
    app::KnowledgeBase& kb;
    ProgramState& state;
    gui::MessageBoxes& messages;
    gui::Beeper& beeper;
    PasswordSetting password;
    // Where help.txt is looked for, first found wins; "help.txt" of the current directory
    // (the knowledge base's own guide) comes first.
    std::vector<std::filesystem::path> helpFiles{"help.txt"};
};

}  // namespace klio::desktop
