/*
 * Opens directories as descriptors and reaches their contents relative to them. open takes an
 * O_PATH descriptor and then checks the right to enter. openMaking walks a path one component at a
 * time, creating what is missing. A Directory owns its descriptor and is move-only, so exactly one
 * object closes it.
 */
#include "kb/directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace klio::kb {
namespace {

int openDirectory(int at, const char* path, int flags) {
    int fd;
    // The open is retried when a signal interrupts it, so EINTR never reaches callers.
    do {
        fd = ::openat(at, path, flags | O_DIRECTORY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

}  // namespace

std::optional<Directory> Directory::open(const std::string& path, const Directory* from) {
    if (path.empty()) {
        errno = ENOENT;
        return std::nullopt;
    }
    // O_PATH: holding the directory needs no right to list it, as a current directory does not.
    const int fd = openDirectory(from ? from->fd() : AT_FDCWD, path.c_str(), O_PATH);
    if (fd < 0) return std::nullopt;
    Directory dir(fd);
    // An O_PATH open checks no right on the directory itself: looking up "." in it does, as
    // entering it would.
    struct stat st {};
    // When this fails, errno is fstatat's (EACCES, say), and destroying dir closes the descriptor.
    if (::fstatat(fd, ".", &st, 0) != 0) return std::nullopt;
    return dir;
}

std::optional<Directory> Directory::openMaking(const std::string& path, const Directory* from) {
    const bool absolute = !path.empty() && path.front() == '/';
    // The walk starts at "/" for an absolute path; otherwise at `from`, or the current directory.
    auto dir = open(absolute ? "/" : ".", absolute ? nullptr : from);
    std::size_t pos = 0;
    while (dir && pos < path.size()) {
        const std::size_t slash = path.find('/', pos);
        const std::string part =
            path.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
        pos = slash == std::string::npos ? path.size() : slash + 1;
        // Skipping empty and "." parts lets "a//b/" and "./a" walk as "a/b" and "a".
        if (part.empty() || part == ".") continue;
        auto next = open(part, &*dir);
        // EEXIST from mkdirat means another process made it first; the second open below then
        // finds it. If that open fails too, dir becomes nullopt and the walk stops.
        if (!next && errno == ENOENT && ::mkdirat(dir->fd(), part.c_str(), 0777) != 0 &&
            errno != EEXIST)
            return std::nullopt;
        if (!next) next = open(part, &*dir);
        dir = std::move(next);
    }
    return dir;
}

// The source is left at -1, so its destructor closes nothing.
Directory::Directory(Directory&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

Directory& Directory::operator=(Directory&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

Directory::~Directory() {
    if (fd_ >= 0) ::close(fd_);
}

std::optional<Directory> Directory::duplicate() const {
    const int fd = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return std::nullopt;
    return Directory(fd);
}

std::string Directory::path() const {
    const std::string link = "/proc/self/fd/" + std::to_string(fd_);
    std::string target(4096, '\0');
    const ssize_t n = ::readlink(link.c_str(), target.data(), target.size());
    // A result filling all 4096 bytes may be truncated, so it counts as unknown.
    if (n <= 0 || static_cast<std::size_t>(n) >= target.size()) return {};
    target.resize(static_cast<std::size_t>(n));
    return target;
}

std::vector<std::string> Directory::entries() const {
    std::vector<std::string> names;
    // An O_PATH descriptor cannot be listed, so "." is opened again for reading; closedir closes
    // that descriptor.
    const int fd = openDirectory(fd_, ".", O_RDONLY);
    if (fd < 0) return names;
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
        ::close(fd);
        return names;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
    return names;
}

bool Directory::isDirectory(const std::string& name) const {
    struct stat st {};
    return ::fstatat(fd_, name.c_str(), &st, 0) == 0 && S_ISDIR(st.st_mode);
}

bool Directory::writable() const {
    return ::faccessat(fd_, ".", W_OK, 0) == 0;
}

}  // namespace klio::kb
