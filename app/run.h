#pragma once
// The life of one run of an edition over its knowledge base. At the start the knowledge base
// takes its lock shared (KnowledgeBase::startRun, held until the knowledge base is gone); at
// the end the stores the run touched are compacted (tests first), at once or when the user
// accepts the offer, or the compaction is put off. The editions reach the knowledge base's
// lock and its compaction only through here and KnowledgeBase.

#include <functional>

#include "app/knowledge_base.h"
#include "kb/compaction.h"
#include "kb/directory.h"
#include "kb/env.h"

namespace klio::app {

// The file seam, for editions whose tests fail its calls, and the directory it names files in.
using Env = kb::Env;
using Directory = kb::Directory;
using kb::systemEnv;

// What an edition shows while the touched stores are compacted.
struct CompactionView {
    CompactionProgress progress;               // before each record is copied
    std::function<void(StoreKind)> starting;   // before a touched store is compacted
    std::function<void(StoreKind)> turnEnded;  // after each store's turn, touched or not
};

// Whether the run touched a store, so that there is a compaction to do or to offer.
bool storesTouched(const KnowledgeBase& kb);
// The test store if it was touched, then the lesson store if it was, each through
// KnowledgeBase::compactStore.
CompactionOutcome compactTouchedStores(KnowledgeBase& kb, const CompactionView& view = {});
// The offer of the compaction has been made (taken or not): it is not made again in this run.
void compactionOffered(KnowledgeBase& kb);

}  // namespace klio::app
