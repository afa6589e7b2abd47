/*
 * Draws, scores and records one test run, with helpers that map random numbers to candidates and
 * scores to marks. The run shares the program state held by the knowledge base: prepare() reads
 * the current code, clears its test slot and zeroes the run score; finish() reads that score and
 * the current student. The calls go in order: checkStudent(), then prepare(), then one draw() per
 * test, then finish(), then markText().
 */
#include "app/test_run.h"

#include <chrono>
#include <cmath>

namespace klio::app {
namespace {

// What the wish for a mark adds to the run's score.
constexpr double kNormalBonus = 1.0;
constexpr double kHardBonus = 2.0;
constexpr int kLowestMark = 2;
constexpr int kHighestMark = 5;

}  // namespace

ClockSeededRandom::ClockSeededRandom()
    : engine_(static_cast<std::mt19937::result_type>(
          std::chrono::system_clock::now().time_since_epoch().count())) {}

int ClockSeededRandom::next() {
    return range_(engine_);
}

int drawIndex(int r, int n) {
    // Masking to 15 bits keeps the product below 32768 × n, so the index lies in 0..n-1. For
    // example, r = 16384 and n = 5 give 81920 / 32768 = 2.
    const std::uint32_t product =
        static_cast<std::uint32_t>(r & 0x7FFF) * static_cast<std::uint32_t>(n);
    return static_cast<int>(product / 32768u);
}

int markForScore(float score) {
    // The floor is clamped into 2..5: a score of 3.9 gives 3, 6.0 gives 5 and 1.5 gives 2.
    const double floor = std::floor(static_cast<double>(score));
    if (floor < kLowestMark) return kLowestMark;
    if (floor > kHighestMark) return kHighestMark;
    return static_cast<int>(floor);
}

void addToScore(float& score, double change) {
    score = static_cast<float>(static_cast<double>(score) + change);
}

std::optional<TestRun::Refusal> TestRun::checkStudent() const {
    if (rating_ && student::slot(kb_.state().currentStudent) == student::kNone)
        return Refusal::NoStudent;
    return std::nullopt;
}

std::optional<TestRun::Refusal> TestRun::prepare(bool hard) {
    hard_ = hard;
    ProgramState& state = kb_.state();
    const TestStore store = kb_.testStore();
    const TSpravDict index = store.loadIndex();
    // NoLesson is returned before any candidates are read and before the current code changes.
    if (code::lesson(state.currentCode) == code::kNone) return Refusal::NoLesson;
    candidates_ = store.readyTests(index, state.currentCode, hard);
    // The test slot is cleared even when the run is then refused with TooFewTests.
    state.currentCode =
        static_cast<CatalogueCode>(withSlotIn(Level::Test, state.currentCode, kNoSlot));
    if (candidates_.size() < kTestsPerRun) return Refusal::TooFewTests;
    state.runScore = 0.0f;
    return std::nullopt;
}

CatalogueCode TestRun::draw(RandomSource& random) {
    const auto drawn =
        candidates_.begin() + drawIndex(random.next(), static_cast<int>(candidates_.size()));
    const CatalogueCode test = *drawn;
    candidates_.erase(drawn);
    return test;
}

int TestRun::finish() {
    ProgramState& state = kb_.state();
    // A score of 2.5 with the hard bonus becomes 4.5, which gives the mark 4.
    addToScore(state.runScore, hard_ ? kHardBonus : kNormalBonus);
    const int mark = markForScore(state.runScore);
    // The register keeps 0..3 for the marks 2..5.
    markLost_ = rating_ &&
                !kb_.journal().setMark(state.currentStudent, state.currentCode, mark - kLowestMark);
    return mark;
}

std::string TestRun::markText(int mark) const {
    std::string text = "   Ваша оценка - " + std::to_string(mark);
    if (markLost_) text += "\nОценка НЕ записана в журнал";
    return text;
}

}  // namespace klio::app
