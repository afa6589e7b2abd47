#include "app/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

namespace klio::app {
namespace {

constexpr int kTemporaryAttempts = 100;

}  // namespace

kb::File openDirectory(const std::string& path, bool create) {
    const std::filesystem::path p(path);
    kb::File dir(kb::systemEnv(),
                 ::open(p.is_absolute() ? "/" : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    for (const auto& part : p.relative_path()) {
        const std::string name = part.string();
        if (name.empty() || name == ".") continue;
        int fd = ::openat(dir.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0 && errno == ENOENT && create) {
            // Another process may make it at the same moment; either way it is there then.
            if (::mkdirat(dir.get(), name.c_str(), 0777) == 0 || errno == EEXIST)
                fd = ::openat(dir.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        }
        if (fd < 0) return {};
        dir = kb::File(kb::systemEnv(), fd);
    }
    return dir;
}

bool replaceFileIn(int dirFd, const std::string& name, std::string_view bytes) {
    std::string temporary;
    kb::File out;
    for (int attempt = 0; attempt < kTemporaryAttempts && !out.valid(); ++attempt) {
        temporary = name + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
        out = kb::File(kb::systemEnv(),
                       ::openat(dirFd, temporary.c_str(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (!out.valid() && errno != EEXIST) return false;
    }
    if (!out.valid()) return false;
    // The file replaced keeps its mode (a 0600 file stays private) and, where this user may
    // give it, its group.
    struct stat old {};
    if (::fstatat(dirFd, name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(old.st_mode) &&
        !kb::systemEnv().setMode(out.get(), {static_cast<unsigned>(old.st_mode & 07777),
                                             static_cast<unsigned>(old.st_gid)})) {
        ::unlinkat(dirFd, temporary.c_str(), 0);
        return false;
    }
    const bool written = kb::systemEnv().writeAt(out.get(), 0, bytes.data(), bytes.size()) &&
                         ::fdatasync(out.get()) == 0 && out.close() &&
                         ::renameat(dirFd, temporary.c_str(), dirFd, name.c_str()) == 0;
    if (!written) {
        ::unlinkat(dirFd, temporary.c_str(), 0);
        return false;
    }
    // The rename is made durable where the file system allows it; the data already is.
    const int dir =
        dirFd == AT_FDCWD ? ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC) : ::dup(dirFd);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

}  // namespace klio::app
