/*
 * Gives FileOps its default behaviour: each virtual method forwards to a fileio helper or a single
 * POSIX call, reporting success as true. systemFileOps returns one instance shared by the whole
 * process.
 */
#include "kb/fileops.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace klio::kb {

bool FileOps::exists(const std::string& path) {
    return fileExists(path);
}

std::optional<std::string> FileOps::readAll(const std::string& path) {
    return readWholeFile(path);
}

std::optional<MappedFile> FileOps::map(const std::string& path) {
    return MappedFile::open(path);
}

int FileOps::create(const std::string& path) {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
}

bool FileOps::write(int fd, const void* data, std::size_t size) {
    return writeAll(fd, data, size);
}

// fdatasync flushes the data and the metadata needed to read it back, not timestamps.
bool FileOps::sync(int fd) {
    return ::fdatasync(fd) == 0;
}

bool FileOps::close(int fd) {
    return ::close(fd) == 0;
}

bool FileOps::rename(const std::string& from, const std::string& to) {
    // On POSIX, rename replaces an existing `to` in one step.
    return std::rename(from.c_str(), to.c_str()) == 0;
}

bool FileOps::remove(const std::string& path) {
    return ::unlink(path.c_str()) == 0;
}

// Syncs ".", the process's current directory, so it only covers renames of paths relative to it.
bool FileOps::syncDirectory() {
    UniqueFd dir(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return dir.valid() && ::fsync(dir.get()) == 0;
}

FileOps& systemFileOps() {
    static FileOps ops;
    return ops;
}

}  // namespace klio::kb
