#pragma once
// The file operations that compaction performs, behind one seam so that a test can make any
// step fail. The base class does the real work with POSIX calls.

#include <cstddef>
#include <optional>
#include <string>

#include "kb/fileio.h"

namespace klio::kb {

class FileOps {
  public:
    virtual ~FileOps() = default;

    virtual bool exists(const std::string& path);
    virtual std::optional<std::string> readAll(const std::string& path);
    virtual std::optional<MappedFile> map(const std::string& path);
    // Creates or truncates for writing; -1 on failure.
    virtual int create(const std::string& path);
    virtual bool write(int fd, const void* data, std::size_t size);
    // Forces the written bytes to the disk.
    virtual bool sync(int fd);
    virtual bool close(int fd);
    // Replaces `to` atomically.
    virtual bool rename(const std::string& from, const std::string& to);
    virtual bool remove(const std::string& path);
    // Makes renames in the current directory durable.
    virtual bool syncDirectory();
};

FileOps& systemFileOps();

}  // namespace klio::kb
