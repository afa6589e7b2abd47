/*
 * Tests the two dot demos through a headless VGA backend. dotgrow grows a random cluster
 * generation by generation, writes each new dot to kDotFile as a fixed-size record and then cycles
 * colours; dotplay reads such a recording back, draws it shifted and clipped, and erases it. A
 * Screen copies every frame shown at a delay along with its virtual time, and key presses scripted
 * at given times end or interrupt the runs. Growth is checked against GrowthModel, a separate grid
 * simulation driven by the same seed, so any change to the neighbour rule or the record order
 * shows up here.
 */
#include "demos/dots.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <vector>

#include "demos/headless_backend.h"
#include "tests/common/fifo_guard.h"
#include "tests/support/tempdir.h"

namespace klio::dots {
namespace {

using vga::Frame;
using vga::HeadlessBackend;
using vga::kWidth;

// One frame as it stood at a delay, paired with the virtual time in milliseconds that the backend
// reported with it.
struct Snapshot {
    Frame frame;
    long atMs;
};

// A headless screen that keeps every frame shown at a delay.
struct Screen {
    // The raw backend pointer is kept so tests can still script keys and query state after vga
    // takes ownership. The delay hook stores Frame by value, so later drawing cannot alter earlier
    // snapshots.
    Screen() : backend(new HeadlessBackend), vga(std::unique_ptr<vga::Backend>(backend)) {
        backend->onDelay([this](const Frame& f, long ms) { shown.push_back({f, ms}); });
    }
    HeadlessBackend* backend;  // owned by vga
    vga::Vga vga;
    std::vector<Snapshot> shown;
};

// Reads the whole file in binary mode. A missing file gives an empty string, because the stream
// iterators then yield nothing.
std::string readFile(const char* name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Frames are row-major with kWidth bytes per row, so (x, y) sits at y * kWidth + x.
std::uint8_t pixel(const Frame& f, int x, int y) {
    return f[y * kWidth + x];
}

TEST(DotRecords, SixBytesLittleEndianSigned) {
    // Each record has three 16-bit fields (x, y, colour), low byte first, with negatives in two's
    // complement. The third record therefore starts at byte 12, and its x of -2 is written as FE
    // FF.
    const std::vector<DotRecord> records = {{100, 50, 10}, {299, 199, 29}, {-2, 300, -1}};
    const std::string bytes = encodeRecords(records);
    EXPECT_EQ(bytes.substr(0, 6), std::string("\x64\x00\x32\x00\x0A\x00", 6));
    EXPECT_EQ(bytes.substr(12, 6), std::string("\xFE\xFF\x2C\x01\xFF\xFF", 6));
    EXPECT_EQ(parseRecords(bytes + "\x01\x02\x03\x04\x05"), records);  // partial record ignored
}

// An independent model of the growth: a plain grid where each generation is computed from a
// copy of the previous one, then listed column by column.
class GrowthModel {
  public:
    // Draws from the generator in the order runDotgrow must use, x then y for each of 100 seeds,
    // so one seed gives the same cluster in both. A spot drawn twice just marks the same cell
    // again.
    explicit GrowthModel(std::uint32_t seed) {
        LinearRandom random(seed);
        for (int i = 0; i < 100; ++i) {
            const int x = 200 + random.random(50);
            const int y = 80 + random.random(50);
            grid_[x][y] = 16;
        }
    }

    // Scans x from 100 to 299 in the outer loop and y from 50 to 199 in the inner one, so records
    // come out column by column. Neighbours are counted in the snapshot `before`, so a cell lit in
    // this generation does not help its neighbours grow until the next call.
    std::vector<DotRecord> grow(int colour) {
        const auto before = grid_;
        std::vector<DotRecord> grown;
        for (int x = 100; x <= 299; ++x) {
            for (int y = 50; y <= 199; ++y) {
                if (before[x][y] != 0) continue;
                int lit = 0;
                for (int dx = -1; dx <= 1; ++dx) {
                    for (int dy = -1; dy <= 1; ++dy) {
                        const int nx = x + dx, ny = y + dy;
                        // Only the eight surrounding cells are counted, and row 200 is never
                        // consulted.
                        if ((dx || dy) && ny < 200 && before[nx][ny] != 0) ++lit;
                    }
                }
                // For example, an empty cell between seeds at (x-1, y) and (x+1, y) has lit = 2
                // and grows, while a cell touching one seed stays empty.
                if (lit >= 2) {
                    grid_[x][y] = colour;
                    grown.push_back({static_cast<std::int16_t>(x), static_cast<std::int16_t>(y),
                                     static_cast<std::int16_t>(colour)});
                }
            }
        }
        return grown;
    }

  private:
    // Indexed [x][y]. With 301 by 201 cells, the neighbours of the scanned area (x up to 300, y up
    // to 200) stay in bounds.
    std::array<std::array<int, 201>, 301> grid_{};
};

class Dotgrow : public klio::testing::TempDirTest {};

TEST_F(Dotgrow, RecordsEachGenerationGrownFromThePreviousState) {
    constexpr std::uint32_t kSeed = 20240607;
    Screen screen;
    screen.backend->pressKey(vga::kEscape, 2000);  // after growth ends
    LinearRandom random(kSeed);
    ASSERT_EQ(runDotgrow(screen.vga, random), RunResult::Completed);

    // Every byte of the file must belong to a whole record, so its size equals the record count
    // times kRecordBytes.
    const auto records = parseRecords(readFile(kDotFile));
    EXPECT_EQ(readFile(kDotFile).size(), records.size() * kRecordBytes);
    ASSERT_FALSE(records.empty());
    for (const auto& r : records) {
        ASSERT_TRUE(r.x >= 100 && r.x <= 299 && r.y >= 50 && r.y <= 199) << r.x << "," << r.y;
        ASSERT_TRUE(r.colour >= 10 && r.colour <= 29) << r.colour;
    }
    // Generation n is drawn in colour 10 + n for 20 generations, so the colours in the file never
    // decrease.
    EXPECT_TRUE(std::is_sorted(records.begin(), records.end(),
                               [](auto& a, auto& b) { return a.colour < b.colour; }));

    // Replaying colours 10 to 29 through the model must give exactly the same records in the same
    // order. This pins down both the neighbour rule and the column-by-column listing.
    GrowthModel model(kSeed);
    std::vector<DotRecord> expected;
    for (int colour = 10; colour < 30; ++colour) {
        const auto grown = model.grow(colour);
        expected.insert(expected.end(), grown.begin(), grown.end());
    }
    EXPECT_EQ(records, expected);
}

TEST_F(Dotgrow, CyclesColoursOneStepPerSweepUntilEverythingHasWrappedToBlack) {
    Screen screen;
    screen.backend->pressKey(vga::kEscape, 20000);  // some 600 sweeps
    LinearRandom random(7);
    runDotgrow(screen.vga, random);

    // 20 frames of growth, then one per sweep.
    ASSERT_GT(screen.shown.size(), 300u);
    // Index 19 holds the last growth frame and index 20 the first sweep.
    const Frame& grown = screen.shown[19].frame;
    const Frame& swept = screen.shown[20].frame;
    for (int i = 0; i < vga::kVideoBytes; ++i) {
        // Each lit pixel steps up by one and black stays black. Since growth only uses colours up
        // to 29 and seeds use 16, no pixel can reach 255 here.
        ASSERT_EQ(swept[i], grown[i] ? grown[i] + 1 : 0) << i;
    }
    // After enough sweeps every colour has wrapped past 255 to 0, so the final memory is all
    // black.
    const Frame& last = screen.vga.memory();
    EXPECT_TRUE(std::all_of(last.begin(), last.end(), [](auto b) { return b == 0; }));
}

TEST_F(Dotgrow, AKeyDuringGrowthEndsItAfterTheGenerationAndSkipsTheCycling) {
    const Pace pace;
    Screen screen;
    // Becomes waiting during the second generation; the script then runs out, which is Escape.
    screen.backend->pressKey('a', pace.generationMs + 1);
    LinearRandom random(99);
    // The generation in progress is finished and written, then the run returns without sweeping.
    // That leaves colours 10 and 11 in the file and two frames shown.
    ASSERT_EQ(runDotgrow(screen.vga, random, pace), RunResult::Completed);

    std::set<int> colours;
    for (const auto& r : parseRecords(readFile(kDotFile))) colours.insert(r.colour);
    EXPECT_EQ(colours, (std::set<int>{10, 11}));
    EXPECT_EQ(screen.shown.size(), 2u);  // no sweep was shown
    std::set<int> onScreen(screen.vga.memory().begin(), screen.vga.memory().end());
    EXPECT_EQ(onScreen, (std::set<int>{0, 10, 11, 16}));  // nothing cycled
}

TEST_F(Dotgrow, EscapeDuringGrowthEndsTheProgramAtOnce) {
    Screen screen;
    // Escape at 1 ms arrives inside the first generation. The 'z' queued after it must still be
    // pending when the program has left graphics mode.
    screen.backend->pressKey(vga::kEscape, 1);
    screen.backend->pressKey('z', 2);
    LinearRandom random(5);
    runDotgrow(screen.vga, random);
    EXPECT_EQ(parseRecords(readFile(kDotFile)).size() > 0, true);
    EXPECT_FALSE(screen.backend->finished());  // 'z' was never read
    EXPECT_FALSE(screen.vga.inGraphicsMode());
}

// Every seed on one spot: a lone dot never has two neighbours, so nothing ever grows.
class SameSpot : public RandomSource {
  public:
    int rand() override { return 0; }
};

TEST_F(Dotgrow, GenerationsWithoutGrowthWriteNothing) {
    // Existing content shows that the recording is truncated when opened, not appended to.
    std::ofstream(kDotFile) << "old recording";
    Screen screen;
    screen.backend->pressKey(vga::kEscape, 2000);
    SameSpot random;
    EXPECT_EQ(runDotgrow(screen.vga, random), RunResult::Completed);
    EXPECT_EQ(readFile(kDotFile), "");  // truncated, and no records
}

TEST_F(Dotgrow, AnUnwritableRecordingIsReportedButTheDemoStillRuns) {
    // A directory at kDotFile's path makes opening it for writing fail. The result is
    // FileNotWritten, yet more than the 20 growth frames are shown, so cycling still ran.
    std::filesystem::create_directory(kDotFile);
    Screen screen;
    screen.backend->pressKey(vga::kEscape, 2000);
    LinearRandom random(3);
    EXPECT_EQ(runDotgrow(screen.vga, random), RunResult::FileNotWritten);
    EXPECT_GT(screen.shown.size(), 20u);
}

class Dotplay : public klio::testing::TempDirTest {
  protected:
    // tail lets a test append bytes that do not form a whole record.
    static void writeRecording(const std::vector<DotRecord>& records,
                               const std::string& tail = "") {
        std::ofstream(kDotFile, std::ios::binary) << encodeRecords(records) << tail;
    }
};

TEST_F(Dotplay, DrawsShiftedDotsAndErasesThemInReverseOrder) {
    writeRecording({{170, 60, 10},                   // lands in column 0: clipped
                    {171, 51, 10},                   // (1,1)
                    {180, 60, 10},                   // (10,10)
                    {200, 70, 11},                   // (30,20)
                    {175, 55, 12}},                  // (5,5)
                   std::string("\x07\x00\x07", 3));  // a partial record is not played
    Screen screen;
    ASSERT_EQ(runDotplay(screen.vga), RunResult::Completed);

    struct Expect {
        long atMs;
        std::array<int, 4> colours;  // at (1,1), (10,10), (30,20), (5,5)
    };
    // Pauses come before the last dot of each generation while drawing, and before the first
    // dot of each generation (seen from the end) while erasing.
    const Expect expected[] = {{50, {16, 0, 0, 0}},
                               {100, {16, 16, 0, 0}},
                               {150, {16, 16, 17, 18}},
                               {200, {16, 16, 17, 0}}};
    // Positions shift by (-170, -50) and colours by +6. For example, {171, 51, 10} becomes colour
    // 16 at (1, 1) and {200, 70, 11} becomes colour 17 at (30, 20).
    ASSERT_EQ(screen.shown.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const Frame& f = screen.shown[i].frame;
        // Successive pauses come 50 ms apart in virtual time.
        EXPECT_EQ(screen.shown[i].atMs, expected[i].atMs);
        const std::array<int, 4> seen = {pixel(f, 1, 1), pixel(f, 10, 10), pixel(f, 30, 20),
                                         pixel(f, 5, 5)};
        EXPECT_EQ(seen, expected[i].colours) << "pause " << i;
        // (170, 60) maps to (0, 10). Column 0 is never written, so it stays black at every pause.
        EXPECT_EQ(pixel(f, 0, 10), 0);
    }
    // Erasing runs in reverse record order until nothing is lit, and the player leaves graphics
    // mode at the end.
    const Frame& last = screen.vga.memory();
    EXPECT_TRUE(std::all_of(last.begin(), last.end(), [](auto b) { return b == 0; }));
    EXPECT_FALSE(screen.vga.inGraphicsMode());
}

TEST_F(Dotplay, AnEmptyRecordingShowsABlackScreenUntilEscape) {
    writeRecording({});
    Screen screen;
    screen.backend->pressKey('a');
    screen.backend->pressKey(vga::kEscape);
    screen.backend->pressKey('b');
    // Keys other than Escape are read and ignored. Reading stops at Escape, so 'b' stays queued.
    ASSERT_EQ(runDotplay(screen.vga), RunResult::Completed);
    EXPECT_TRUE(screen.shown.empty());
    EXPECT_FALSE(screen.backend->finished());  // stopped at Escape: 'b' is left
    const Frame& last = screen.vga.memory();
    EXPECT_TRUE(std::all_of(last.begin(), last.end(), [](auto b) { return b == 0; }));
}

TEST_F(Dotplay, AMissingRecordingEndsAtOnceWithoutTouchingTheDisplay) {
    Screen screen;
    screen.backend->pressKey('a');
    // A missing recording ends with NoFile before the backend is opened or any key is read.
    EXPECT_EQ(runDotplay(screen.vga), RunResult::NoFile);
    EXPECT_FALSE(screen.vga.inGraphicsMode());
    EXPECT_FALSE(screen.backend->isOpen());
    EXPECT_FALSE(screen.backend->finished());  // no key was read
}

// A FIFO is not waited on, and a huge (sparse) file is read only as far as a recording can
// reach: the player still runs, over the records that fit.
TEST_F(Dotplay, AFifoIsRefusedAndAHugeFileIsReadOnlyAsFarAsARecordingReaches) {
    {
        FifoGuard fifo(kDotFile);
        ASSERT_TRUE(fifo.created());
        Screen screen;
        EXPECT_EQ(runDotplay(screen.vga), RunResult::NoFile);
        // hadToUnblock() staying false shows the player never blocked waiting on the FIFO.
        EXPECT_FALSE(fifo.hadToUnblock());
        EXPECT_FALSE(screen.vga.inGraphicsMode());
    }
    writeRecording({{171, 51, 10}});
    std::error_code ec;
    // Grows the file to 64 GiB of holes after its single record. The player must stop reading at
    // the largest size a recording can have and still play that record.
    std::filesystem::resize_file(kDotFile, std::uintmax_t{64} << 30, ec);
    // Filesystems that cannot hold such a sparse file fail here, and the test is skipped rather
    // than failed.
    if (ec) GTEST_SKIP() << "no sparse files here: " << ec.message();
    Screen screen;
    ASSERT_EQ(runDotplay(screen.vga), RunResult::Completed);
    // As before, {171, 51, 10} plays at (1, 1) in colour 16.
    EXPECT_TRUE(std::any_of(screen.shown.begin(), screen.shown.end(),
                            [](const auto& shown) { return pixel(shown.frame, 1, 1) == 16; }));
}

TEST_F(Dotplay, RecordsOutsideTheScreenAreClipped) {
    // The extreme int16 values shift far off screen. {489, 249, 249} maps to (319, 199) in colour
    // 255, the only dot on screen, and {490, 250, 10} maps to (320, 200), just past the edge.
    writeRecording(
        {{-32768, -32768, 32767}, {32767, 32767, -32768}, {489, 249, 249}, {490, 250, 10}});
    Screen screen;
    ASSERT_EQ(runDotplay(screen.vga), RunResult::Completed);
    bool cornerShown = false;
    for (const auto& [frame, atMs] : screen.shown) {
        const auto lit = std::count_if(frame.begin(), frame.end(), [](auto b) { return b != 0; });
        const bool corner = pixel(frame, 319, 199) == 255;
        // Every pause shows either nothing or exactly the corner dot.
        EXPECT_EQ(lit, corner ? 1 : 0) << "at " << atMs;
        cornerShown = cornerShown || corner;
    }
    EXPECT_TRUE(cornerShown);
}

}  // namespace
}  // namespace klio::dots
