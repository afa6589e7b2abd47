#pragma once
// dotgrow grows a dot pattern generation by generation and records it in "dotgrow1.dat";
// dotplay replays that recording and erases it again.

#include <cstdint>
#include <string>
#include <vector>

#include "demos/sprlib.h"

namespace klio::dots {

inline constexpr const char* kDotFile = "dotgrow1.dat";
inline constexpr int kRecordBytes = 6;

struct DotRecord {
    std::int16_t x = 0;
    std::int16_t y = 0;
    std::int16_t colour = 0;
    bool operator==(const DotRecord&) const = default;
};

// Every whole 6-byte record of `bytes`; a trailing partial record is ignored.
std::vector<DotRecord> parseRecords(const std::string& bytes);
std::string encodeRecords(const std::vector<DotRecord>& records);

// The run time's rand(): 0 … 32767.
class RandomSource {
  public:
    virtual ~RandomSource() = default;
    virtual int rand() = 0;
    // 0 … n−1, computed as rand()·n / 32768 in 32 bits.
    int random(int n) { return static_cast<int>(static_cast<std::int32_t>(rand()) * n / 32768); }
};

// The classic C run-time generator: a 32-bit linear congruence, bits 16…30 as the result.
class LinearRandom : public RandomSource {
  public:
    explicit LinearRandom(std::uint32_t seed) : state_(seed) {}
    static LinearRandom seededFromClock();
    int rand() override;

  private:
    std::uint32_t state_;
};

// How long the eye gets to see each step; without these pauses a fast machine would show the
// whole pattern at once.
struct Pace {
    int generationMs = 60;    // after each grown generation
    int sweepMs = 30;         // after each colour-cycling sweep (about 33 sweeps a second)
    int colourChangeMs = 50;  // the player's pause where the generation changes
};

enum class RunResult {
    Completed,
    NoDisplay,       // graphics mode could not be shown; nothing was changed
    FileNotWritten,  // dotgrow ran but its records could not all be written
    NoFile,          // dotplay found no recording (or could not hold it); display untouched
};

RunResult runDotgrow(vga::Vga& vga, RandomSource& random, const Pace& pace = {});
RunResult runDotplay(vga::Vga& vga, const Pace& pace = {});

}  // namespace klio::dots
