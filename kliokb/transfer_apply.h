#pragma once
// Carries out an import plan in three locked steps, each all or nothing: the new names go into
// the catalogue in one write, then every lesson text in one batch of the lesson store, then
// every test record in one batch of the test store. A text or record that another program
// saved after the plan read it is left as that program saved it.

#include <functional>
#include <vector>

#include "app/knowledge_base.h"
#include "kliokb/io.h"
#include "kliokb/transfer_model.h"
#include "kliokb/transfer_plan.h"

namespace klio::kliokb::transfer {

struct ImportDone {
    // The steps that were written, in order: a failed step leaves the later ones unwritten.
    enum class Step { Nothing, Names, Texts, Tests };
    Step written = Step::Nothing;
    ImportCounts added;
    ImportCounts updated;
    // Lessons and tests left as another program saved them meanwhile.
    std::vector<CatalogueCode> keptLessons;
    std::vector<CatalogueCode> keptTests;
};

// Called after each step with how many of the file's lessons are done.
using ImportProgress = std::function<void(int done, int total)>;

// Stops at the first failure (reported to `notices`, which must be the knowledge base's) and
// returns false; `done` then says which steps had been written. Marks the stores it appended
// to as touched, for the compaction at the end.
bool applyImport(app::KnowledgeBase& kb, StreamNotices& notices, const TransferBase& file,
                 const ImportPlan& plan, const ImportProgress& progress, ImportDone& done);

}  // namespace klio::kliokb::transfer
