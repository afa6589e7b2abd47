#include "app/lesson_files.h"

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
    if (handle_) return true;
    // mkdtemp makes the directory 0700 under a name no other user can have taken.
    std::string path = privateRoot() + "/klio-lessons-XXXXXX";
    if (!::mkdtemp(path.data())) return false;
    handle_ = kb::Directory::open(path);
    if (!handle_) {
        ::rmdir(path.c_str());
        return false;
    }
    directory_ = std::move(path);
    return true;
}

std::optional<std::string> LessonFiles::write(std::string_view name, const TStringArray& lines) {
    if (!makeDirectory()) return std::nullopt;
    // Readable by this user alone, whatever the umask.
    const kb::FileMode own{0600, static_cast<unsigned>(::getegid())};
    for (int tries = 0; tries < kMaxTries; ++tries, ++next_) {
        const std::string file = kPrefix + std::to_string(next_) + kSuffix;
        kb::File out(env_, env_.createClosed(*handle_, file));
        if (!out.valid()) {
            if (errno == EEXIST) continue;
            return std::nullopt;
        }
        const std::string bytes = content(name, lines);
        const bool written =
            env_.setMode(out.get(), own) && env_.writeAt(out.get(), 0, bytes.data(), bytes.size());
        if (!out.close() || !written) {
            env_.remove(*handle_, file);
            return std::nullopt;
        }
        ++next_;
        written_.push_back(file);
        return directory_ + "/" + file;
    }
    return std::nullopt;
}

void LessonFiles::removeAll() {
    if (handle_) {
        for (const std::string& file : written_) env_.remove(*handle_, file);
    }
    written_.clear();
    handle_.reset();
    // Only an empty directory goes: one the user filled by hand keeps what is in it.
    if (!directory_.empty()) ::rmdir(directory_.c_str());
    directory_.clear();
}

}  // namespace klio::app
