#include "common/bounded_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace klio {
namespace {

// Closes the descriptor when the read is over, whichever way it ends.
class FdCloser {
  public:
    explicit FdCloser(int fd) : fd_(fd) {}
    ~FdCloser() { ::close(fd_); }
    FdCloser(const FdCloser&) = delete;
    FdCloser& operator=(const FdCloser&) = delete;

  private:
    int fd_;
};

}  // namespace

std::string BoundedRead::problem() const {
    switch (status) {
        case Status::NotRegular:
            return "not a regular file";
        case Status::Unreadable:
            return "cannot be read";
        case Status::Ok:
        case Status::Missing:
            break;
    }
    return {};
}

BoundedRead readBoundedFile(const std::string& path, std::size_t limit) {
    BoundedRead result;
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        result.error = errno;
        result.status = errno == ENOENT || errno == ENOTDIR ? BoundedRead::Status::Missing
                                                            : BoundedRead::Status::Unreadable;
        return result;
    }
    FdCloser closer(fd);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        result.error = errno;
        result.status = BoundedRead::Status::Unreadable;
        return result;
    }
    result.owner = st.st_uid;
    result.mode = st.st_mode & 07777;
    if (!S_ISREG(st.st_mode)) {
        result.status = BoundedRead::Status::NotRegular;
        return result;
    }
    // One byte past the limit tells a file that fits from one that was cut.
    const std::size_t want = limit + 1;
    const std::size_t sizeHint = st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0;
    result.bytes.resize(sizeHint < want ? sizeHint : want);
    std::size_t got = 0;
    for (;;) {
        if (got == result.bytes.size()) {
            if (got >= want) break;
            // The file grew since fstat (or reports no size): read on in steps.
            result.bytes.resize(std::min(want, got + 4096));
        }
        const ssize_t n = ::read(fd, result.bytes.data() + got, result.bytes.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            result.error = errno;
            result.bytes.clear();
            result.status = BoundedRead::Status::Unreadable;
            return result;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    result.bytes.resize(got);
    if (got > limit) {
        result.bytes.resize(limit);
        result.truncated = true;
    }
    result.status = BoundedRead::Status::Ok;
    return result;
}

}  // namespace klio
