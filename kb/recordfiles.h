#pragma once
// The two files of one store (an index of offsets and an append-only record file) and the
// file work both stores share. Failed writes are reported, naming the file, and returned.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/notices.h"
#include "kb/fileio.h"
#include "kb/fileops.h"
#include "kb/spravdict.h"

namespace klio::kb {

struct StoreFiles {
    std::string index;        // "urok.spr" / "test.spr"
    std::string records;      // "urok.txt" / "test.txt"
    std::string tempRecords;  // "urok2.txt" / "test2.txt": the new record file of a compaction
    std::string tempIndex;    // "urok2.spr" / "test2.spr": the new index of a compaction

    static StoreFiles lessons();
    static StoreFiles tests();
};

// Compaction renames the new record file into place first and the new index second. A run that
// stopped between the two left the new index under its temporary name with no temporary
// record file: finish it. A temporary index beside a temporary record file is an unfinished
// compaction whose old store is still whole: drop it. Returns the index file to read.
std::string finishInterruptedCompaction(const StoreFiles& files, FileOps& ops);

class RecordFiles {
  public:
    RecordFiles(StoreFiles files, Notices& notices) : files_(std::move(files)), notices_(notices) {}

    const StoreFiles& files() const { return files_; }

    // Empty when the index is missing, unreadable or truncated.
    TSpravDict loadIndex() const;
    bool saveIndex(const TSpravDict& index) const;
    // Appends one record; its offset, or nullopt (reported) when the bytes were not stored.
    std::optional<std::uint32_t> appendRecord(std::string_view bytes) const;
    // The record file mapped for reading, or nullopt when it cannot be opened.
    std::optional<MappedFile> openRecords() const;
    // Reads the index from disk, lets `change` edit it and writes it back over the old bytes
    // without shortening the file (a shrunken index leaves its old tail, which readers ignore).
    bool rewriteIndex(const std::function<void(TSpravDict&)>& change) const;

  private:
    StoreFiles files_;
    Notices& notices_;
};

}  // namespace klio::kb
