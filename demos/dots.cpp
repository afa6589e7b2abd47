/*
 * Both dot demos run on the emulated VGA screen. runDotgrow scatters 100 seeds of colour 16 in a
 * 50×50 square, then for colours 10..29 grows every empty pixel of its rectangle that has two or
 * more lit neighbours. Each generation is recoloured and appended to dotgrow1.dat as 6-byte
 * little-endian records. runDotplay reads those records back, draws them with a shifted position
 * and colour, and erases them in reverse. Both programs wait for Escape and then return to text
 * mode.
 */
#include "demos/dots.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <optional>

namespace klio::dots {
namespace {

constexpr int kSeedCount = 100;
constexpr int kSeedColour = 16;
// Because livingNeighbours ignores this value, pixels grown during one scan do not feed growth
// later in the same scan, so each generation grows only from the ones before it.
constexpr int kGrowing = 1;  // marks a pixel grown in the current scan
constexpr int kFirstGeneration = 10;
constexpr int kGenerationEnd = 30;
// The rectangle is 200×150 pixels; it bounds both scans and the largest recording readRecording
// accepts.
constexpr int kLeft = 100, kRight = 299, kTop = 50, kBottom = 199;
// The seed area x 200..249, y 80..129 is drawn by the player at x 30..79, y 30..79.
constexpr int kPlayerShiftX = 170, kPlayerShiftY = 50;
constexpr int kPlayerColourShift = 6;

// Neighbours in the order the growth scan counts them.
constexpr int kNeighbours[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {1, 0},
                                   {1, 1},   {0, 1},  {-1, 1}, {-1, 0}};

// Little-endian: the bytes 0x34, 0x12 give 0x1234, and 0xFF, 0xFF gives −1.
std::int16_t read16(const std::string& bytes, std::size_t at) {
    return static_cast<std::int16_t>(static_cast<unsigned char>(bytes[at]) |
                                     (static_cast<unsigned char>(bytes[at + 1]) << 8));
}

void append16(std::string& out, std::int16_t value) {
    const auto bits = static_cast<std::uint16_t>(value);
    out.push_back(static_cast<char>(bits & 0xFF));
    out.push_back(static_cast<char>(bits >> 8));
}

// Pixels that are neither empty (0) nor grown in this scan (1) make a pixel grow.
int livingNeighbours(const vga::Vga& screen, int x, int y) {
    int count = 0;
    for (const auto& d : kNeighbours) {
        const int value = screen.getpixel(x + d[0], y + d[1]);
        if (value != 0 && value != kGrowing) ++count;
    }
    return count;
}

void growOneGeneration(vga::Vga& screen) {
    for (int x = kLeft; x <= kRight; ++x) {
        for (int y = kTop; y <= kBottom; ++y) {
            if (livingNeighbours(screen, x, y) >= 2 && screen.getpixel(x, y) == 0) {
                screen.putpixel(x, y, kGrowing);
            }
        }
    }
}

// The scan runs column by column, so a generation's records are ordered by x, then y, and all
// share one colour; runDotplay relies on that shared colour to find generation boundaries.
std::vector<DotRecord> colourGeneration(vga::Vga& screen, int colour) {
    std::vector<DotRecord> grown;
    for (int x = kLeft; x <= kRight; ++x) {
        for (int y = kTop; y <= kBottom; ++y) {
            if (screen.getpixel(x, y) == kGrowing) {
                screen.putpixel(x, y, colour);
                grown.push_back({static_cast<std::int16_t>(x), static_cast<std::int16_t>(y),
                                 static_cast<std::int16_t>(colour)});
            }
        }
    }
    return grown;
}

// Every lit byte of video memory moves one colour on; 255 wraps to 0 and then stays dark.
void cycleColours(vga::Vga& screen) {
    for (auto& byte : screen.memory()) {
        if (byte != 0) ++byte;
    }
}

// The recording, up to what dotgrow can write: every pixel of its rectangle grows at most once.
// Nothing when the file is missing, unreadable or not a regular file (a FIFO would otherwise
// keep the player waiting for a writer).
std::optional<std::string> readRecording() {
    // 200 × 150 × 6 = 180000 bytes; a longer file is read only up to this size.
    constexpr std::size_t kMaxBytes =
        std::size_t{kRight - kLeft + 1} * (kBottom - kTop + 1) * kRecordBytes;
    // O_NONBLOCK lets the open return at once on a FIFO, which fstat then rejects.
    const int fd = ::open(kDotFile, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    std::string bytes;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (ok) {
        bytes.resize(std::min<std::size_t>(static_cast<std::size_t>(st.st_size), kMaxBytes));
        std::size_t got = 0;
        while (ok && got < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
            // An interrupted read is retried. A read of 0 ends with what was read so far, in case
            // the file shrank. Any other error gives no recording.
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) ok = n == 0;
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        bytes.resize(got);
    }
    ::close(fd);
    if (!ok) return std::nullopt;
    return bytes;
}

void waitForEscape(vga::Vga& screen) {
    while (screen.readKey() != vga::kEscape) {
    }
}

}  // namespace

std::vector<DotRecord> parseRecords(const std::string& bytes) {
    std::vector<DotRecord> records;
    records.reserve(bytes.size() / kRecordBytes);
    // A trailing partial record is skipped; 13 bytes give two records.
    for (std::size_t at = 0; at + kRecordBytes <= bytes.size(); at += kRecordBytes) {
        records.push_back({read16(bytes, at), read16(bytes, at + 2), read16(bytes, at + 4)});
    }
    return records;
}

std::string encodeRecords(const std::vector<DotRecord>& records) {
    std::string out;
    out.reserve(records.size() * kRecordBytes);
    for (const auto& r : records) {
        append16(out, r.x);
        append16(out, r.y);
        append16(out, r.colour);
    }
    return out;
}

LinearRandom LinearRandom::seededFromClock() {
    // Both clocks are XORed and cut to 32 bits, so two quick runs are unlikely to share a seed.
    const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count() ^
                       std::chrono::system_clock::now().time_since_epoch().count();
    return LinearRandom(static_cast<std::uint32_t>(ticks));
}

int LinearRandom::rand() {
    // Arithmetic is modulo 2^32; bits 16..30 of the new state give 0..32767.
    state_ = state_ * 22695477u + 1u;
    return static_cast<int>((state_ >> 16) & 0x7FFF);
}

RunResult runDotgrow(vga::Vga& vga, RandomSource& random, const Pace& pace) {
    if (!vga.init(19)) return RunResult::NoDisplay;
    for (int i = 0; i < kSeedCount; ++i) {
        const int x = 200 + random.random(50);
        const int y = 80 + random.random(50);
        vga.putpixel(x, y, kSeedColour);
    }
    std::ofstream file(kDotFile, std::ios::binary | std::ios::trunc);
    // If the file cannot be opened, the demo still runs and writes are skipped, but the result is
    // FileNotWritten.
    bool allWritten = static_cast<bool>(file);

    // At most 20 generations run. A key pressed during growth stays unread, so it also ends the
    // cycling loop below at once and is consumed by waitForEscape.
    for (int colour = kFirstGeneration; colour < kGenerationEnd && !vga.keyWaiting(); ++colour) {
        growOneGeneration(vga);
        const std::string bytes = encodeRecords(colourGeneration(vga, colour));
        if (allWritten && !file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
            allWritten = false;
        }
        vga.delay(pace.generationMs);
    }
    // The recording is flushed before the colour cycling, which lasts until a key arrives.
    if (allWritten && !file.flush()) allWritten = false;

    while (!vga.keyWaiting()) {
        cycleColours(vga);
        vga.delay(pace.sweepMs);
    }
    waitForEscape(vga);
    vga.init(3);
    file.close();
    // A failure at close also counts as a file not written.
    if (file.fail()) allWritten = false;
    return allWritten ? RunResult::Completed : RunResult::FileNotWritten;
}

RunResult runDotplay(vga::Vga& vga, const Pace& pace) {
    const std::optional<std::string> bytes = readRecording();
    // The file is read before init(19), so a missing recording never touches the display.
    if (!bytes) return RunResult::NoFile;
    const std::vector<DotRecord> records = parseRecords(*bytes);

    if (!vga.init(19)) return RunResult::NoDisplay;

    const std::size_t count = records.size();
    for (std::size_t i = 0; i < count; ++i) {
        // The pause falls just before the last pixel of a generation is drawn, since the next
        // record's colour differs; the final record gets no pause.
        if (i + 1 < count && records[i + 1].colour != records[i].colour) {
            vga.delay(pace.colourChangeMs);
        }
        vga.putpixel(records[i].x - kPlayerShiftX, records[i].y - kPlayerShiftY,
                     records[i].colour + kPlayerColourShift);
    }
    // The loop counts down from count−1 to 0 and does nothing when count is 0. Newest generations
    // are erased first, with a pause at each colour boundary.
    for (std::size_t i = count; i-- > 0;) {
        if (i > 0 && records[i - 1].colour != records[i].colour) vga.delay(pace.colourChangeMs);
        vga.putpixel(records[i].x - kPlayerShiftX, records[i].y - kPlayerShiftY, 0);
    }
    waitForEscape(vga);
    vga.init(3);
    return RunResult::Completed;
}

}  // namespace klio::dots
