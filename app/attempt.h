#pragma once
// One attempt at one test: the countdown, the hint and the verdict, and what each does to the
// run's score. Driven by the edition's timer ticks, whatever their rate (the text edition's
// 18.2 Hz event loop, the desktop edition's 1000 ms window timer).

#include <cstdint>
#include <string_view>

#include "app/answer_check.h"
#include "app/knowledge_base.h"
#include "kb/teststore.h"

namespace klio::app {

// What the hint costs: the constant, not a third.
constexpr double kHintCost = 0.3333;

class Attempt {
  public:
    enum class Stage { Answering, Correct, Wrong, TimedOut };
    enum class Tick { Nothing, SecondPassed, TimedOut };

    // Reads the test's record from the test store under any of its keys. A test that cannot be
    // found has an empty task and no countdown, and cannot be passed; a stored time limit of 0
    // runs without a limit (counting it down would wrap, and the score would divide by zero).
    Attempt(KnowledgeBase& kb, CatalogueCode test);

    bool found() const { return found_; }
    const TypeTest& record() const { return record_; }
    bool limited() const { return found_ && record_.time > 0; }
    bool counting() const { return counting_; }
    std::uint16_t secondsLeft() const { return remaining_; }
    Stage stage() const { return stage_; }
    bool hintTaken() const { return hintTaken_; }

    // One tick of the edition's timer.
    Tick tick();
    // Takes the hint, once and only before the verdict; false when refused.
    bool takeHint();
    // Stops the countdown and judges the typed text (the whole answer field, in the edition's
    // code page); ignored once there is a verdict.
    Stage check(std::string_view typed);

  private:
    ProgramState& state_;
    AnswerCodePage page_;
    int ticksPerSecond_;
    TypeTest record_;
    bool found_ = false;
    bool counting_ = false;
    bool hintTaken_ = false;
    Stage stage_ = Stage::Answering;
    std::uint16_t remaining_ = 0;
    long ticks_ = 0;
};

}  // namespace klio::app
