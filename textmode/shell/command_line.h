#pragma once
// The command line of kliodos: `kliodos [DIRECTORY]`, `--help`, `--version` and
// `--set-password [--system]`.

#include <string>
#include <string_view>
#include <vector>

namespace klio::textmode {

struct CommandLine {
    enum class Action { Run, Help, Version, SetPassword, Error };
    Action action = Action::Run;
    std::string directory;  // empty: the current directory
    bool systemSetting = false;
    std::string error;  // for Action::Error
};

CommandLine parseCommandLine(const std::vector<std::string>& args);

// The texts of --help and --version.
std::string usageText();
std::string versionText(std::string_view version);

}  // namespace klio::textmode
