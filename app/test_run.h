#pragma once
// Self-test and rating test: three ready tests of the chosen lesson with the wanted difficulty,
// drawn at random, each answered in one attempt; the run's score becomes a school mark from 2 to 5,
// which a rating test writes into the register. The editions only ask and show.

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/knowledge_base.h"

namespace klio::app {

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
// The mark of a run's final score (bonus included): its floor, kept within 2..5.
int markForScore(float score);
// One change of the run's score: computed in double on the loaded value, stored back as float.
void addToScore(float& score, double change);

class TestRun {
  public:
    static constexpr int kTestsPerRun = 3;

    enum class Refusal {
        NoStudent,   // a rating test without a chosen student
        NoLesson,    // nothing to draw from; the editions say nothing
        TooFewTests  // fewer than three ready tests of the wanted difficulty
    };

    TestRun(KnowledgeBase& kb, bool rating) : kb_(kb), rating_(rating) {}

    // Before anything is asked: a rating test needs a student.
    std::optional<Refusal> checkStudent() const;
    // With the student's wish (`hard`: tests of increased difficulty, for the mark 5): collects
    // the candidates of the chosen lesson in slot order, leaves the test unchosen, and starts
    // the score at 0.
    std::optional<Refusal> prepare(bool hard);
    const std::vector<CatalogueCode>& candidates() const { return candidates_; }

    // The next test to put, taken out of the candidates.
    CatalogueCode draw(RandomSource& random);
    // After the attempts: adds the bonus of the chosen difficulty, writes a rating test's mark
    // into the register, and returns the mark.
    int finish();
    // After finish(): a rating test whose mark the register refused (it has said why).
    bool markLost() const { return markLost_; }
    // What the student is told after finish(), in UTF-8: the mark, and, when it was lost, that
    // it is not in the register, so that no one takes it for recorded.
    std::string markText(int mark) const;

  private:
    KnowledgeBase& kb_;
    bool rating_;
    bool hard_ = false;
    bool markLost_ = false;
    std::vector<CatalogueCode> candidates_;
};

}  // namespace klio::app
