#include "app/lesson_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <vector>

#include "kb/env.h"

namespace klio::app {
namespace {

constexpr const char* kLineEnd = "\r\n";
// How many taken names are stepped over before giving up.
constexpr int kMaxTries = 10000;

// Absolute names: the run may move to another knowledge base before it ends.
std::vector<std::filesystem::path>& madeThisRun() {
    static std::vector<std::filesystem::path> made;
    return made;
}

}  // namespace

std::string LessonFiles::content(std::string_view name, const TStringArray& lines) {
    std::string out(name);
    out += kLineEnd;
    for (std::size_t i = 0; i < lines.count(); ++i) {
        out += lines.at(i);
        out += kLineEnd;
    }
    return out;
}

std::optional<std::string> LessonFiles::write(std::string_view name, const TStringArray& lines) {
    for (int tries = 0; tries < kMaxTries; ++tries, ++next_) {
        const std::string file = kPrefix + std::to_string(next_) + kSuffix;
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return std::nullopt;
        }
        const std::string bytes = content(name, lines);
        const bool written = kb::systemEnv().writeAt(fd, 0, bytes.data(), bytes.size());
        const bool closed = ::close(fd) == 0;
        if (!written || !closed) {
            ::unlink(file.c_str());
            return std::nullopt;
        }
        ++next_;
        std::error_code ec;
        madeThisRun().push_back(std::filesystem::absolute(file, ec));
        return file;
    }
    return std::nullopt;
}

void LessonFiles::removeMadeThisRun() {
    for (const auto& file : madeThisRun()) ::unlink(file.c_str());  // one that cannot go stays
    madeThisRun().clear();
}

}  // namespace klio::app
