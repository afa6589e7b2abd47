#pragma once
// The one seam through which the knowledge base and the register touch files. Every open, read,
// write, flush, rename and lock goes through an Env, so that a test can fail or "kill" any one
// call; systemEnv() does the real work with POSIX calls. Below it: the file routines built on
// the seam (bounded reads, atomic replacement, locks held with a deadline).
//
// The Env is one per process, as a file system is; where the files are is not its state but an
// argument of each call: a name inside a Directory the caller holds. A knowledge base owns its
// Directory and is handed the process's Env (a test hands it one that fails), so two knowledge
// bases in one process never share a "current" anything, and an Env that injects faults
// needs no knowledge of which directory it is used on. Calls on an open descriptor need no
// directory.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "kb/directory.h"

namespace klio::kb {

enum class LockKind { Shared, Exclusive };

// Who may use a file: its permission bits and group.
struct FileMode {
    unsigned bits = 0;
    unsigned group = 0;
};

class Env {
  public:
    enum class Access { Read, ReadWrite };

    virtual ~Env() = default;

    // Opens an existing regular file: never waits on a FIFO or a device, and refuses anything
    // that is not a regular file (errno EINVAL). -1 with errno set on failure.
    virtual int openExisting(const Directory& dir, const std::string& name, Access access);
    // Opens for reading and writing, creating the file when it is missing; never through a
    // symlink. -1 with errno set on failure.
    virtual int openOrCreate(const Directory& dir, const std::string& name);
    // Creates a file that did not exist (O_EXCL, never through a symlink); -1 with errno set.
    virtual int createNew(const Directory& dir, const std::string& name);
    // The same with no permission bits at all: until setMode() gives it some, no one but this
    // descriptor's holder (and root) can open it.
    virtual int createClosed(const Directory& dir, const std::string& name);
    virtual std::optional<std::uint64_t> size(int fd);
    // Reads up to `size` bytes at `offset`; the count read (short only at the end of the file),
    // or -1 on an error.
    virtual long long readAt(int fd, std::uint64_t offset, void* data, std::size_t size);
    // Writes all bytes at `offset`; false on any error.
    virtual bool writeAt(int fd, std::uint64_t offset, const void* data, std::size_t size);
    virtual bool truncate(int fd, std::uint64_t size);
    // Forces the written bytes to the disk.
    virtual bool sync(int fd);
    virtual bool close(int fd);
    // Replaces `to` atomically.
    virtual bool rename(const Directory& dir, const std::string& from, const std::string& to);
    virtual bool remove(const Directory& dir, const std::string& name);
    // True when a directory entry of that name exists (a symlink is not followed).
    virtual bool exists(const Directory& dir, const std::string& name);
    // True when the name is a regular file itself (not a symlink to one).
    virtual bool isPlainFile(const Directory& dir, const std::string& name);
    // The permission bits and group of a regular file (a symlink is not followed); nullopt when
    // there is none.
    virtual std::optional<FileMode> modeOf(const Directory& dir, const std::string& name);
    // Gives an open file the group (where this user may set it) and then the bits of `mode`,
    // whatever the umask. False when the bits could not be set.
    virtual bool setMode(int fd, const FileMode& mode);
    // Makes `to` a second name of `from`, failing (errno EEXIST) when `to` exists.
    virtual bool linkNew(const Directory& dir, const std::string& from, const std::string& to);
    // Makes renames in the directory that holds `name` durable.
    virtual bool syncDirectoryOf(const Directory& dir, const std::string& name);
    // An open-file-description lock on [start, start + length), taken without waiting. Such
    // locks belong to the open file, so two opens in one process exclude each other as two
    // processes do. An exclusive lock needs a descriptor open for writing.
    virtual bool tryLock(int fd, LockKind kind, std::uint64_t start, std::uint64_t length);
    virtual void unlock(int fd, std::uint64_t start, std::uint64_t length);
};

Env& systemEnv();

// Owns one descriptor of an Env.
class File {
  public:
    File() = default;
    File(Env& env, int fd) : env_(&env), fd_(fd) {}
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File();

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Closes now; false when the close failed (a failed close can lose written data).
    bool close();

  private:
    Env* env_ = nullptr;
    int fd_ = -1;
};

// A whole file mapped read-only, at most `limit` bytes of it. An empty file maps to an empty
// view. A mapping reserves no memory, so even a huge sparse file costs nothing until read.
class MappedFile {
  public:
    // `Whole` faults every page in at once (MAP_POPULATE), for a walk that reads them all
    // anyway; `OnDemand` for a reader of a few records.
    enum class Pages { OnDemand, Whole };
    static std::optional<MappedFile> open(Env& env, const Directory& dir, const std::string& path,
                                          std::uint64_t limit, Pages pages = Pages::OnDemand);
    MappedFile(MappedFile&& other) noexcept;
    MappedFile& operator=(MappedFile&& other) noexcept;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    ~MappedFile();

