/*
 * Runs one attempt at a test against the run score held in the program state. The constructor
 * loads the stored record and starts the countdown only for a found test with a positive limit.
 * tick() turns timer ticks into seconds and ends the attempt at zero. takeHint() and check()
 * change the score only while the stage is still Answering.
 */
#include "app/attempt.h"

#include "app/answer_check.h"
#include "app/test_run.h"

namespace klio::app {

Attempt::Attempt(KnowledgeBase& kb, CatalogueCode test)
    : state_(kb.state()),
      page_(kb.codec().kind() == TextCodec::Kind::Ansi ? AnswerCodePage::Ansi1251
                                                       : AnswerCodePage::Oem866),
      ticksPerSecond_(kb.rules().ticksPerSecond),
      record_(test) {
    // The test as stored now, under the store's lock: a save by another program is seen.
    if (auto stored = kb.testStore().test(test)) {
        record_ = std::move(*stored);
        found_ = true;
    }
    remaining_ = record_.time;
    counting_ = limited();
}

Attempt::Tick Attempt::tick() {
    if (!counting_) return Tick::Nothing;
    ++ticks_;
    // Only every ticksPerSecond_-th tick takes a second off: at 18 ticks a second, the 18th, 36th
    // and later multiples each count one.
    if (ticks_ % ticksPerSecond_ != 0) return Tick::Nothing;
    --remaining_;
    if (remaining_ != 0) return Tick::SecondPassed;
    counting_ = false;
    stage_ = Stage::TimedOut;
    return Tick::TimedOut;
}

bool Attempt::takeHint() {
    if (stage_ != Stage::Answering || hintTaken_) return false;
    addToScore(state_.runScore, -kHintCost);
    hintTaken_ = true;
    return true;
}

Attempt::Stage Attempt::check(std::string_view typed) {
    if (stage_ != Stage::Answering) return stage_;
    counting_ = false;
    if (found_ && answerMatches(record_.answer, typed, page_)) {
        stage_ = Stage::Correct;
        addToScore(state_.runScore, 1.0);
        // A right answer earns 1 plus the share of time left: 30 of 60 seconds left adds 0.5,
        // making 1.5. An unlimited test counts as all of its time left.
        const double left =
            record_.time == 0 ? 1.0
                              : static_cast<double>(remaining_) / static_cast<double>(record_.time);
        addToScore(state_.runScore, left);
    } else {
        stage_ = Stage::Wrong;
    }
    return stage_;
}

}  // namespace klio::app
