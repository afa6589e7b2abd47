#pragma once
// The command line of klio: `klio [DIRECTORY]`, `--help`, `--version`. The developer password
// is set with kliodos, for both editions.

#include <string>
#include <vector>

#include "app/command_line.h"

namespace klio::desktop {

// The shared parse; kliodos's --set-password, given here, is an Action::Error that points there.
app::ProgramArguments parseCommandLine(const std::vector<std::string>& args);

std::string usageText();
std::string versionText(const std::string& version);

}  // namespace klio::desktop
