#include "app/run.h"

namespace klio::app {

bool Run::start() {
    return kb::startRun(lock_, env_);
}

bool storesTouched(const KnowledgeBase& kb) {
    return kb.state().testsTouched || kb.state().lessonsTouched;
}

CompactionOutcome compactTouchedStores(KnowledgeBase& kb, const CompactionView& view, Env& env) {
    const ProgramState& state = kb.state();
    CompactionOutcome outcome;
    const auto turn = [&](StoreKind kind, bool touched, std::optional<CompactResult>& result) {
        if (touched) {
            if (view.starting) view.starting(kind);
            result = compactStore(kind, view.progress, env, &outcome.failures);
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
