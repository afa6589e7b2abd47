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
#include "kb/catalogue.h"
#include "register/register.h"

namespace klio::desktop {

struct Session {
    // The edition-neutral layer over the knowledge base; catalogue and journal are its own.
    app::KnowledgeBase& kb;
    ProgramState& state;
    Catalogue& catalogue;
    Register& journal;
    gui::MessageBoxes& messages;
    gui::Beeper& beeper;
    PasswordSetting password;
    // Where help.txt is looked for, first found wins; "help.txt" of the current directory
    // (the knowledge base's own guide) comes first.
    std::vector<std::filesystem::path> helpFiles{"help.txt"};
};

}  // namespace klio::desktop