    const unsigned char* data() const { return data_; }
    std::size_t size() const { return size_; }
    // Which file was mapped (device and inode).
    std::uint64_t device() const { return device_; }
    std::uint64_t inode() const { return inode_; }
    // Lets this process's pages of [offset, offset + length) go (the file's pages stay in the
    // system's cache and come back when read again): a walk over a whole store then holds only
    // what it is reading, not the store.
    void release(std::size_t offset, std::size_t length) const;

  private:
    MappedFile(const unsigned char* data, std::size_t size, std::uint64_t device,
               std::uint64_t inode)
        : data_(data), size_(size), device_(device), inode_(inode) {}
    void unmap();
    const unsigned char* data_ = nullptr;
    std::size_t size_ = 0;
    std::uint64_t device_ = 0;
    std::uint64_t inode_ = 0;
};

struct ReadResult {
    enum class Status { Read, Missing, Failed };
    Status status = Status::Failed;
    std::string bytes;

    bool read() const { return status == Status::Read; }
};

// The size of an existing regular file; nullopt when it cannot be opened or asked.
std::optional<std::uint64_t> fileSize(Env& env, const Directory& dir, const std::string& path);

// The first `limit` bytes of a file (what its format can hold; the rest is never read nor
// allocated). A file that is not there is Missing; anything else that fails is Failed.
ReadResult readFile(Env& env, const Directory& dir, const std::string& path, std::size_t limit);

// Replaces the file with `bytes` so that a failure or a crash at any point leaves either the
// old content or the new: a fresh temporary file in the same directory (never a symlink),
// flushed, renamed over the old one, then the directory flushed. The new file keeps the mode
// and group of the one it replaces (another user's umask must not lock the others out), or,
// for a file not there before, takes those of `modeFrom` when that names a file.
// With DirectorySync::WhereSupported the replacement counts as made once the rename is done,
// whether or not the directory could be flushed (a file a user exports onto any file system).
// False with errno set to the cause of the failure.
enum class DirectorySync { Required, WhereSupported };
bool replaceFile(Env& env, const Directory& dir, const std::string& path, std::string_view bytes,
                 const std::string& modeFrom = {},
                 DirectorySync directorySync = DirectorySync::Required);

// The same replacement with the content made piece by piece, so that it never has to be in
// memory whole: `produce` hands each piece to the sink it is given, in order. The sink returns
// false once a write has failed (errno set); `produce` may stop then, and what it hands over
// later is dropped. `produce` returns false to give the replacement up (errno set to why). The
// old file stays as it was until the new one is complete and flushed; the temporary is removed
// on any failure.
using PieceSink = std::function<bool(std::string_view)>;
bool replaceFileStreamed(Env& env, const Directory& dir, const std::string& path,
                         const std::function<bool(const PieceSink&)>& produce,
                         const std::string& modeFrom = {},
                         DirectorySync directorySync = DirectorySync::Required);

// Creates a file that is not there with `bytes`, whole or not at all: written and flushed under
// a temporary name, then linked to `path`, which appears only complete. Made with the mode and
// group of `modeFrom` when that names a file.
enum class CreateResult { Created, Existed, Failed };
CreateResult createWhole(Env& env, const Directory& dir, const std::string& path,
                         std::string_view bytes, const std::string& modeFrom = {});

// How long an operation waits for a lock another process holds before it gives up.
inline constexpr std::chrono::milliseconds kLockWait{3000};

// A lock held for the span of one operation, on a file kept open for it.
class HeldLock {
  public:
    // Opens `path` (for writing when the lock is exclusive, creating it when `create`) and
    // waits up to `wait` for the lock. Check locked() afterwards.
    HeldLock(Env& env, const Directory& dir, const std::string& path, LockKind kind,
             std::uint64_t start, std::uint64_t length, bool create = false,
             std::chrono::milliseconds wait = kLockWait);
    // The lock on a file already open (invalid: not locked, not missing; the cause of the
    // caller's failed open is taken from errno).
    HeldLock(Env& env, File file, LockKind kind, std::uint64_t start, std::uint64_t length,
             std::chrono::milliseconds wait = kLockWait);
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;
    ~HeldLock();

    bool locked() const { return locked_; }
    // The file the lock was taken on, open for the operation's own reads and writes.
    int fd() const { return file_.get(); }
    // Missing: the file was not there (only when not created).
    bool missing() const { return missing_; }
    // The errno of an open that failed (fd() < 0), else 0.
    int openError() const { return openError_; }

  private:
    Env& env_;
    File file_;
    std::uint64_t start_;
    std::uint64_t length_;
    bool locked_ = false;
    bool missing_ = false;
    int openError_ = 0;
};

// Tries the lock until it is had or `wait` has passed.
bool lockWithin(Env& env, int fd, LockKind kind, std::uint64_t start, std::uint64_t length,
                std::chrono::milliseconds wait);

}  // namespace klio::kb
