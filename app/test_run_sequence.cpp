/*
 * Drives one TestRun as a small state machine. The constructor can refuse at once, answerHard()
 * prepares the run and draws the first test, and answered() draws again until the third answer,
 * which is scored. runTestSequence() asks the edition at each open step and then reports the
 * refusal or the mark. A call made at the wrong step is ignored.
 */
#include "app/test_run_sequence.h"

#include "app/refusals.h"

namespace klio::app {

TestRunSequence::TestRunSequence(KnowledgeBase& kb, bool rating, RandomSource& random)
    : run_(kb, rating), random_(random) {
    if (run_.checkStudent()) {
        refusal_ = refusals::noStudent();
        step_ = Step::Refused;
    }
}

void TestRunSequence::answerHard(bool hard) {
    if (step_ != Step::AskHard) return;
    const auto refused = run_.prepare(hard);
    // A run with no lesson ends silently at Over. Any other refusal from prepare() here is
    // TooFewTests.
    if (refused == TestRun::Refusal::NoLesson) {
        step_ = Step::Over;
        return;
    }
    if (refused) {
        refusal_ = refusals::tooFewTests();
        step_ = Step::Refused;
        return;
    }
    drawNext();
}

void TestRunSequence::drawNext() {
    test_ = run_.draw(random_);
    step_ = Step::Answer;
}

void TestRunSequence::answered() {
    if (step_ != Step::Answer) return;
    // With kTestsPerRun = 3, the counts 1 and 2 draw again; the third answer finishes the run.
    if (++answered_ < TestRun::kTestsPerRun) {
        drawNext();
        return;
    }
    mark_ = run_.finish();
    step_ = Step::Mark;
}

void TestRunSequence::cutShort() {
    // Refused and Mark are left alone, so their notice or mark is still reported afterwards.
    if (!over()) step_ = Step::Over;
}

void runTestSequence(TestRunSequence& run, TestRunAnswers& edition) {
    while (!run.over()) {
        if (run.step() == TestRunSequence::Step::AskHard) {
            const std::optional<bool> hard = edition.askHard();
            if (hard)
                run.answerHard(*hard);
            else
                run.cutShort();
        } else if (edition.answer(run.test())) {
            run.answered();
        } else {
            run.cutShort();
        }
    }
    // A run that ends at Over reports nothing to the edition.
    if (run.step() == TestRunSequence::Step::Refused)
        edition.refuse(*run.refusal());
    else if (run.step() == TestRunSequence::Step::Mark)
        edition.showMark(run);
}

}  // namespace klio::app
