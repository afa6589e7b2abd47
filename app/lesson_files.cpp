#include "app/lesson_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "kb/env.h"

namespace klio::app {
namespace {

constexpr const char* kLineEnd = "\r\n";
// How many taken names are stepped over before giving up.
constexpr int kMaxTries = 10000;

// The first of XDG_RUNTIME_DIR and TMPDIR that names an absolute path, else /tmp.
std::string privateRoot() {
    for (const char* variable : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
        const char* value = std::getenv(variable);
        if (value && value[0] == '/') return value;
    }
    return "/tmp";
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

bool LessonFiles::makeDirectory() {
    if (!directory_.empty()) return true;
    // mkdtemp makes the directory 0700 under a name no other user can have taken.
    std::string path = privateRoot() + "/klio-lessons-XXXXXX";
    if (!::mkdtemp(path.data())) return false;
    directory_ = std::move(path);
    return true;
}

std::optional<std::string> LessonFiles::write(std::string_view name, const TStringArray& lines) {
    if (!makeDirectory()) return std::nullopt;
    for (int tries = 0; tries < kMaxTries; ++tries, ++next_) {
        const std::string file = directory_ + "/" + kPrefix + std::to_string(next_) + kSuffix;
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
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
        written_.push_back(file);
        return file;
    }
    return std::nullopt;
}

void LessonFiles::removeAll() {
    for (const std::string& file : written_) ::unlink(file.c_str());
    written_.clear();
    // Only an empty directory goes: one the user filled by hand keeps what is in it.
    if (!directory_.empty()) ::rmdir(directory_.c_str());
    directory_.clear();
}

}  // namespace klio::app
