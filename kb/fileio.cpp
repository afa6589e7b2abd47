/*
 * Wraps POSIX file access for the data layer: UniqueFd owns one descriptor and closes it when
 * destroyed, and MappedFile owns a read-only mapping of a whole regular file. MappedFile::open and
 * readWholeFile open the file through a UniqueFd, so the descriptor is closed when they return;
 * the mapping stays valid after that close. The write helpers loop until every byte is written.
 * Every failure comes back as nullopt or false, with errno left as the failing call set it.
 */
#include "kb/fileio.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace klio::kb {

// The self-move check matters: without it, close() would shut the descriptor and release() would
// then hand back -1.
UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = other.release();
    }
    return *this;
}

UniqueFd::~UniqueFd() {
    close();
}

// Gives up ownership without closing; the caller must close the returned descriptor.
int UniqueFd::release() {
    return std::exchange(fd_, -1);
}

// fd_ becomes -1 before ::close runs, so the destructor never closes the same number again, even
// when this close fails. Holding nothing counts as success.
bool UniqueFd::close() {
    if (fd_ < 0) return true;
    const int fd = std::exchange(fd_, -1);
    return ::close(fd) == 0;
}

// Only regular files are mapped. A directory, device or pipe yields nullopt, as does a failed
// open, fstat or mmap.
std::optional<MappedFile> MappedFile::open(const std::string& path) {
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid()) return std::nullopt;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    const auto size = static_cast<std::size_t>(st.st_size);
    // mmap rejects a zero length, so an empty file becomes a null pointer with size 0 instead.
    if (size == 0) return MappedFile(nullptr, 0);
    void* p = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd.get(), 0);
    if (p == MAP_FAILED) return std::nullopt;
    ::madvise(p, size, MADV_SEQUENTIAL);
    return MappedFile(static_cast<const unsigned char*>(p), size);
}

// The moved-from object is left null with size 0, so its destructor unmaps nothing.
MappedFile::MappedFile(MappedFile&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

// The current mapping is released before the other one's is taken over.
MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
    if (this != &other) {
        unmap();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

MappedFile::~MappedFile() {
    unmap();
}

// Empty files have data_ null, so munmap is skipped for them.
void MappedFile::unmap() {
    if (data_ != nullptr) ::munmap(const_cast<unsigned char*>(data_), size_);
    data_ = nullptr;
    size_ = 0;
}

std::optional<std::string> readWholeFile(const std::string& path) {
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid()) return std::nullopt;
    // Data files are regular files; a device or a pipe in their place is not read.
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    std::string out;
    // st_size is only a capacity hint. The loop reads until end of file, so a file that changes
    // size meanwhile is still read to its end.
    out.reserve(static_cast<std::size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buf, sizeof buf);
        if (n < 0) {
            // A read interrupted by a signal is retried and not reported as failure.
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (n == 0) break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
}

bool fileExists(const std::string& path) {
    return ::access(path.c_str(), F_OK) == 0;
}

// For example, if write accepts 40000 of 100000 bytes, p advances by 40000 and the loop writes the
// remaining 60000. A zero return ends with false so the loop cannot spin. Size 0 returns true
// without calling write.
bool writeAll(int fd, const void* data, std::size_t size) {
    const auto* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// pwrite leaves the descriptor's file offset untouched, so the target position is advanced here by
// hand after each partial write.
bool writeAllAt(int fd, std::uint64_t offset, const void* data, std::size_t size) {
    const auto* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, p, size, static_cast<off_t>(offset));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return false;
        p += n;
        size -= static_cast<std::size_t>(n);
        offset += static_cast<std::uint64_t>(n);
    }
    return true;
}

// O_TRUNC empties the file first, so a failed write leaves it truncated or partly written. The
// close result is returned because a failed close can lose data; nothing is synced to disk.
bool replaceFileContents(const std::string& path, std::string_view bytes) {
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (!fd.valid()) return false;
    if (!writeAll(fd.get(), bytes.data(), bytes.size())) return false;
    return fd.close();
}

}  // namespace klio::kb
