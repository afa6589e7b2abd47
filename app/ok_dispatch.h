#pragma once
// What OK runs in each work mode. An edition plugs in one runner per mode it has (an empty one
// runs nothing); the rule of Development mode lives here once: nothing while it is locked, the
// chosen test's authoring before the chosen lesson's, and a refusal when neither is chosen.

#include <functional>

#include "app/dev_lock.h"
#include "app/knowledge_base.h"

namespace klio::app {

struct ModeRunners {
    std::function<void()> testEditor;
    std::function<void()> lessonEditor;
    std::function<void()> study;
    std::function<void(bool rating)> testRun;  // self-test (false) and rating test (true)
    std::function<void()> external;            // the desktop edition's external programs
};

// Runs the runner of the work mode in `kb`'s state (workMode); refusals go to its notices.
void runOk(KnowledgeBase& kb, const DevLock& lock, const ModeRunners& runners);

}  // namespace klio::app
