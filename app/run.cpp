#include "app/run.h"

namespace klio::app {

bool storesTouched(const KnowledgeBase& kb) {
    return kb.state().testsTouched || kb.state().lessonsTouched;
}

CompactionOutcome compactTouchedStores(KnowledgeBase& kb, const CompactionView& view) {
    const ProgramState& state = kb.state();
    CompactionOutcome outcome;
    const auto turn = [&](StoreKind kind, bool touched, std::optional<CompactResult>& result) {
        if (touched) {
            if (view.starting) view.starting(kind);
            result = kb.compactStore(kind, view.progress, &outcome.failures);
        }
        if (view.turnEnded) view.turnEnded(kind);
    };
    turn(StoreKind::Tests, state.testsTouched, outcome.tests);
    turn(StoreKind::Lessons, state.lessonsTouched, outcome.lessons);
    return outcome;
}

void compactionOffered(KnowledgeBase& kb) {
    kb.state().testsTouched = false;
    kb.state().lessonsTouched = false;
}

}  // namespace klio::app
