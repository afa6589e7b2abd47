#pragma once
// Carries out an import plan through the store operations the editions use: the catalogue's
// adds, then the lesson texts and test records appended in batches (each batch one locked step
// of its store).

#include <functional>

#include "app/knowledge_base.h"
#include "kliokb/io.h"
#include "kliokb/transfer_model.h"
#include "kliokb/transfer_plan.h"

namespace klio::kliokb::transfer {

struct ImportDone {
    ImportCounts added;
    ImportCounts updated;
};

// Called after each lesson of the file with how many are done.
using ImportProgress = std::function<void(int done, int total)>;

// Stops at the first failure the data layer reports to `notices` (which must be the knowledge
// base's) and returns false; `done` then says what had been stored. Marks the stores it
// appended to as touched, for the compaction at the end.
bool applyImport(app::KnowledgeBase& kb, StreamNotices& notices, const TransferBase& file,
                 const ImportPlan& plan, const ImportProgress& progress, ImportDone& done);

}  // namespace klio::kliokb::transfer
