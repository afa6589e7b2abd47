#pragma once
// Compaction rewrites a store so that its record file holds exactly one record per index
// entry, in index order, and re-points the index at the new offsets. It never loses the store:
// the new record file and the new index are written completely under temporary names and
// flushed to the disk, then renamed into place (records first, index second; a run stopped
// between the two renames is finished by the next run alone with the knowledge base, see
// store_files.h). It takes turns with the store's saves on their writers' lock, and waits for
// no reader.

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "common/state.h"
#include "kb/env.h"
#include "kb/kb_lock.h"

namespace klio {

enum class StoreKind { Tests, Lessons };

enum class CompactResult {
    Done,
    Skipped,  // the store has no index file, or an index that does not parse
    PutOff,   // another writer held the store past the wait: it stays as it is, valid
    Failed,   // a step failed; the old store (or, after the first rename, the new one) is whole
};

// Called before each record is copied, with the record's catalogue code (the low 16 bits of
// its key); the desktop edition shows the names of that code.
using CompactionProgress = std::function<void(StoreKind, CatalogueCode)>;

// Compacts the store of the knowledge base in `dir`. Every step that failed is added to
// `failures` (when given) as one line naming the file.
CompactResult compactStore(StoreKind kind, kb::Env& env, const kb::Directory& dir,
                           const CompactionProgress& progress = {},
                           std::vector<std::string>* failures = nullptr);

struct CompactionOutcome {
    std::optional<CompactResult> tests;  // nullopt: the store was not touched
    std::optional<CompactResult> lessons;
    std::vector<std::string> failures;  // every failed step, one line each

    bool failed() const {
        return tests == CompactResult::Failed || lessons == CompactResult::Failed;
    }
};

// Compacts each store of `kinds` in the order given; the outcome has a result for each of them
// and none for the others. Which stores a run compacts at its end the application decides.
CompactionOutcome compactStores(std::initializer_list<StoreKind> kinds, kb::Env& env,
                                const kb::Directory& dir, const CompactionProgress& progress = {});

}  // namespace klio
