#pragma once
// Compaction rewrites a store so that its record file holds exactly one record per index
// entry, in index order, and re-points the index at the new offsets. It never loses the store:
// the new record file and the new index are written completely under temporary names and
// flushed to the disk, then renamed into place (records first, index second; a run stopped
// between the two renames is finished by the next use of the store, see recordfiles.h).

#include <functional>
#include <optional>

#include "common/state.h"
#include "kb/fileops.h"

namespace klio {

enum class StoreKind { Tests, Lessons };

enum class CompactResult {
    Done,
    Skipped,  // the store has no index file, or an index that does not parse
    Failed,   // a step failed; the old store (or, after the first rename, the new one) is whole
};

// Called before each record is copied, with the record's catalogue code (the low 16 bits of
// its key); the desktop edition shows the names of that code.
using CompactionProgress = std::function<void(StoreKind, CatalogueCode)>;

CompactResult compactStore(StoreKind kind, const CompactionProgress& progress = {},
                           kb::FileOps& ops = kb::systemFileOps());

struct CompactionOutcome {
    std::optional<CompactResult> tests;  // nullopt: the store was not touched
    std::optional<CompactResult> lessons;
};

// The end of a run: the test store if it was touched, then the lesson store if it was.
CompactionOutcome compactTouchedStores(const ProgramState& state,
                                       const CompactionProgress& progress = {},
                                       kb::FileOps& ops = kb::systemFileOps());

}  // namespace klio
