#include "app/ok_dispatch.h"

#include "app/refusals.h"

namespace klio::app {
namespace {

void run(const std::function<void()>& runner) {
    if (runner) runner();
}

}  // namespace

void runOk(KnowledgeBase& kb, const DevLock& lock, const ModeRunners& runners) {
    const ProgramState& state = kb.state();
    switch (state.workMode) {
        case kModeDevelopment:
            if (!lock.unlocked()) return;
            if (code::test(state.currentCode) != code::kNone)
                run(runners.testEditor);
            else if (code::lesson(state.currentCode) != code::kNone)
                run(runners.lessonEditor);
            else
                kb.notices().report(refusals::nothingToDevelop());
            return;
        case kModeStudy:
            run(runners.study);
            return;
        case kModeSelfTest:
        case kModeRating:
            if (runners.testRun) runners.testRun(state.workMode == kModeRating);
            return;
        case kModeExternal:
            run(runners.external);
            return;
        default:
            return;
    }
}

}  // namespace klio::app
