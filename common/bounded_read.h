#pragma once
// Reads a settings or guide file without trusting what sits at its name: a FIFO or a device is
// refused instead of waited on, and at most a given number of bytes is read, however large the
// file claims to be.

#include <cstddef>
#include <string>

namespace klio {

struct BoundedRead {
    enum class Status { Ok, Missing, NotRegular, Unreadable };
    Status status = Status::Missing;
    std::string bytes;       // the first `limit` bytes at most
    bool truncated = false;  // the file held more than `limit` bytes
    // Of the file read (when it could be opened): its owner and permission bits; and the errno
    // of a failed open or read.
    unsigned owner = 0;
    unsigned mode = 0;
    int error = 0;

    bool ok() const { return status == Status::Ok; }
    // "not a regular file" and the like, for a message; empty when ok or missing.
    std::string problem() const;
};

BoundedRead readBoundedFile(const std::string& path, std::size_t limit);

}  // namespace klio
