#include "app/guide_files.h"

namespace klio::app {

std::vector<std::filesystem::path> guideFiles(const std::filesystem::path& installedDataDir) {
    std::vector<std::filesystem::path> files{"help.txt", installedDataDir / "help.txt"};
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) files.push_back(self.parent_path() / "help.txt");
    return files;
}

}  // namespace klio::app
