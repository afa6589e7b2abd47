#pragma once
// Self-test and rating test: three ready tests of the chosen lesson, drawn at random, answered
// one after another, turned into a school mark from 2 to 5.

#include <cstdint>
#include <random>

#include "textmode/session.h"

namespace klio::textmode {

// Where the draw takes its numbers from: each call yields 0..32767, uniformly.
class RandomSource {
  public:
    virtual ~RandomSource() = default;
    virtual int next() = 0;
};

// The program's generator, seeded from the clock.
class ClockSeededRandom final : public RandomSource {
  public:
    ClockSeededRandom();
    int next() override;

  private:
    std::mt19937 engine_;
    std::uniform_int_distribution<int> range_{0, 32767};
};

// The candidate that a number R of 0..32767 picks out of n: (R × n) div 32768.
int drawIndex(int r, int n);
// The mark of a final score: its floor, kept within 2..5.
int markForScore(float score);

// The whole run with the numbers of `random`; `rating` writes the mark into the register.
void runTestProcedure(Session& session, bool rating, RandomSource& random);

}  // namespace klio::textmode
