#pragma once
// The command line of kliodos: `kliodos [DIRECTORY]`, `--help`, `--version` and
// `--set-password [--system]`.

#include <string>
#include <string_view>
#include <vector>

#include "app/command_line.h"

namespace klio::textmode {

// The shared parse with kliodos's own options and their rules: --system only with
// --set-password, and no directory with --set-password (both Action::Error).
app::ProgramArguments parseCommandLine(const std::vector<std::string>& args);

// The texts of --help and --version.
std::string usageText();
std::string versionText(std::string_view version);

}  // namespace klio::textmode
