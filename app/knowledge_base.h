#pragma once
// One knowledge base as an edition works with it: the directory it lives in, the catalogue and
// the register over their files there, the stores, the lock its run holds, and the context
// they report through. Built once per edition (a server builds one per base it serves), so
// that every window reaches the stores with the edition's own code page. Nothing here depends
// on the process's current directory: several knowledge bases may be open at once, each used
// from its own thread.

#include <optional>

#include "app/collapsing_notices.h"
#include "app/edition.h"
#include "common/notices.h"
#include "common/state.h"
#include "kb/catalogue.h"
#include "kb/compaction.h"
#include "kb/directory.h"
#include "kb/env.h"
#include "kb/file_names.h"
#include "kb/kb_lock.h"
#include "kb/lessonstore.h"
#include "kb/teststore.h"
#include "register/register.h"

namespace klio::app {

class KnowledgeBase {
  public:
    static constexpr const char* kCatalogueFile = kb::kCatalogueFile;
    static constexpr const char* kRegisterFile = kb::kRegisterFile;

    // Opens (creating when missing) "predmets.txt" and "jurnal.txt" in `dir`, in the edition's
    // order, every file call through `env`. Notices go to `notices` (collapsed while a list is
    // read, see collapsingNotices). All references must outlive the knowledge base.
    KnowledgeBase(Edition edition, Notices& notices, ListRefresh& refresh, ProgramState& state,
                  kb::Env& env, kb::Directory dir);
    KnowledgeBase(const KnowledgeBase&) = delete;
    KnowledgeBase& operator=(const KnowledgeBase&) = delete;

    Edition edition() const { return edition_; }
    const EditionRules& rules() const { return rules_; }
    const KbContext& context() const { return context_; }
    ProgramState& state() const { return context_.state; }
    Notices& notices() const { return context_.notices; }
    CollapsingNotices& collapsingNotices() { return notices_; }
    const TextCodec& codec() const { return context_.codec; }
    kb::Env& env() const { return env_; }
    const kb::Directory& directory() const { return dir_; }

    Catalogue& catalogue() { return *catalogue_; }
    Register& journal() { return *journal_; }
    LessonStore lessonStore() const;
    TestStore testStore() const;

    // The start of a run over this knowledge base (see kb::startRun): false when the lock was
    // not had. The run holds it until the knowledge base is destroyed.
    bool startRun();
    bool running() const { return runLock_.held(); }

    // Works on `dir` from now on: the catalogue and the register use its files (which the
    // caller has made there), and a run's hold moves with it. False when the run could not
    // take the new base's lock (a compaction there): work goes on, and a compaction at the
    // end waits for nothing.
    bool moveTo(kb::Directory dir);

    // Compacts one store (taking turns with the saves on its writers' lock; the run's own lock
    // is not needed). The stores a run touched are compacted by app::compactTouchedStores.
    CompactResult compactStore(StoreKind kind, const CompactionProgress& progress = {},
                               std::vector<std::string>* failures = nullptr);

    // What the compaction at the end of the run did, for the edition to tell once its user
    // interface is gone.
    CompactionOutcome& compaction() { return compaction_; }

  private:
    Edition edition_;
    EditionRules rules_;
    CollapsingNotices notices_;
    kb::Env& env_;
    // Declared before everything that keeps a reference to it.
    kb::Directory dir_;
    KbContext context_;
    kb::KnowledgeBaseLock runLock_;
    std::optional<Register> journal_;
    std::optional<Catalogue> catalogue_;
    CompactionOutcome compaction_{};
};

}  // namespace klio::app
