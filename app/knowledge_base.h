#pragma once
// One knowledge base as an edition works with it: the catalogue and the register over their files
// in the current directory, the stores, and the context they report through. Built once per
// edition, so that every window reaches the stores with the edition's own code page.

#include <optional>

#include "app/collapsing_notices.h"
#include "app/edition.h"
#include "common/notices.h"
#include "common/state.h"
#include "kb/catalogue.h"
#include "kb/compaction.h"
#include "kb/lessonstore.h"
#include "kb/teststore.h"
#include "register/register.h"

namespace klio::app {

class KnowledgeBase {
  public:
    static constexpr const char* kCatalogueFile = "predmets.txt";
    static constexpr const char* kRegisterFile = "jurnal.txt";

    // Opens (creating when missing) "predmets.txt" and "jurnal.txt" in the current directory,
    // in the edition's order. Notices go to `notices` (collapsed while a list is read, see
    // collapsingNotices). All references must outlive the knowledge base.
    KnowledgeBase(Edition edition, Notices& notices, ListRefresh& refresh, ProgramState& state);
    KnowledgeBase(const KnowledgeBase&) = delete;
    KnowledgeBase& operator=(const KnowledgeBase&) = delete;

    Edition edition() const { return edition_; }
    const EditionRules& rules() const { return rules_; }
    const KbContext& context() const { return context_; }
    ProgramState& state() const { return context_.state; }
    Notices& notices() const { return context_.notices; }
    CollapsingNotices& collapsingNotices() { return notices_; }
    const TextCodec& codec() const { return context_.codec; }

    Catalogue& catalogue() { return *catalogue_; }
    Register& journal() { return *journal_; }
    LessonStore lessonStore() const;
    TestStore testStore() const;

    // What the compaction at the end of the run did, for the edition to tell once its user
    // interface is gone.
    CompactionOutcome& compaction() { return compaction_; }

  private:
    Edition edition_;
    EditionRules rules_;
    CollapsingNotices notices_;
    KbContext context_;
    std::optional<Register> journal_;
    std::optional<Catalogue> catalogue_;
    CompactionOutcome compaction_{};
};

}  // namespace klio::app
