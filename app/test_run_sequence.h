#pragma once
// Self-test and rating test from the first question to the mark, as steps an edition answers one
// at a time: a window-based edition drives them with runTestSequence and its callbacks; an
// edition without a blocking interface (a web page per step) keeps the sequence and steps it.

#include <optional>
#include <string>

#include "app/test_run.h"
#include "common/notices.h"

namespace klio::app {

class TestRunSequence {
  public:
    enum class Step {
        AskHard,  // ask for the wanted mark, then answerHard()
        Answer,   // put test() (one attempt), then answered()
        Refused,  // over: refusal() says why
        Mark,     // over: show markText()
        Over      // over with nothing to tell (no lesson chosen, or cut short)
    };

    // Checks the student of a rating test at once. `random` must outlive the sequence.
    TestRunSequence(KnowledgeBase& kb, bool rating, RandomSource& random);

    Step step() const { return step_; }
    bool over() const { return step_ != Step::AskHard && step_ != Step::Answer; }

    // At AskHard: `hard` asks for the tests of increased difficulty (for the mark 5).
    void answerHard(bool hard);
    // At Answer: the test to put, and how many have been put before it (0..2).
    CatalogueCode test() const { return test_; }
    int answeredCount() const { return answered_; }
    // At Answer: the attempt at test() has its verdict; the next test is drawn, or the run
    // is scored and a rating test's mark written.
    void answered();
    // The edition's input ended: the run is over with no mark written.
    void cutShort();

    const std::optional<Notice>& refusal() const { return refusal_; }
    int mark() const { return mark_; }
    // A rating test whose mark the register refused (it has said why).
    bool markLost() const { return run_.markLost(); }
    std::string markText() const { return run_.markText(mark_); }

  private:
    void drawNext();

    TestRun run_;
    RandomSource& random_;
    Step step_ = Step::AskHard;
    std::optional<Notice> refusal_;
    CatalogueCode test_ = kNoCode;
    int answered_ = 0;
    int mark_ = 0;
};

// The edition's side of a blocking run.
class TestRunAnswers {
  public:
    virtual ~TestRunAnswers() = default;
    // The wish for a 5; nullopt when it was never answered (the input has ended).
    virtual std::optional<bool> askHard() = 0;
    // One attempt at `test`; false when the input ended while it was open.
    virtual bool answer(CatalogueCode test) = 0;
    virtual void refuse(const Notice& refusal) = 0;
    virtual void showMark(const TestRunSequence& run) = 0;
};

// Steps `run` to its end with the edition's answers.
void runTestSequence(TestRunSequence& run, TestRunAnswers& edition);

}  // namespace klio::app
