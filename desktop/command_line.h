#pragma once
// The command line of klio: `klio [DIRECTORY]`, `--help`, `--version`. The developer password
// is set with kliodos, for both editions.

#include <string>
#include <vector>

namespace klio::desktop {

struct CommandLine {
    enum class Action { Run, Help, Version, Error };
    Action action = Action::Run;
    std::string directory;  // empty: the current directory
    std::string error;      // for Action::Error, in Russian
};

CommandLine parseCommandLine(const std::vector<std::string>& args);

std::string usageText();
std::string versionText(const std::string& version);

}  // namespace klio::desktop
