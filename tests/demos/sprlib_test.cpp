/*
 * Tests the VGA emulation behind the sprite library, using a headless backend. HeadlessVga builds
 * a Vga that owns its backend, sends text output to a string stream and enters mode 19, so each
 * test starts in graphics mode on a blank frame. Tests plant bytes directly in video memory, call
 * pixel, scroll, sprite, mode and prompt routines, then inspect memory, text output and the key
 * queue. Keys queued with pressKey are consumed by the code under test, and finished() tells
 * whether any remain. The last tests check HeadlessBackend's key script and virtual clock, which
 * the other tests rely on.
 */
#include "demos/sprlib.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "demos/headless_backend.h"
#include "demos/palette.h"
#include "tests/support/tempdir.h"

namespace klio::vga {
namespace {

// Keeps a raw pointer to the backend for scripting keys. Text goes to `text` so tests can compare
// prompts and error messages.
struct HeadlessVga {
    HeadlessVga() : backend(new HeadlessBackend), vga(std::unique_ptr<Backend>(backend)) {
        vga.setTextOutput(text);
        vga.init(19);
    }
    // Writes video memory directly, bypassing putpixel's clipping, so tests can plant values even
    // in row and column 0.
    std::uint8_t& at(int x, int y) { return vga.memory()[y * kWidth + x]; }

