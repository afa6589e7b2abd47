#pragma once
// The two files of one store (an index of offsets and an append-only record file) and the one
// locked step in which a save appends its record and updates the index on disk. Failures are
// reported, naming the file, and returned.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/endian.h"
#include "common/notices.h"
#include "common/textcodec.h"
#include "kb/env.h"
#include "kb/messages.h"
#include "kb/spravdict.h"

namespace klio::kb {

// All an index can hold: the count and 65 535 entries; bytes past them are never read.
inline constexpr std::size_t kMaxIndexBytes = 2 + 8 * TSpravDict::kMaxEntries;
// Records start below 4 GiB (32-bit offsets); no record runs on for more than 32 MiB.
inline constexpr std::uint64_t kMaxRecordsBytes = (std::uint64_t{1} << 32) + (1u << 25);
// Saves of one store exclude each other with the store's byte of the writers' lock file (see
// writers_lock.h), or, in a directory with no catalogue (tools that build a store), of the
// store's record file, past any record, so the lock never touches data.
inline constexpr std::uint64_t kStoreLockOffset = (std::uint64_t{1} << 40) + 16;

// Which version of a record a writer read: the offset its index entry named then, or no entry
// (nullopt), and the record's bytes as they were there (empty when they did not read). A save
// that expected one version while the index on disk names another would overwrite someone
// else's work.
//
// The bytes, not the offset, tell the version: compaction rewrites the record file and moves
// every record, so after one the offset read may name another author's newer version by
// chance, while the version read, if nobody replaced it, is found unchanged at a new offset.
struct Version {
    std::optional<std::uint32_t> offset;
    std::string bytes;
    bool operator==(const Version&) const = default;
};

// Under a store's writers' lock, during a save: whether the entry on disk still names the
// version a writer read, looked up in the record file the save appends to.
class VersionCheck {
  public:
    VersionCheck(Env& env, int records, std::uint64_t size)
        : env_(env), records_(records), size_(size) {}
    // True when the entry names no record and none was read, when it names the bytes read
    // (at any offset), or when it names nothing there is to lose: an offset at or past the end
    // of the record file (its file was removed or cut short). A version whose bytes did not
    // read (a damaged record) is known by its offset alone; compaction drops such entries.
    bool stillNames(const Version& read, std::optional<std::uint32_t> onDisk) const;
    // The errno of a read of the record file that failed meanwhile: nothing was confirmed.
    std::optional<int> failure() const { return failure_; }

  private:
    Env& env_;
    int records_;
    std::uint64_t size_;
    mutable std::optional<int> failure_;
};

// Which file a name stands for now (device and inode): compaction replaces a record file by
// renaming a new one over it, and a reader tells the two apart by this.
struct FileId {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const FileId&) const = default;
};
// nullopt when there is no plain file `name` in `dir` (a symlink there is not followed).
std::optional<FileId> fileIdOf(const Directory& dir, const std::string& name);

struct StoreFiles {
    std::string index;        // "urok.spr" / "test.spr"
    std::string records;      // "urok.txt" / "test.txt"
    std::string tempRecords;  // "urok2.txt" / "test2.txt": the new record file of a compaction
    std::string tempIndex;    // "urok2.spr" / "test2.spr": the new index of a compaction
    std::string catalogue;    // "predmets.txt", which holds the store's lock
    std::uint64_t lockByte;   // the store's own byte for that lock

    static StoreFiles lessons();
    static StoreFiles tests();
};

// Compaction renames the new record file into place first and the new index second. Between
// the two (or after a run that stopped there) the new index lies under its temporary name with
// no temporary record file: it is the index that matches the record file. Readers read it
// there; only a holder of the store's writers' lock may finish the rename.
bool compactionPending(const StoreFiles& files, Env& env, const Directory& dir);
// Under the store's writers' lock (which every compaction holds from start to end, so none is
// in progress): finishes an interrupted compaction and removes the temporaries of an abandoned
// one. False when a step failed.
bool recoverCompaction(const StoreFiles& files, Env& env, const Directory& dir);
// The store's writers' lock as compaction takes it (waiting up to kLockWait, as a save does);
// check locked(). Null in a directory with no catalogue, where no run is (a tool building a
// store): there is no one to take turns with.
std::unique_ptr<HeldLock> storeWritersLock(const StoreFiles& files, Env& env, const Directory& dir);

class RecordFiles {
  public:
    using IndexChange = std::function<void(TSpravDict&, std::uint32_t offset)>;
    // The offsets of the records of one batch, in the order they were given.
    using BatchChange = std::function<void(TSpravDict&, const std::vector<std::uint32_t>& offsets)>;

    RecordFiles(StoreFiles files, Notices& notices, Env& env, const Directory& dir)
        : files_(std::move(files)), notices_(notices), env_(env), dir_(dir) {}

    const StoreFiles& files() const { return files_; }

