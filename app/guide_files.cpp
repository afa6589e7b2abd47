#include "app/guide_files.h"

namespace klio::app {

const char* guideFileName(Edition edition) {
    return edition == Edition::Text ? "help.txt" : "klio-help.txt";
}

std::vector<std::filesystem::path> guideFiles(Edition edition,
                                              const std::filesystem::path& installedDataDir) {
    const char* name = guideFileName(edition);
    std::vector<std::filesystem::path> files{name, installedDataDir / name};
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) files.push_back(self.parent_path() / name);
    return files;
}

}  // namespace klio::app
