#include "kb/writers_lock.h"

#include <cerrno>

namespace klio::kb {

std::string writersLockPath(const std::string& catalogue) {
    const auto slash = catalogue.rfind('/');
    if (slash == std::string::npos) return kWritersLockFile;
    return catalogue.substr(0, slash + 1) + kWritersLockFile;
}

FileMode writersLockMode(const FileMode& catalogue) {
    unsigned bits = 0;
    if (catalogue.bits & 0200) bits |= 0600;
    if (catalogue.bits & 0020) bits |= 0060;
    if (catalogue.bits & 0002) bits |= 0006;
    return {bits, catalogue.group};
}

namespace {

File openLockFile(Env& env, const Directory& dir, const std::string& catalogue) {
    const std::string path = writersLockPath(catalogue);
    File file(env, env.openExisting(dir, path, Env::Access::ReadWrite));
    if (file.valid() || errno != ENOENT) return file;
    const auto mode = env.modeOf(dir, catalogue);
    if (!mode) return {};
    // Made with no permission bits and given its own only then, so that no one who may not
    // write ever holds it open, not even for a moment.
    file = File(env, env.createClosed(dir, path));
    if (!file.valid()) {
        // Made by another writer at the same moment.
        if (errno == EEXIST) return File(env, env.openExisting(dir, path, Env::Access::ReadWrite));
        return {};
    }
    if (!env.setMode(file.get(), writersLockMode(*mode))) {
        file = File();
        env.remove(dir, path);
    }
    return file;
}

}  // namespace

HeldLock writersLock(Env& env, const Directory& dir, const std::string& catalogue,
                     std::uint64_t start, std::uint64_t length) {
    File file = openLockFile(env, dir, catalogue);
    const int openError = file.valid() ? 0 : errno;
    if (!file.valid() && (openError == EACCES || openError == EROFS || openError == EPERM) &&
        !env.exists(dir, writersLockPath(catalogue)))
        return HeldLock(env, dir, catalogue, LockKind::Exclusive, start, length);
    errno = openError;  // the lock reports why the file did not open
    return HeldLock(env, std::move(file), LockKind::Exclusive, start, length);
}

}  // namespace klio::kb