    // Empty when the index is missing. An index that exists but cannot be read or parsed is
    // reported, naming the file, and reads as empty; every write to the store is then refused.
    TSpravDict loadIndex() const;
    // Replaces the whole index (tools that build a store). False (reported) when not stored.
    bool saveIndex(const TSpravDict& index) const;
    // One step under the store's lock: appends the record, re-reads the index on disk, lets
    // `change` point it at the record's offset and writes it back. `merged` then holds the
    // index as written. False (reported; nothing is left changed) when any part failed.
    bool commit(std::string_view record, const IndexChange& change, TSpravDict& merged) const;
    // The same step for many records at once (a tool that loads a whole knowledge base): all
    // are appended and flushed together, then the index is written once. Either every record
    // is indexed or none is.
    bool commitBatch(const std::vector<std::string>& records, const BatchChange& change,
                     TSpravDict& merged) const;
    // The same step, taken only while `unchanged` holds for the index on disk, checked under
    // the lock before anything is written: a save over a version another author stored since
    // the editor read it (or a plan that was made) comes back Changed, nothing written.
    enum class Commit { Stored, NotStored, Changed };
    // `saved`, when given, gets the version each record now is, in order.
    using Unchanged = std::function<bool(const TSpravDict&, const VersionCheck&)>;
    Commit commitIfUnchanged(const std::vector<std::string>& records, const Unchanged& unchanged,
                             const BatchChange& change, TSpravDict& merged,
                             std::vector<Version>* saved = nullptr) const;
    // Under the store's lock: writes the index on disk back as it is (creating it when
    // missing, without bytes past its end), as a window that is left does.
    bool writeBack() const;
    // Under the store's lock: re-reads the index, lets `change` edit it and writes it back,
    // never shorter than it was (a shrunken index keeps its old tail, which readers ignore).
    bool rewriteIndex(const std::function<void(TSpravDict&)>& change) const;

    // The index as it is on disk now and the record file it belongs to (taken without a lock:
    // see the reasoning beside it). nullopt when the record file is missing or either cannot be
    // read.
    struct Snapshot {
        TSpravDict index;
        MappedFile records;
        FileId recordsId;
    };
    std::optional<Snapshot> snapshot() const;
    // The record file as it is now, for reading a record at a known offset (records are only
    // appended, so an offset once indexed stays valid until the next compaction).
    std::optional<MappedFile> openRecords() const;

    // One record (a TStringArray or a TypeTest) read at `offset` of a record file already
    // open; nullopt when the record is damaged or the offset past the end. `version`, when
    // given, gets the version read there (without bytes when the record did not read).
    template <typename Record>
    static std::optional<Record> recordAt(const MappedFile& records, std::uint32_t offset,
                                          const TextCodec& codec, Version* version = nullptr) {
        if (version) *version = Version{offset, {}};
        if (offset >= records.size()) return std::nullopt;
        le::Reader in(records.data() + offset, records.size() - offset);
        Record record;
        if (!record.read(in, codec)) return std::nullopt;
        if (version)
            version->bytes.assign(reinterpret_cast<const char*>(records.data() + offset),
                                  in.position());
        return record;
    }
    // One record read at `offset`; nullopt when the record file is missing or the record is
    // damaged.
    template <typename Record>
    std::optional<Record> readAt(std::uint32_t offset, const TextCodec& codec) const {
        const auto records = openRecords();
        if (!records) return std::nullopt;
        return recordAt<Record>(*records, offset, codec);
    }
    // A record as an editor opens it: the index on disk read now, the version to check a later
    // save against, and the key of its entry. Unreadable: the index or the
    // record its entry names cannot be read, so there is no text to offer for editing (a record
    // is reported here; an index is not, since loadIndex() reports it to every editor).
    template <typename Record>
    struct ForEditing {
        enum class Status { New, Read, Unreadable };
        Status status = Status::Unreadable;
        std::optional<Record> record;
        Version version;        // offset nullopt: no entry
        std::uint32_t key = 0;  // the entry's key, when there is one
    };
    template <typename Record, typename Find>
    ForEditing<Record> forEditing(const Find& find, const TextCodec& codec) const {
        ForEditing<Record> out;
        const auto now = pairedRead();
        if (!now) return out;
        const auto entry = find(now->index);
        if (!entry) {
            out.status = ForEditing<Record>::Status::New;
            return out;
        }
        out.key = now->index.key(*entry).value();
        const std::uint32_t offset = now->index.value(*entry).value();
        out.version = Version{offset, {}};
        if (now->records) out.record = recordAt<Record>(*now->records, offset, codec, &out.version);
        if (!out.record) {
            report(kbmsg::cannotRead(files_.records));
            return out;
        }
        out.status = ForEditing<Record>::Status::Read;
        return out;
    }

    // The record the index on disk names now, looked up with `find`; nullopt when there is none or
    // it cannot be read.
    template <typename Record, typename Find>
    std::optional<Record> current(const Find& find, const TextCodec& codec) const {
        const auto now = snapshot();
        if (!now) return std::nullopt;
        const auto entry = find(now->index);
        if (!entry) return std::nullopt;
        return recordAt<Record>(now->records, now->index.value(*entry).value(), codec);
    }

  private:
    // An index and the record file it belongs to (the file nullopt when missing); nullopt when
    // the index cannot be read, or a compaction kept replacing the pair while it was read.
    struct Paired {
        TSpravDict index;
        std::optional<MappedFile> records;
        std::optional<FileId> recordsId;
    };
    std::optional<Paired> pairedRead() const;
    // The store's writers' lock for one save; locked() reports when it was not had.
    HeldLock lock() const;
    bool locked(const HeldLock& lock) const;
    // The index on disk (empty when missing); nullopt when unreadable, after a report when
    // `reportFailure` (readers of one record stay quiet: the window's index load told).
    std::optional<TSpravDict> readIndex(bool reportFailure = true) const;
    // Replaces the index; bytes of the old file past the new index's end, up to `keepUpTo`,
    // stay as they were.
    bool writeIndex(const TSpravDict& index, std::size_t keepUpTo) const;
    void report(const Notice& notice) const { notices_.report(notice); }

    StoreFiles files_;
    Notices& notices_;
    Env& env_;
    const Directory& dir_;
};

}  // namespace klio::kb