    HeadlessBackend* backend;  // owned by vga
    Vga vga;
    std::ostringstream text;
};

// putpixel sets 9 and putpixxl then adds 3 at the same spot, so an accepted spot reads 12.
TEST(VgaPixels, WritesOnlyInsideTheScreenAndNeverInRowOrColumnZero) {
    struct Case {
        int x, y;
        bool written;
    };
    // Row 0 and column 0 are refused along with anything outside 320 by 200; (1, 1) and (319, 199)
    // are the extreme accepted corners.
    const Case cases[] = {{0, 5, false},  {5, 0, false},    {-1, 5, false},
                          {5, -1, false}, {320, 5, false},  {5, 200, false},
                          {1, 1, true},   {319, 199, true}, {160, 100, true}};
    for (const auto& c : cases) {
        HeadlessVga s;
        s.vga.putpixel(c.x, c.y, 9);
        s.vga.putpixxl(c.x, c.y, 3);
        const Frame& m = s.vga.memory();
        const auto lit = std::count_if(m.begin(), m.end(), [](auto b) { return b != 0; });
        EXPECT_EQ(lit, c.written ? 1 : 0) << c.x << "," << c.y;
        EXPECT_EQ(s.vga.getpixel(c.x, c.y), c.written ? 12 : 0) << c.x << "," << c.y;
    }
}

// getpixel answers 0 on row and column 0 even when memory there holds a value.
TEST(VgaPixels, RowAndColumnZeroReadAsZeroWhateverMemoryHolds) {
    HeadlessVga s;
    s.at(0, 5) = 7;
    s.at(5, 0) = 7;
    EXPECT_EQ(s.vga.getpixel(0, 5), 0);
    EXPECT_EQ(s.vga.getpixel(5, 0), 0);
}

TEST(VgaPixels, ColoursAboveOneHundredTwentySevenReadNegative) {
    HeadlessVga s;
    // getpixel returns the byte as signed: 200 reads as 200 - 256 = -56, 128 as -128, and 0x1FF
    // keeps its low byte 0xFF, which reads -1.
    const std::pair<int, int> cases[] = {{200, -56}, {127, 127}, {128, -128}, {255, -1}, {0, 0}};
    for (const auto& [colour, read] : cases) {
        s.vga.putpixel(10, 10, colour);
        EXPECT_EQ(s.vga.getpixel(10, 10), read) << colour;
    }
    s.vga.putpixel(10, 10, 0x1FF);  // only the low byte is written
    EXPECT_EQ(s.vga.getpixel(10, 10), -1);
}

TEST(VgaPixels, AddingToAPixelWrapsModulo256) {
    HeadlessVga s;
    // putpixxl adds modulo 256: 250 + 10 leaves 4, 3 - 5 leaves 254, and adding 256 changes
    // nothing.
    const std::tuple<int, int, int> cases[] = {{250, 10, 4}, {3, -5, 254}, {0, 256, 0}, {1, 1, 2}};
    for (const auto& [colour, delta, result] : cases) {
        s.at(7, 7) = static_cast<std::uint8_t>(colour);
        s.vga.putpixxl(7, 7, delta);
        EXPECT_EQ(s.at(7, 7), result) << colour << "+" << delta;
    }
}

TEST(VgaMode, EnteringGraphicsClearsTheScreenAndTextModeWritesTheFrame) {
    HeadlessVga s;
    s.vga.putpixel(5, 5, 4);
    // Re-entering mode 19 clears the frame.
    s.vga.init(19);
    EXPECT_EQ(s.vga.getpixel(5, 5), 0);
    EXPECT_TRUE(s.backend->isOpen());

    // The name includes the process id so parallel runs do not share one file.
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("klio_frame_" + std::to_string(::getpid()) + ".ppm"))
                                 .string();
    s.vga.setFrameFile(path);
    s.vga.putpixel(2, 1, 4);  // red
    // Switching to mode 3 closes the backend and, because a frame file is set, writes the last
    // frame as a binary PPM: the header, then 3 bytes per pixel in row-major order.
    s.vga.init(3);
    EXPECT_FALSE(s.backend->isOpen());
    std::ifstream in(path, std::ios::binary);
    const std::string ppm((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(path);
    const std::string header = "P6\n320 200\n255\n";
    ASSERT_EQ(ppm.size(), header.size() + 3u * kVideoBytes);
    EXPECT_EQ(ppm.substr(0, header.size()), header);
    // Pixel (2, 1) starts 3 * (1 * 320 + 2) bytes after the header and holds colour 4's RGB
    // triple.
    EXPECT_EQ(ppm.substr(header.size() + 3 * (1 * kWidth + 2), 3), std::string("\xAA\0\0", 3));
    EXPECT_EQ(ppm.substr(header.size(), 3), std::string("\0\0\0", 3));
}

TEST(VgaPalette, HoldsTheStandardColours) {
    const Palette& p = defaultPalette();
    const std::pair<int, Rgb> cases[] = {
        {0, {0, 0, 0}},        {1, {0, 0, 0xAA}},         {6, {0xAA, 0x55, 0}},
        {15, {255, 255, 255}}, {16, {0, 0, 0}},           {31, {255, 255, 255}},
        {32, {0, 0, 255}},     {36, {255, 0, 255}},       {40, {255, 0, 0}},
        {44, {255, 255, 0}},   {48, {0, 255, 0}},         {52, {0, 255, 255}},
        {55, {0, 0x41, 255}},  {56, {0x7D, 0x7D, 255}},   {104, {0, 0, 0x71}},
        {176, {0, 0, 0x41}},   {247, {0x2C, 0x30, 0x41}}, {248, {0, 0, 0}},
        {255, {0, 0, 0}}};
    // Components are full 0 to 255 values, compared index by index.
    for (const auto& [index, rgb] : cases) {
        EXPECT_EQ(p[index], rgb) << index;
    }
}

// Rows filled with their own number, so moved rows are easy to recognise.
void fillRowsWithTheirNumber(Vga& vga) {
    for (int y = 0; y < kHeight; ++y) {
        // Row y is filled with the byte y; with 200 rows every value fits in a byte.
        std::memset(vga.memory().data() + y * kWidth, y, kWidth);
    }
}

TEST(VgaScroll, UpMovesRowsAndFillsTheVacatedOnesInclusive) {
    HeadlessVga s;
    fillRowsWithTheirNumber(s.vga);
    s.vga.after_scroll = 99;
    // Rows 13 to 19 land in 10 to 16, and rows 17 to 20 take after_scroll: four rows for n = 3,
    // since the fill runs inclusively up to y2. The return value 17 is y2 - n. Columns run from x1
    // up to, but not including, x2.
    EXPECT_EQ(s.vga.scrollup(10, 10, 20, 20, 3), 17);
    for (int y = 0; y < kHeight; ++y) {
        int expected = y;
        if (y >= 10 && y <= 16) expected = y + 3;
        if (y >= 17 && y <= 20) expected = 99;
        EXPECT_EQ(s.at(15, y), expected) << "row " << y;
        EXPECT_EQ(s.at(9, y), y) << "column left of the span, row " << y;
        EXPECT_EQ(s.at(20, y), y) << "column x2 is outside the span, row " << y;
    }
}

TEST(VgaScroll, DownMovesRowsBottomFirstAndFillsTheTopOnes) {
    HeadlessVga s;
    fillRowsWithTheirNumber(s.vga);
    s.vga.after_scroll = 99;
    // Rows 11 to 17 land in 14 to 20, and rows 10 to 13 take after_scroll; the return value 13 is
    // y1 + n. Copying the bottom rows first keeps each source row intact until it has been read.
    EXPECT_EQ(s.vga.scrolldown(10, 10, 20, 20, 3), 13);
    for (int y = 0; y < kHeight; ++y) {
        int expected = y;
        if (y >= 14 && y <= 20) expected = y - 3;  // rows 11..17 moved down, none overwritten early
        if (y >= 10 && y <= 13) expected = 99;
        EXPECT_EQ(s.at(15, y), expected) << "row " << y;
    }
}

TEST(VgaScroll, RectanglesReachingPastVideoMemoryDoNotWriteOutsideIt) {
    HeadlessVga s;
    fillRowsWithTheirNumber(s.vga);
    // Copying is clipped to video memory, but the return value follows the unclipped arithmetic:
    // 260 - 30 = 230, -60 + 1000 = 940, and 2000000000 - 7.
    EXPECT_EQ(s.vga.scrollup(-50, 150, 400, 260, 30), 230);
    EXPECT_EQ(s.vga.scrolldown(-50, -60, 400, 260, 1000), 940);
    EXPECT_EQ(s.vga.scrollup(-2000000000, -2000000000, 2000000000, 2000000000, 7), 1999999993);
    s.vga.scrolldown(0, 2000000000, 320, -2000000000, 2000000000);  // ends, writes nothing wild
}

// A 3×2 sprite: transparent corner, colours 5, 6, 7, 8, 9.
const unsigned char kSprite[] = {3, 2, 0, 5, 6, 7, 8, 9};

TEST(VgaSprite, DrawsNonZeroPixelsExceptOverTheProtectedColour) {
    HeadlessVga s;
    image sprite(s.vga, kSprite);
    ASSERT_EQ(sprite.lenx, 3);
    ASSERT_EQ(sprite.leny, 2);
    s.at(10, 20) = 44;  // under the transparent pixel
    s.at(11, 20) = 15;  // protected
    // Sprite value 0 is skipped, and so is any screen pixel equal to no_out, so the 15 survives.
    // The return value is y plus the sprite height, 20 + 2 = 22.
    EXPECT_EQ(sprite.standart_set(10, 20), 22);
    EXPECT_EQ(s.at(10, 20), 44);
    EXPECT_EQ(s.at(11, 20), 15);
    EXPECT_EQ(s.at(12, 20), 6);
    EXPECT_EQ(s.at(10, 21), 7);
    EXPECT_EQ(s.at(12, 21), 9);

    s.vga.no_out = 9;  // the protected colour is a setting
    s.at(11, 20) = 15;
    s.at(12, 20) = 9;
    sprite.standart_set(10, 20);
    // With no_out set to 9, the 15 is overwritten by 5, while the 9 at (12, 20) now blocks the 6.
    EXPECT_EQ(s.at(11, 20), 5);
    EXPECT_EQ(s.at(12, 20), 9);
}

TEST(VgaSprite, ClipsLikePutpixel) {
    HeadlessVga s;
    image sprite(s.vga, kSprite);
    sprite.standart_set(-1, -1);    // every visible pixel lands in row or column 0 or beyond
    sprite.standart_set(318, 198);  // the right column lies past the edge
    const Frame& m = s.vga.memory();
    // At (-1, -1) nothing lands on screen. At (318, 198) only the 5, 7 and 8 fall inside column
    // 319 and row 199.
    EXPECT_EQ(std::count_if(m.begin(), m.end(), [](auto b) { return b != 0; }), 3);
    EXPECT_EQ(s.at(319, 198), 5);
    EXPECT_EQ(s.at(318, 199), 7);
    EXPECT_EQ(s.at(319, 199), 8);
}

TEST(VgaSprite, SavesAndRestoresTheBackground) {
    HeadlessVga s;
    fillRowsWithTheirNumber(s.vga);
    const Frame before = s.vga.memory();
    image sprite(s.vga, kSprite);
    // before_mem must run before speed_set so that free_mem has the original bytes to put back.
    sprite.before_mem(100, 50);
    sprite.speed_set(100, 50);
    EXPECT_EQ(s.at(100, 50), 0);  // copied as is: no transparency
    EXPECT_EQ(s.at(102, 51), 9);
    sprite.free_mem(100, 50);
    EXPECT_EQ(s.vga.memory(), before);
}

TEST(VgaSprite, DirectCopyWrapsRowsButStaysInsideVideoMemory) {
    HeadlessVga s;
    image sprite(s.vga, kSprite);
    // Each sprite row is copied as one run starting at y * 320 + x, so a row passing column 319
    // continues at column 0 of the next row. Bytes before or after video memory are dropped.
    sprite.speed_set(318, 10);  // the third column spills into the next row, as on the card
    EXPECT_EQ(s.at(319, 10), 5);
    EXPECT_EQ(s.at(0, 11), 6);
    sprite.speed_set(318, 199);  // the second row lies past the end: dropped
    sprite.speed_set(-5000, -5000);
    EXPECT_EQ(s.at(319, 199), 5);
}

class VgaSpriteFile : public klio::testing::TempDirTest {};

TEST_F(VgaSpriteFile, ReadsWidthHeightAndPixels) {
    // The file holds a width byte, a height byte, then width × height pixels row by row.
    std::ofstream("s.spr", std::ios::binary).write("\x02\x02\x01\x02\x03\x04", 6);
    HeadlessVga s;
    image sprite(s.vga, "s.spr");
    ASSERT_EQ(sprite.lenx, 2);
    ASSERT_EQ(sprite.leny, 2);
    sprite.standart_set(1, 1);
    EXPECT_EQ(s.at(1, 1), 1);
    // (1, 1) gets the first pixel and (2, 2) the last.
    EXPECT_EQ(s.at(2, 2), 4);
}

TEST_F(VgaSpriteFile, ShortFileLeavesTheMissingPixelsTransparent) {
    // A 3×3 header with only one pixel byte: the missing pixels stay 0, which standart_set treats
    // as transparent, so exactly one pixel is lit.
    std::ofstream("s.spr", std::ios::binary).write("\x03\x03\x05", 3);
    HeadlessVga s;
    image sprite(s.vga, "s.spr");
    sprite.standart_set(1, 1);
    const Frame& m = s.vga.memory();
    EXPECT_EQ(std::count_if(m.begin(), m.end(), [](auto b) { return b != 0; }), 1);
}

TEST_F(VgaSpriteFile, MissingFileIsReportedAndWaitsForAKey) {
    HeadlessVga s;
    s.backend->pressKey('x');
    s.backend->pressKey(kEscape);
    // Failing to open prints a newline, a bell and the strerror text, then reads one key. The
    // sprite stays empty, so standart_set returns y unchanged.
    image sprite(s.vga, "none.spr");
    EXPECT_EQ(s.text.str(), std::string("\n\aError ") + std::strerror(ENOENT));
    EXPECT_FALSE(s.backend->finished());  // one key was read, Escape still waits
    EXPECT_EQ(sprite.lenx, 0);
    EXPECT_EQ(sprite.standart_set(5, 5), 5);
}

TEST(VgaErr, YesContinuesAndNoLeavesGraphicsAndEndsTheProgram) {
    {
        HeadlessVga s;
        int exitCode = -1;
        // exitProgram is a settable callable; here it records the exit code so the test keeps
        // running.
        s.vga.exitProgram = [&](int code) { exitCode = code; };
        s.backend->pressKey('q');
        // 'q' is not an answer, so err() reads on until 'Y'. Upper and lower case both count, and
        // the prompt is printed only once.
        s.backend->pressKey('Y');
        s.vga.err();
        EXPECT_EQ(s.text.str(), "\nContinue ? (y/n)");
        EXPECT_EQ(exitCode, -1);
        EXPECT_TRUE(s.vga.inGraphicsMode());
    }
    for (const int no : {int{'n'}, int{'N'}}) {
        HeadlessVga s;
        int exitCode = -1;
        s.vga.exitProgram = [&](int code) { exitCode = code; };
        s.backend->pressKey(no);
        s.backend->pressKey('y');
        s.vga.err();
        // Answering no leaves graphics mode and exits with code 0.
        EXPECT_EQ(exitCode, 0);
        EXPECT_FALSE(s.vga.inGraphicsMode());
    }
}

TEST(VgaErr, NoMoreKeysCountsAsNo) {
    HeadlessVga s;
    int exitCode = -1;
    s.vga.exitProgram = [&](int code) { exitCode = code; };
    // When the key script has run out, err() also ends with code 0.
    s.vga.err();
    EXPECT_EQ(exitCode, 0);
}

TEST(HeadlessKeys, ScriptGivesKeysAtTheirTimeAndEscapeAfterItIsUsedUp) {
    HeadlessBackend keys;
    // Entries are time:code separated by commas. An entry without a time, such as 27, becomes
    // available right after the previous one.
    EXPECT_TRUE(keys.loadScript("100:97,27"));
    const Frame frame{};
    EXPECT_FALSE(keys.keyWaiting(frame));
    // A key becomes waiting only once delay has advanced virtual time to its time: 99 ms is not
    // enough, 100 ms is.
    keys.delay(99, frame);
    EXPECT_FALSE(keys.keyWaiting(frame));
    keys.delay(1, frame);
    EXPECT_TRUE(keys.keyWaiting(frame));
    EXPECT_EQ(keys.readKey(frame), 'a');
    EXPECT_EQ(keys.readKey(frame), kEscape);
    EXPECT_TRUE(keys.finished());
    EXPECT_FALSE(keys.keyWaiting(frame));
    // After the script is used up, another Escape appears only after a further kIdleEscapeMs of
    // delay.
    keys.delay(HeadlessBackend::kIdleEscapeMs, frame);
    EXPECT_TRUE(keys.keyWaiting(frame));
    EXPECT_EQ(keys.readKey(frame), kEscape);
}

TEST(HeadlessKeys, WithoutAScriptEscapeComesAfterTheIdleTime) {
    HeadlessBackend keys;
    const Frame frame{};
    EXPECT_FALSE(keys.keyWaiting(frame));
    // readKey with nothing queued advances the clock to kIdleEscapeMs and returns Escape.
    EXPECT_EQ(keys.readKey(frame), kEscape);
    EXPECT_EQ(keys.nowMs(), HeadlessBackend::kIdleEscapeMs);
    EXPECT_TRUE(keys.keyWaiting(frame));
}

TEST(HeadlessKeys, MalformedEntriesAreRejectedAndTheRestKept) {
    HeadlessBackend keys;
    // loadScript returns false when any entry is malformed but keeps the valid ones. Here only the
    // space (32) at 50 ms is queued.
    EXPECT_FALSE(keys.loadScript("x,5:,:3,-1,300,50:32"));
    const Frame frame{};
    EXPECT_EQ(keys.readKey(frame), ' ');
    EXPECT_EQ(keys.nowMs(), 50);  // waiting for a key lets virtual time pass
    EXPECT_TRUE(keys.finished());
}

// Times past a day, or past what a long can hold, are refused rather than overflowing the clock.
TEST(HeadlessKeys, OutOfRangeTimesAndCodesAreRejected) {
    HeadlessBackend keys;
    const std::string maxMs = std::to_string(HeadlessBackend::kMaxScriptMs);
    // Times beyond kMaxScriptMs or too large for a long, and codes above 255, are dropped. An
    // entry exactly at kMaxScriptMs is kept.
    EXPECT_FALSE(
        keys.loadScript("9223372036854775807:27,99999999999999999999:27,86400001:27,"
                        "1:256,1:99999999999999999999," +
                        maxMs + ":32"));
    const Frame frame{};
    EXPECT_EQ(keys.readKey(frame), ' ');
    // Reading the space moves the clock to exactly kMaxScriptMs, and the idle Escape still comes
    // kIdleEscapeMs later.
    EXPECT_EQ(keys.nowMs(), HeadlessBackend::kMaxScriptMs);
    EXPECT_TRUE(keys.finished());
    EXPECT_FALSE(keys.keyWaiting(frame));
    keys.delay(HeadlessBackend::kIdleEscapeMs, frame);
    EXPECT_EQ(keys.readKey(frame), kEscape);
}

}  // namespace
}  // namespace klio::vga
