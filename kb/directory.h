#pragma once
// One directory whose files the data layer works on: a knowledge base, or a folder a tool
// writes into. It holds a descriptor of the directory and every file of it is reached through
// that (openat and its kin), so what it names never depends on the process's current directory,
// and one process may hold many directories, used from many threads at once.

#include <optional>
#include <string>
#include <vector>

namespace klio::kb {

class Directory {
  public:
    // Opens `path` (relative to `from`, else to the current directory as it is now) as a
    // directory this user may enter. nullopt with errno set when it is none (ENOTDIR), is not
    // there (ENOENT) or may not be entered (EACCES).
    static std::optional<Directory> open(const std::string& path, const Directory* from = nullptr);
    // The same, making missing directories of `path` on the way, one component at a time (so a
    // path of any length works); another process making one at the same moment is fine.
    static std::optional<Directory> openMaking(const std::string& path,
                                               const Directory* from = nullptr);

    Directory(Directory&& other) noexcept;
    Directory& operator=(Directory&& other) noexcept;
    Directory(const Directory&) = delete;
    Directory& operator=(const Directory&) = delete;
    ~Directory();

    // For the *at calls; valid for as long as this object.
    int fd() const { return fd_; }
    // A second handle of the same directory (nullopt when out of descriptors).
    std::optional<Directory> duplicate() const;
    // Where the directory is now (it may have been renamed since it was opened); empty when
    // that cannot be told.
    std::string path() const;
    // The names of its entries but "." and "..", unsorted; empty when it cannot be read.
    std::vector<std::string> entries() const;
    // True when `name` in it is a directory (through a symlink too).
    bool isDirectory(const std::string& name) const;
    // True when this user may make files in it.
    bool writable() const;

  private:
    explicit Directory(int fd) : fd_(fd) {}
    int fd_ = -1;
};

}  // namespace klio::kb
