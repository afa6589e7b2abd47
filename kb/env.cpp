/*
 * Gives the knowledge base one set of file calls: Env wraps each POSIX call, retrying on EINTR,
 * opening without following symlinks and refusing anything but regular files. File and MappedFile
 * own a descriptor or a read-only mapping and give it up on destruction or on move. The free
 * routines build bounded reads, crash-safe replacement and creation, and locks with a deadline,
 * all from Env calls. Replacement and creation write a temporary beside the target, flush it,
 * rename or link it into place, then flush the directory; on failure the temporary is removed and
 * errno holds the first cause.
 */
#include "kb/env.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <thread>
#include <utility>

#include "kb/file_names.h"

namespace klio::kb {
namespace {

// Created files get every read and write bit the umask allows, as other programs' files do.
constexpr mode_t kCreateMode = 0666;
// readFile reads at most 64 KiB per readAt call; its buffer is smaller when the limit is.
constexpr std::size_t kReadChunk = 1 << 16;
// Waiting for a lock polls, first often (most locks are held for a few milliseconds), then
// less often.
constexpr std::chrono::microseconds kFirstLockRetry{500};
// The pause between lock attempts doubles from 500 µs and stops here: 500, 1000, 2000, 4000, 8000,
// 8000… µs.
constexpr std::chrono::microseconds kLastLockRetry{8000};

// Opens relative to the directory's descriptor, repeating while a signal interrupts the call; -1
// leaves errno from the last attempt. `mode` only matters when `flags` hold O_CREAT, and the umask
// still applies.
int retryOpen(const Directory& dir, const std::string& name, int flags, mode_t mode = kCreateMode) {
    int fd;
    do {
        fd = ::openat(dir.fd(), name.c_str(), flags, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Makes an opened descriptor blocking again once it is known to be a regular file.
int keepIfRegular(int fd) {
    // A failed open passes through with its errno untouched.
    if (fd < 0) return fd;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        // close() may overwrite errno, so fstat's cause is kept and put back.
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    // A FIFO, device or directory is refused with EINVAL; O_NONBLOCK on the open kept a FIFO with
    // no writer from blocking the open itself.
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    // If F_GETFL fails the flag stays set, and the descriptor is still returned.
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

// Directory part of a relative name: "a/b/c" gives "a/b", "c" gives "." (the Directory itself),
// "/c" gives "/".
std::string directoryOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// The range counts from the file's start; by POSIX a length of 0 covers everything from `start`
// on, including bytes not yet written.
struct flock lockRange(short type, std::uint64_t start, std::uint64_t length) {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(start);
    fl.l_len = static_cast<off_t>(length);
    return fl;
}

}  // namespace

// ---- Env: the POSIX calls ----

int Env::openExisting(const Directory& dir, const std::string& name, Access access) {
    const int mode = access == Access::Read ? O_RDONLY : O_RDWR;
    // Never through a symlink: anyone who may create files in the knowledge base could otherwise
    // point a data file at any file the user may write. ELOOP tells such a name.
    return keepIfRegular(retryOpen(dir, name, mode | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
}

// A created file gets 0666 less the umask.
int Env::openOrCreate(const Directory& dir, const std::string& name) {
    return keepIfRegular(
        retryOpen(dir, name, O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
}

// No regular-file check is needed: O_CREAT with O_EXCL only succeeds by making a new regular file,
// and fails with EEXIST for any existing name, a symlink included.
int Env::createNew(const Directory& dir, const std::string& name) {
    return retryOpen(dir, name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC);
}

int Env::createClosed(const Directory& dir, const std::string& name) {
    // Mode 0 is applied at creation; this descriptor still has read and write access, since the
    // permissions are checked only at open.
    return retryOpen(dir, name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0);
}

std::optional<std::uint64_t> Env::size(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return std::nullopt;
    return static_cast<std::uint64_t>(st.st_size);
}

// pread may return fewer bytes than asked, so it is repeated until `size` is reached or it returns
// 0 at the end of the file. Asking 100 bytes where 40 remain returns 40. An error returns -1 and
// drops what was already read.
long long Env::readAt(int fd, std::uint64_t offset, void* data, std::size_t size) {
    auto* p = static_cast<char*>(data);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, p + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<long long>(done);
}

// A pwrite that returns 0 is taken as failure, since the loop would otherwise never end.
bool Env::writeAt(int fd, std::uint64_t offset, const void* data, std::size_t size) {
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

bool Env::truncate(int fd, std::uint64_t size) {
    return ::ftruncate(fd, static_cast<off_t>(size)) == 0;
}

bool Env::sync(int fd) {
    // fdatasync flushes the data and the metadata needed to read it back (such as the size), not
    // timestamps.
    return ::fdatasync(fd) == 0;
}

bool Env::close(int fd) {
    return ::close(fd) == 0;
}

// Both names are in the same directory, so renameat swaps the entry atomically: readers see the
// old file or the new one.
bool Env::rename(const Directory& dir, const std::string& from, const std::string& to) {
    return ::renameat(dir.fd(), from.c_str(), dir.fd(), to.c_str()) == 0;
}

bool Env::remove(const Directory& dir, const std::string& name) {
    return ::unlinkat(dir.fd(), name.c_str(), 0) == 0;
}

// The link is not followed, so a dangling symlink still counts as existing.
bool Env::exists(const Directory& dir, const std::string& name) {
    struct stat st {};
    return ::fstatat(dir.fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

bool Env::isPlainFile(const Directory& dir, const std::string& name) {
    struct stat st {};
    return ::fstatat(dir.fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
}

// Masking with 07777 keeps permission, set-id and sticky bits and drops the file-type bits.
std::optional<FileMode> Env::modeOf(const Directory& dir, const std::string& name) {
    struct stat st {};
    if (::fstatat(dir.fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return FileMode{static_cast<unsigned>(st.st_mode & 07777), static_cast<unsigned>(st.st_gid)};
}

// The owner is left as it is (uid -1). fchmod comes after fchown, so the bits asked for are the
// ones that stay even where a change of group clears set-id bits.
bool Env::setMode(int fd, const FileMode& mode) {
    // Only a member of the group may give it; a writer who is not keeps their own group, and
    // the bits still say what group and others may do.
    if (::fchown(fd, static_cast<uid_t>(-1), static_cast<gid_t>(mode.group)) != 0 && errno != EPERM)
        return false;
    return ::fchmod(fd, static_cast<mode_t>(mode.bits)) == 0;
}

// linkat never replaces an existing `to`, so the first of two concurrent creators wins and the
// other gets EEXIST.
bool Env::linkNew(const Directory& dir, const std::string& from, const std::string& to) {
    return ::linkat(dir.fd(), from.c_str(), dir.fd(), to.c_str(), 0) == 0;
}

// For a plain name this opens "." relative to `dir`, the directory itself. A failed close also
// counts as failure.
bool Env::syncDirectoryOf(const Directory& dir, const std::string& name) {
    // The directory's own descriptor is O_PATH, which cannot be flushed: it is opened for that.
    const int fd = retryOpen(dir, directoryOf(name), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    return ::close(fd) == 0 && ok;
}

// F_OFD_SETLK never waits; a range held elsewhere fails with EAGAIN or EACCES, which lockWithin
// watches for.
bool Env::tryLock(int fd, LockKind kind, std::uint64_t start, std::uint64_t length) {
    struct flock fl = lockRange(kind == LockKind::Shared ? F_RDLCK : F_WRLCK, start, length);
    int rc;
    do {
        rc = ::fcntl(fd, F_OFD_SETLK, &fl);
    } while (rc != 0 && errno == EINTR);
    return rc == 0;
}

// The result is ignored: there is nothing a caller could do about a failed unlock.
void Env::unlock(int fd, std::uint64_t start, std::uint64_t length) {
    struct flock fl = lockRange(F_UNLCK, start, length);
    ::fcntl(fd, F_OFD_SETLK, &fl);
}

// A function-local static, built once on first call (thread-safe since C++11), so every caller
// shares one Env.
Env& systemEnv() {
    static Env env;
    return env;
}

// ---- File ----

File::File(File&& other) noexcept : env_(other.env_), fd_(std::exchange(other.fd_, -1)) {}

// The descriptor this File holds is closed before another is taken; the self-check keeps a
// self-move from closing the descriptor it would keep.
File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        close();
        env_ = other.env_;
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

File::~File() {
    close();
}

// fd_ is set to -1 before the close runs, so a second close, the destructor or a default File
// never reaches env_.
bool File::close() {
    if (fd_ < 0) return true;
    return env_->close(std::exchange(fd_, -1));
}

// ---- MappedFile ----

std::optional<MappedFile> MappedFile::open(Env& env, const Directory& dir, const std::string& path,
                                           std::uint64_t limit, Pages pages) {
    // The descriptor is closed when `file` goes out of scope on return; the mapping stays valid
    // after that.
    File file(env, env.openExisting(dir, path, Env::Access::Read));
    if (!file.valid()) return std::nullopt;
    const auto fileSize = env.size(file.get());
    if (!fileSize) return std::nullopt;
    // A 10 MB file with a 4 MB limit maps only its first 4 MB.
    const auto size = static_cast<std::size_t>(std::min(*fileSize, limit));
    struct stat st {};
    // Device and inode let a caller tell later whether the name still leads to the same file.
    if (::fstat(file.get(), &st) != 0) return std::nullopt;
    const auto device = static_cast<std::uint64_t>(st.st_dev);
    const auto inode = static_cast<std::uint64_t>(st.st_ino);
    // mmap refuses a length of 0, so an empty file gets a null view of size 0.
    if (size == 0) return MappedFile(nullptr, 0, device, inode);
    const int flags = MAP_PRIVATE | (pages == Pages::Whole ? MAP_POPULATE : 0);
    void* p = ::mmap(nullptr, size, PROT_READ, flags, file.get(), 0);
    if (p == MAP_FAILED) return std::nullopt;
    return MappedFile(static_cast<const unsigned char*>(p), size, device, inode);
}

// The source is left null and zero, so its destructor unmaps nothing.
MappedFile::MappedFile(MappedFile&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      device_(other.device_),
      inode_(other.inode_) {}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
    if (this != &other) {
        unmap();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        device_ = other.device_;
        inode_ = other.inode_;
    }
    return *this;
}

// madvise needs a page-aligned address, so the start is rounded down. With 4096-byte pages, offset
// 5000 and length 100 advise from 4096 to 5100, dropping the whole page 4096–8191. Dropping more
// than asked is harmless, since the pages are read back from the file.
void MappedFile::release(std::size_t offset, std::size_t length) const {
    if (data_ == nullptr || offset >= size_) return;
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const std::size_t first = offset / page * page;
    const std::size_t end = std::min(size_, offset + length);
    // A private mapping only read from: its pages are the file's, dropped and read back as
    // they are.
    ::madvise(const_cast<unsigned char*>(data_) + first, end - first, MADV_DONTNEED);
}

MappedFile::~MappedFile() {
    unmap();
}

// Resetting the fields makes a second call, or the destructor after a move, do nothing.
void MappedFile::unmap() {
    if (data_ != nullptr) ::munmap(const_cast<unsigned char*>(data_), size_);
    data_ = nullptr;
    size_ = 0;
}

// ---- routines on the seam ----

std::optional<std::uint64_t> fileSize(Env& env, const Directory& dir, const std::string& path) {
    // Opening rather than stat-ing by name refuses symlinks and non-regular files just as
    // openExisting does.
    const File file(env, env.openExisting(dir, path, Env::Access::Read));
    if (!file.valid()) return std::nullopt;
    return env.size(file.get());
}

// The status stays Failed unless set otherwise; only ENOENT makes it Missing, so a symlink (ELOOP)
// or a FIFO (EINVAL) is Failed.
ReadResult readFile(Env& env, const Directory& dir, const std::string& path, std::size_t limit) {
    ReadResult result;
    File file(env, env.openExisting(dir, path, Env::Access::Read));
    if (!file.valid()) {
        if (errno == ENOENT) result.status = ReadResult::Status::Missing;
        return result;
    }
    const auto size = env.size(file.get());
    if (!size) return result;
    // The size only sizes the reservation: the loop reads until a short read or the limit, so a
    // file that grew meanwhile is still read up to `limit`.
    result.bytes.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(*size, limit)));
    // With a limit of 0 the buffer is empty and the loop never runs: the status is Read with no
    // bytes.
    std::string chunk(std::min(kReadChunk, limit), '\0');
    while (result.bytes.size() < limit) {
        // With limit 100000 and 65536 bytes already read, want is min(65536, 34464) = 34464.
        const std::size_t want = std::min(chunk.size(), limit - result.bytes.size());
        const long long n = env.readAt(file.get(), result.bytes.size(), chunk.data(), want);
        // A read error discards everything read so far and returns Failed.
        if (n < 0) return ReadResult{};
        result.bytes.append(chunk.data(), static_cast<std::size_t>(n));
        // A short read means the end of the file was reached.
        if (static_cast<std::size_t>(n) < want) break;
    }
    result.status = ReadResult::Status::Read;
    return result;
}

namespace {

// A fresh temporary beside `path` ("NAME.PID-N.tmp"), with the mode `like` names, if any.
// A name no one else uses: created with O_EXCL, so a planted file or symlink is never written
// through; another one is tried when the name is taken.
File temporaryBeside(Env& env, const Directory& dir, const std::string& path,
                     const std::optional<FileMode>& like, std::string& temp) {
    // The pid separates processes; the shared atomic counter separates the calls and threads of
    // one process.
    static std::atomic<unsigned> counter{0};
    File out;
    // At most 16 names are tried, and only while the name is taken (EEXIST); any other error stops
    // at once, leaving an invalid File with errno set.
    for (int attempt = 0; attempt < 16 && !out.valid(); ++attempt) {
        temp = temporaryName(path, ::getpid(), counter++);
        out = File(env, env.createNew(dir, temp));
        if (!out.valid() && errno != EEXIST) break;
    }
    // If the mode cannot be given, the temporary is removed and errno keeps setMode's cause.
    if (out.valid() && like && !env.setMode(out.get(), *like)) {
        const int error = errno;
        out = File();
        env.remove(dir, temp);
        errno = error;
    }
    return out;
}

// The replaced file's own mode comes first, then that of `modeFrom`; with neither, the temporary
// keeps 0666 less the umask.
std::optional<FileMode> modeFor(Env& env, const Directory& dir, const std::string& path,
                                const std::string& modeFrom) {
    if (auto own = env.modeOf(dir, path)) return own;
    if (!modeFrom.empty()) return env.modeOf(dir, modeFrom);
    return std::nullopt;
}

}  // namespace

CreateResult createWhole(Env& env, const Directory& dir, const std::string& path,
                         std::string_view bytes, const std::string& modeFrom) {
    // Skips the work when the name is already taken; a race with another creator is settled by
    // linkNew.
    if (env.exists(dir, path)) return CreateResult::Existed;
    std::string temp;
    File out = temporaryBeside(env, dir, path,
                               modeFrom.empty() ? std::nullopt : env.modeOf(dir, modeFrom), temp);
    if (!out.valid()) return CreateResult::Failed;
    // Write, flush and close run in order and stop at the first failure; the close comes before
    // the link so that its failure also counts.
    const bool written =
        env.writeAt(out.get(), 0, bytes.data(), bytes.size()) && env.sync(out.get()) && out.close();
    // A run starting at the same moment may have made it first: theirs stays.
    const bool linked = written && env.linkNew(dir, temp, path);
    // EEXIST from the link means another run made `path` between the check and the link.
    const bool existed = written && !linked && errno == EEXIST;
    // errno is taken before remove() can change it.
    const int error = errno;
    // The temporary name goes in every case; after a link, `path` is a second name for the same
    // data and keeps it.
    env.remove(dir, temp);
    if (existed) return CreateResult::Existed;
    if (!linked) {
        errno = error;  // the cause of the failure, for the caller's message
        return CreateResult::Failed;
    }
    // The directory flush is best effort here: the file is in place either way.
    env.syncDirectoryOf(dir, path);
    return CreateResult::Created;
}

bool replaceFile(Env& env, const Directory& dir, const std::string& path, std::string_view bytes,
                 const std::string& modeFrom, DirectorySync directorySync) {
    // The whole content goes to the sink as one piece.
    return replaceFileStreamed(
        env, dir, path, [&](const PieceSink& sink) { return sink(bytes); }, modeFrom,
        directorySync);
}

bool replaceFileStreamed(Env& env, const Directory& dir, const std::string& path,
                         const std::function<bool(const PieceSink&)>& produce,
                         const std::string& modeFrom, DirectorySync directorySync) {
    std::string temp;
    File out = temporaryBeside(env, dir, path, modeFor(env, dir, path, modeFrom), temp);
    if (!out.valid()) return false;
    std::uint64_t offset = 0;
    bool writeFailed = false;
    int writeError = 0;
    // Each piece is written at the running offset: pieces "ab" then "cde" go to 0 and 2, ending at
    // 5. An empty piece is accepted without a write; after a failure every piece is refused.
    const PieceSink sink = [&](std::string_view piece) {
        if (writeFailed) return false;
        if (piece.empty()) return true;
        if (!env.writeAt(out.get(), offset, piece.data(), piece.size())) {
            writeFailed = true;
            writeError = errno;
            return false;
        }
        offset += piece.size();
        return true;
    };
    bool written = produce(sink);
    if (writeFailed) {
        written = false;
        errno = writeError;  // the write's own cause, whatever the producer did after it
    }
    // The flush runs only when every byte was written.
    written = written && env.sync(out.get());
    // close runs first and always, so the descriptor is never kept. The rename runs only after a
    // good close and a complete, flushed write.
    if (!out.close() || !written || !env.rename(dir, temp, path)) {
        const int error = errno;
        env.remove(dir, temp);
        errno = error;  // the cause of the failure, for the caller's message
        return false;
    }
    // Once the rename is done the new content is in place; false here means only that the
    // directory could not be flushed and Required was asked for.
    return env.syncDirectoryOf(dir, path) || directorySync == DirectorySync::WhereSupported;
}

// There is always one attempt, even with a zero wait. Only EAGAIN or EACCES (held elsewhere) lead
// to a retry; any other error fails at once. The last sleep can end up to 8 ms past the deadline.
bool lockWithin(Env& env, int fd, LockKind kind, std::uint64_t start, std::uint64_t length,
                std::chrono::milliseconds wait) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    auto retry = kFirstLockRetry;
    for (;;) {
        if (env.tryLock(fd, kind, start, length)) return true;
        if (errno != EAGAIN && errno != EACCES) return false;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(retry);
        retry = std::min(retry * 2, kLastLockRetry);
    }
}

// An exclusive lock opens read-write because F_WRLCK needs a descriptor open for writing; with
// `create`, openOrCreate opens read-write whatever the kind.
HeldLock::HeldLock(Env& env, const Directory& dir, const std::string& path, LockKind kind,
                   std::uint64_t start, std::uint64_t length, bool create,
                   std::chrono::milliseconds wait)
    : env_(env), start_(start), length_(length) {
    const auto access = kind == LockKind::Shared ? Env::Access::Read : Env::Access::ReadWrite;
    file_ = File(env, create ? env.openOrCreate(dir, path) : env.openExisting(dir, path, access));
    if (!file_.valid()) {
        // errno is taken at once, before anything else can change it.
        openError_ = errno;
        missing_ = errno == ENOENT;
        return;
    }
    // A lock not had leaves the file open and openError_ at 0; the caller tells the cases apart by
    // locked() and openError().
    locked_ = lockWithin(env, file_.get(), kind, start, length, wait);
}

// missing_ is never set here: the caller did the open.
HeldLock::HeldLock(Env& env, File file, LockKind kind, std::uint64_t start, std::uint64_t length,
                   std::chrono::milliseconds wait)
    : env_(env), file_(std::move(file)), start_(start), length_(length) {
    if (!file_.valid()) {
        // The file was opened by the caller, whose failed open left its cause in errno.
        openError_ = errno;
        return;
    }
    locked_ = lockWithin(env, file_.get(), kind, start, length, wait);
}

// The range is unlocked before file_'s destructor (run after this body) closes the descriptor.
HeldLock::~HeldLock() {
    if (locked_) env_.unlock(file_.get(), start_, length_);
}

}  // namespace klio::kb
