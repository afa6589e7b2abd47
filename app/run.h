#pragma once
// The life of one run of an edition over its knowledge base. At the start it takes the base's
// lock shared, after (when no other run is there) finishing an interrupted compaction and
// clearing what a killed program left; at the end the stores the run touched are compacted
// (tests first), at once or when the user accepts the offer, or the compaction is put off.
// The editions reach the knowledge base's lock and its compaction only through here.

#include <functional>

#include "app/knowledge_base.h"
#include "kb/compaction.h"
#include "kb/env.h"
#include "kb/kb_lock.h"

namespace klio::app {

// The file seam, for editions whose tests fail its calls.
using Env = kb::Env;
using kb::systemEnv;

class Run {
  public:
    explicit Run(Env& env = systemEnv()) : env_(env), lock_(env) {}
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    // Takes the knowledge base of the current directory for the run, held until the run object
    // is gone. False when it cannot be had: startRefusal() says why.
    bool start();

  private:
    Env& env_;
    kb::KnowledgeBaseLock lock_;
};

// What an edition shows while the touched stores are compacted.
struct CompactionView {
    CompactionProgress progress;               // before each record is copied
    std::function<void(StoreKind)> starting;   // before a touched store is compacted
    std::function<void(StoreKind)> turnEnded;  // after each store's turn, touched or not
};

// Whether the run touched a store, so that there is a compaction to do or to offer.
bool storesTouched(const KnowledgeBase& kb);
// The test store if it was touched, then the lesson store if it was.
CompactionOutcome compactTouchedStores(KnowledgeBase& kb, const CompactionView& view = {},
                                       Env& env = systemEnv());
// The offer of the compaction has been made (taken or not): it is not made again in this run.
void compactionOffered(KnowledgeBase& kb);

}  // namespace klio::app
