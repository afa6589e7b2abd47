#include "kb/store_files.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <limits>
#include <memory>

#include "kb/file_names.h"
#include "kb/messages.h"
#include "kb/writers_lock.h"

namespace klio::kb {

StoreFiles StoreFiles::lessons() {
    return {kLessonIndexFile,          kLessonRecordsFile, kLessonCompactedRecordsFile,
            kLessonCompactedIndexFile, kCatalogueFile,     kStoreLockOffset};
}
StoreFiles StoreFiles::tests() {
    return {kTestIndexFile,          kTestRecordsFile, kTestCompactedRecordsFile,
            kTestCompactedIndexFile, kCatalogueFile,   kStoreLockOffset + 1};
}

std::optional<FileId> fileIdOf(const Directory& dir, const std::string& name) {
    struct stat st {};
    // Only a plain file at the name is a record file; anything else is left to the open,
    // which refuses it and says so.
    if (::fstatat(dir.fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return FileId{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

std::unique_ptr<HeldLock> storeWritersLock(const StoreFiles& files, Env& env,
                                           const Directory& dir) {
    if (!env.exists(dir, files.catalogue)) return nullptr;
    return std::unique_ptr<HeldLock>(
        new HeldLock(writersLock(env, dir, files.catalogue, files.lockByte, 1)));
}

bool compactionPending(const StoreFiles& files, Env& env, const Directory& dir) {
    // Only a plain file can be a compaction's: a symlink there was planted, not written by us.
    return env.isPlainFile(dir, files.tempIndex) && !env.exists(dir, files.tempRecords);
}

bool recoverCompaction(const StoreFiles& files, Env& env, const Directory& dir) {
    if (compactionPending(files, env, dir))
        return env.rename(dir, files.tempIndex, files.index) &&
               env.syncDirectoryOf(dir, files.index);
    // Left by a compaction that stopped before its first rename (the old store is whole), or
    // planted. The temporary index goes first, as alone it would read as a finished compaction.
    bool ok = true;
    if (env.exists(dir, files.tempIndex)) ok = env.remove(dir, files.tempIndex);
    if (ok && env.exists(dir, files.tempRecords)) ok = env.remove(dir, files.tempRecords);
    return ok;
}

HeldLock RecordFiles::lock() const {
    if (env_.exists(dir_, files_.catalogue))
        return writersLock(env_, dir_, files_.catalogue, files_.lockByte, 1);
    return HeldLock(env_, dir_, files_.records, LockKind::Exclusive, files_.lockByte, 1, true);
}

bool RecordFiles::locked(const HeldLock& lock) const {
    if (lock.locked()) return true;
    // The lock lives in another file, but what failed is a save into this store: the user is
    // told of the store's file, and why (no right to write the base, or another save).
    report(lock.fd() < 0 ? kbmsg::withCause(kbmsg::cannotWrite(files_.records), lock.openError())
                         : kbmsg::busy(files_.records));
    return false;
}

std::optional<TSpravDict> RecordFiles::readIndex(bool reportFailure) const {
    const std::string& path =
        compactionPending(files_, env_, dir_) ? files_.tempIndex : files_.index;
    const ReadResult file = readFile(env_, dir_, path, kMaxIndexBytes);
    if (file.status == ReadResult::Status::Missing) return TSpravDict{};
    TSpravDict index;
    le::Reader in(file.bytes);
    if (!file.read() || !index.read(in)) {
        if (reportFailure) report(kbmsg::cannotRead(files_.index));
        return std::nullopt;
    }
    return index;
}

TSpravDict RecordFiles::loadIndex() const {
    return readIndex().value_or(TSpravDict{});
}

bool RecordFiles::writeIndex(const TSpravDict& index, std::size_t keepUpTo) const {
    // A run that stopped inside a compaction left the current index under the temporary name:
    // writing the old name would pair it with the new records.
    if (compactionPending(files_, env_, dir_)) {
        report(kbmsg::cannotWrite(files_.index));
        return false;
    }
    std::string bytes = index.bytes();
    if (bytes.size() < keepUpTo) {
        const ReadResult old = readFile(env_, dir_, files_.index, keepUpTo);
        if (old.read() && old.bytes.size() > bytes.size()) bytes += old.bytes.substr(bytes.size());
    }
    if (replaceFile(env_, dir_, files_.index, bytes, files_.catalogue)) return true;
    report(kbmsg::withCause(kbmsg::cannotWrite(files_.index), errno));
    return false;
}

bool VersionCheck::stillNames(const Version& read, std::optional<std::uint32_t> onDisk) const {
    if (!read.offset || !onDisk) return read.offset == onDisk;
    // Nothing readable there: no one's version would be lost.
    if (*onDisk >= size_) return true;
    // A record that did not read when it was read (an import replacing a damaged text) is
    // known only by where it was.
    if (read.bytes.empty()) return *read.offset == *onDisk;
    if (size_ - *onDisk < read.bytes.size()) return false;
    // A record is read from its first byte to its own end: a record that begins with every
    // byte of the one read is that record.
    std::string there(read.bytes.size(), '\0');
    const long long got = env_.readAt(records_, *onDisk, there.data(), there.size());
    if (got < 0) {
        failure_ = errno;
        return false;
    }
    return static_cast<std::size_t>(got) == there.size() && there == read.bytes;
}

bool RecordFiles::saveIndex(const TSpravDict& index) const {
    const auto held = lock();
    if (!locked(held)) return false;
    return readIndex() && writeIndex(index, 0);
}

bool RecordFiles::writeBack() const {
    const auto held = lock();
    if (!locked(held)) return false;
    const auto index = readIndex();
    return index && writeIndex(*index, 0);
}

bool RecordFiles::commit(std::string_view record, const IndexChange& change,
                         TSpravDict& merged) const {
    return commitBatch(
        {std::string(record)},
        [&](TSpravDict& index, const std::vector<std::uint32_t>& offsets) {
            change(index, offsets.front());
        },
        merged);
}

bool RecordFiles::commitBatch(const std::vector<std::string>& records, const BatchChange& change,
                              TSpravDict& merged) const {
    return commitIfUnchanged(records, {}, change, merged) == Commit::Stored;
}

RecordFiles::Commit RecordFiles::commitIfUnchanged(const std::vector<std::string>& records,
                                                   const Unchanged& unchanged,
                                                   const BatchChange& change, TSpravDict& merged,
                                                   std::vector<Version>* saved) const {
    constexpr Commit kFailed = Commit::NotStored;
    const auto held = lock();
    if (!locked(held)) return kFailed;
    auto index = readIndex();
    if (!index) return kFailed;
    // A record file made now gets the catalogue's mode and group, not this writer's umask.
    const bool made = !env_.exists(dir_, files_.records);
    const File out(env_, env_.openOrCreate(dir_, files_.records));
    if (out.valid() && made) {
        if (const auto mode = env_.modeOf(dir_, files_.catalogue)) env_.setMode(out.get(), *mode);
    }
    if (!out.valid()) {
        report(kbmsg::withCause(kbmsg::cannotWrite(files_.records), errno));
        return kFailed;
    }
    // Under the lock no other save appends: the end of the file is the first record's offset.
    const auto end = env_.size(out.get());
    if (!end) {
        report(kbmsg::cannotWrite(files_.records));
        return kFailed;
    }
    if (unchanged) {
        // The versions are looked up in the file this save appends to, which no compaction
        // replaces while the lock is held.
        const VersionCheck check(env_, out.get(), *end);
        const bool same = unchanged(*index, check);
        if (const auto cause = check.failure()) {
            report(kbmsg::withCause(kbmsg::cannotRead(files_.records), *cause));
            return kFailed;
        }
        if (!same) return Commit::Changed;
    }
    std::string bytes;
    std::vector<std::uint32_t> offsets;
    offsets.reserve(records.size());
    for (const std::string& record : records) {
        offsets.push_back(static_cast<std::uint32_t>(*end + bytes.size()));
        bytes += record;
    }
    // Offsets are 32 bits in the index: a record that would not be addressable is refused.
    if (*end + bytes.size() > std::numeric_limits<std::uint32_t>::max()) {
        report(kbmsg::cannotWrite(files_.records));
        return kFailed;
    }
    const auto offset = static_cast<std::uint32_t>(*end);
    if (!env_.writeAt(out.get(), offset, bytes.data(), bytes.size()) || !env_.sync(out.get())) {
        const int cause = errno;  // a full disk, a file-size limit, ...
        // Leave no torn record behind.
        env_.truncate(out.get(), offset);
        report(kbmsg::withCause(kbmsg::cannotWrite(files_.records), cause));
        return kFailed;
    }
    change(*index, offsets);
    // A record whose entry was not written stays as dead bytes that compaction drops: the
    // index may be in place even when a later step (the directory flush) failed.
    if (!writeIndex(*index, 0)) return kFailed;
    merged = std::move(*index);
    if (saved) {
        saved->clear();
        for (std::size_t i = 0; i < records.size(); ++i)
            saved->push_back(Version{offsets[i], records[i]});
    }
    return Commit::Stored;
}

bool RecordFiles::rewriteIndex(const std::function<void(TSpravDict&)>& change) const {
    const auto held = lock();
    if (!locked(held)) return false;
    auto index = readIndex();
    if (!index) return false;
    change(*index);
    return writeIndex(*index, kMaxIndexBytes);
}

// Readers take no lock, so that no one who may only read can make a writer wait.
//
// Saves: a save appends its records and flushes them before the index that names them is
// renamed in, and the record file only grows between compactions: an index read first names
// only records that are already whole in the record file opened after it, however many saves
// come between. A reader never sees half an index (it is replaced by a rename, never written in
// place).
//
// Compaction, the one step that rewrites records, no longer waits for readers. It writes the
// new record file and the new index whole under temporary names, renames the record file in
// (T1), then the index (T2). Between T1 and T2 the name of the index still stands for the old
// one, but the new one is found under its temporary name (compactionPending), and read there.
// A reader opens the record file before it reads the index and maps it after, and then checks
// that the open file, the mapped one and the file the name stands for now are one (device,
// inode). A file a compaction replaced is gone for good (none is ever renamed back), and the
// reader's open keeps the first file's inode in use, so no later file can carry its numbers:
// when they agree, the name stood for that file from the open to the check, all through the
// index read. (Numbers taken by name alone would not do: a file system hands a freed inode to
// the next file made, so two compactions later the name may carry the first file's numbers
// again.) The index read in that span:
// - if that file is the old one, T1 came after the index was read, so T2 had not come either
//   and no new index was there to be found (the temporary one is written before T1, but
//   beside the temporary record file, which is no pending state): the old index;
// - if it is the new one, T1 came before, so the index read was the new one, under one name
//   or the other (a temporary index that vanished between the look and the read is read again).
// When they disagree a compaction replaced the record file meanwhile: the reader reads both
// again. A reader that holds a mapping keeps the file it mapped (a replaced file lives on
// until unmapped), so records read through it stay whole.
std::optional<RecordFiles::Paired> RecordFiles::pairedRead() const {
    constexpr int kTries = 16;
    for (int attempt = 0; attempt < kTries; ++attempt) {
        const File pin(env_, env_.openExisting(dir_, files_.records, Env::Access::Read));
        std::optional<FileId> pinned;
        struct stat st {};
        if (pin.valid() && ::fstat(pin.get(), &st) == 0)
            pinned = FileId{static_cast<std::uint64_t>(st.st_dev),
                            static_cast<std::uint64_t>(st.st_ino)};
        const bool pending = compactionPending(files_, env_, dir_);
        const ReadResult file =
            readFile(env_, dir_, pending ? files_.tempIndex : files_.index, kMaxIndexBytes);
        if (pending && file.status == ReadResult::Status::Missing) continue;  // T2 came
        TSpravDict index;
        if (file.status != ReadResult::Status::Missing) {
            le::Reader in(file.bytes);
            if (!file.read() || !index.read(in)) return std::nullopt;
        }
        auto records = MappedFile::open(env_, dir_, files_.records, kMaxRecordsBytes);
        std::optional<FileId> mapped;
        if (records) mapped = FileId{records->device(), records->inode()};
        const auto now = fileIdOf(dir_, files_.records);
        if (pinned != mapped || mapped != now) continue;  // a compaction replaced it meanwhile
        return Paired{std::move(index), std::move(records), now};
    }
    return std::nullopt;
}

std::optional<RecordFiles::Snapshot> RecordFiles::snapshot() const {
    auto now = pairedRead();
    if (!now || !now->records || !now->recordsId) return std::nullopt;
    return Snapshot{std::move(now->index), std::move(*now->records), *now->recordsId};
}

std::optional<MappedFile> RecordFiles::openRecords() const {
    return MappedFile::open(env_, dir_, files_.records, kMaxRecordsBytes);
}

}  // namespace klio::kb
