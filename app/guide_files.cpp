/*
 * Builds the ordered list of places an edition's guide is looked for: the knowledge base's
 * directory, then the installed data directory, then the directory of the running program as
 * /proc/self/exe names it.
 */
#include "app/guide_files.h"

namespace klio::app {

const char* guideFileName(Edition edition) {
    return edition == Edition::Text ? "help.txt" : "klio-help.txt";
}

std::filesystem::path baseGuideFile(Edition edition, const std::filesystem::path& base) {
    return base / guideFileName(edition);
}

std::vector<std::filesystem::path> guideFiles(Edition edition,
                                              const std::filesystem::path& installedDataDir,
                                              const std::filesystem::path& base) {
    const char* name = guideFileName(edition);
    std::vector<std::filesystem::path> files{baseGuideFile(edition, base), installedDataDir / name};
    std::error_code ec;
    // When that link cannot be read, the list keeps only its first two places.
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) files.push_back(self.parent_path() / name);
    return files;
}

}  // namespace klio::app
