#pragma once
// Where an edition looks for the user's guide, first found wins: the knowledge base's own
// "help.txt", the installed one, then the copy the build puts beside the program (so that a
// program run from its build folder has it too).

#include <filesystem>
#include <vector>

namespace klio::app {

std::vector<std::filesystem::path> guideFiles(const std::filesystem::path& installedDataDir);

}  // namespace klio::app
