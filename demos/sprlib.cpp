/*
 * Emulates the mode-19 screen as a 64 000-byte frame held in Vga and shown by a backend that
 * fromEnvironment picks from environment variables. Every keyboard and delay call passes that
 * frame along, so the backend can show it before it answers. init(19) opens the backend and clears
 * the frame; init(3) may write the last frame as a PPM file and then closes the backend. Pixel
 * calls check the screen bounds, while scrolls and speed_set write raw offsets that are dropped
 * only outside the 64 000 bytes. An image reads its pixels in place or from a file, owns a save
 * buffer, and as a friend draws straight into Vga's memory.
 */
#include "demos/sprlib.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <new>

#include "demos/headless_backend.h"
#include "demos/palette.h"
#include "demos/sdl_backend.h"

namespace klio::vga {
namespace {

// A flag is set when the variable exists, is not empty and is not exactly "0", so "1", "yes" and
// even "false" all set it.
bool environmentFlag(const char* name) {
    const char* value = std::getenv(name);
    return value && *value && std::strcmp(value, "0") != 0;
}

// Loops of the unchecked operations only need the columns and rows that can reach the 64 000
// bytes; anything further out would be dropped anyway, so huge arguments cost nothing.
constexpr long kReach = kVideoBytes;
long clampColumn(long c) {
    return std::clamp(c, -kReach, kReach);
}
// Rows are held to ±400, so each scroll loop runs at most 801 rows whatever y1, y2 and n are, and
// the long arithmetic keeps y + n from overflowing int.
long clampRow(long r) {
    return std::clamp(r, -2L * kHeight, 2L * kHeight);
}

}  // namespace

// exitProgram defaults to std::exit, so err() ends the process unless a caller replaces it.
// Messages go to std::cout until setTextOutput changes the stream.
Vga::Vga(std::unique_ptr<Backend> backend)
    : exitProgram([](int code) { std::exit(code); }),
      backend_(std::move(backend)),
      text_(&std::cout) {}

std::unique_ptr<Vga> Vga::fromEnvironment(const std::string& title) {
    std::unique_ptr<Backend> backend;
    if (environmentFlag("KLIO_VGA_HEADLESS")) {
        auto headless = std::make_unique<HeadlessBackend>();
        const char* keys = std::getenv("KLIO_VGA_KEYS");
        // A malformed key script only prints a warning; the headless backend is still used.
        if (keys && !headless->loadScript(keys)) {
            std::cerr << title << ": ignoring malformed entries in KLIO_VGA_KEYS\n";
        }
        backend = std::move(headless);
    } else {
        backend = std::make_unique<SdlBackend>(title);
    }
    auto vga = std::make_unique<Vga>(std::move(backend));
    // The path is only recorded here; init(3) writes the frame when graphics mode ends.
    if (const char* frame = std::getenv("KLIO_VGA_FRAME"); frame && *frame) {
        vga->setFrameFile(frame);
    }
    return vga;
}

bool Vga::init(int mode) {
    if (mode == 19) {
        // The backend is opened only on the first switch into graphics; a repeated init(19) just
        // clears memory.
        if (!graphics_ && !backend_->open()) {
            error_ = backend_->errorText();
            return false;
        }
        memory_.fill(0);  // setting the mode clears video memory
        graphics_ = true;
        return true;
    }
    if (mode == 3) {
        if (graphics_) {
            // The frame is written before close() so that it holds the last graphics picture; a
            // failed write is only reported on stderr, and the switch to text mode still happens.
            if (!frameFile_.empty() && !writeFrame(frameFile_)) {
                std::cerr << "cannot write the frame to " << frameFile_ << '\n';
            }
            backend_->close();
            graphics_ = false;
        }
        return true;
    }
    error_ = "unsupported video mode " + std::to_string(mode);
    return false;
}

void Vga::putpixel(int x, int y, int colour) {
    if (onScreen(x, y)) memory_[y * kWidth + x] = static_cast<std::uint8_t>(colour);
}

// The delta wraps modulo 256 through the uint8 cast: a byte of 250 with a delta of 10 becomes 4.
void Vga::putpixxl(int x, int y, int delta) {
    if (onScreen(x, y)) {
        auto& byte = memory_[y * kWidth + x];
        byte = static_cast<std::uint8_t>(byte + delta);
    }
}

// Off-screen pixels read as 0, and the byte is read as signed 8-bit, so 200 comes back as −56;
// before_mem casts it back to unsigned char, which restores 200.
std::int16_t Vga::getpixel(int x, int y) const {
    if (!onScreen(x, y)) return 0;
    return static_cast<std::int8_t>(memory_[y * kWidth + x]);
}

void Vga::rawWrite(long offset, std::uint8_t value) {
    if (offset >= 0 && offset < kVideoBytes) memory_[offset] = value;
}

// Calls fn(col, offset) for the columns left … right−1 of `row` whose byte lies in video memory.
template <typename Fn>
void forEachColumnInMemory(long row, long left, long right, Fn fn) {
    // An offset col + 320·row lies in [0, 64000) exactly when col ≥ −320·row and col < 64000 −
    // 320·row. For row 199, hi = min(right, 320); for row −1, lo = max(left, 320), so columns 320
    // and up land on row 0.
    const long lo = std::max(left, -kWidth * row);
    const long hi = std::min(right, kVideoBytes - kWidth * row);
    for (long col = lo; col < hi; ++col) fn(col + kWidth * row);
}

// Copies rows y1+n … y2−1 up by n rows, in ascending order so each source row is read before
// anything overwrites it. It then fills rows y2−n … y2 inclusive and returns the first filled row.
// Example: y1=10, y2=20, n=2 copies rows 12…19 to 10…17, fills 18…20 and returns 18.
int Vga::scrollup(int x1, int y1, int x2, int y2, int n) {
    const long left = clampColumn(x1), right = clampColumn(x2);
    const long shift = long(kWidth) * n;
    for (long row = clampRow(long(y1) + n), last = clampRow(y2); row < last; ++row) {
        forEachColumnInMemory(row, left, right,
                              [&](long from) { rawWrite(from - shift, memory_[from]); });
    }
    const auto fill = static_cast<std::uint8_t>(after_scroll);
    for (long row = clampRow(long(y2) - n), last = clampRow(y2); row <= last; ++row) {
        forEachColumnInMemory(row, left, right, [&](long at) { memory_[at] = fill; });
    }
    return static_cast<int>(long(y2) - n);
}

// Copies rows y2−n down to y1+1 by n rows toward the bottom, in descending order so sources are
// read before they are overwritten. It then fills rows y1 … y1+n inclusive. Example: y1=10, y2=20,
// n=2 copies rows 18…11 to 20…13, fills 10…12 and returns 12.
int Vga::scrolldown(int x1, int y1, int x2, int y2, int n) {
    const long left = clampColumn(x1), right = clampColumn(x2);
    const long shift = long(kWidth) * n;
    for (long row = clampRow(long(y2) - n), first = clampRow(long(y1) + 1); row >= first; --row) {
        forEachColumnInMemory(row, left, right,
                              [&](long from) { rawWrite(from + shift, memory_[from]); });
    }
    const auto fill = static_cast<std::uint8_t>(after_scroll);
    for (long row = clampRow(y1), last = clampRow(long(y1) + n); row <= last; ++row) {
        forEachColumnInMemory(row, left, right, [&](long at) { memory_[at] = fill; });
    }
    return static_cast<int>(long(y1) + n);
}

// These three pass memory_ so that the backend can present the current frame before it answers or
// waits.
bool Vga::keyWaiting() {
    return backend_->keyWaiting(memory_);
}

int Vga::readKey() {
    return backend_->readKey(memory_);
}

void Vga::delay(int ms) {
    backend_->delay(ms, memory_);
}

void Vga::err() {
    *text_ << "\nContinue ? (y/n)" << std::flush;
    for (;;) {
        // Once the backend is finished (for example, the window was closed), no key can arrive, so
        // this counts as 'n' and the loop cannot wait forever; any other key is ignored.
        const int key = backend_->finished() ? 'n' : readKey();
        if (key == 'y' || key == 'Y') return;
        if (key == 'n' || key == 'N') {
            init(3);
            // The return matters when a replacement exitProgram comes back instead of ending the
            // process.
            exitProgram(0);
            return;
        }
    }
}

bool Vga::writeFrame(const std::string& path) const {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    // A P6 header followed by three bytes per pixel: 64 000 pixels give 192 000 bytes after the
    // header.
    out << "P6\n" << kWidth << ' ' << kHeight << "\n255\n";
    const Palette& palette = defaultPalette();
    for (const std::uint8_t index : memory_) {
        const Rgb c = palette[index];
        const char rgb[3] = {static_cast<char>(c.r), static_cast<char>(c.g),
                             static_cast<char>(c.b)};
        out.write(rgb, 3);
    }
    // The result of the flush tells whether every write reached the file.
    return static_cast<bool>(out.flush());
}

// ---- image ----

image::image(Vga& vga, const unsigned char* data) : vga_(vga) {
    // A null pointer leaves an empty 0×0 sprite with spr and mem both null.
    if (!data) return;
    lenx = data[0];
    leny = data[1];
    // The pixels are not copied: spr points just past the two-byte header, so `data` must outlive
    // the sprite.
    if (allocate(size(), false)) spr = data + 2;
}

image::image(Vga& vga, const char* fileName) : vga_(vga) {
    std::ifstream in(fileName ? fileName : "", std::ios::binary);
    // When the file cannot be opened, the sprite prints the errno text, waits for a key and stays
    // empty.
    if (!in) {
        vga_.textOutput() << "\n\aError " << std::strerror(errno) << std::flush;
        vga_.readKey();
        return;
    }
    unsigned char header[2] = {0, 0};
    // A short header read leaves zeros, which makes a 0×0 sprite.
    in.read(reinterpret_cast<char*>(header), 2);
    lenx = header[0];
    leny = header[1];
    if (!allocate(size(), true)) return;
    // If the file is short, the bytes it never fills keep their zero from allocate and draw as
    // transparent.
    in.read(reinterpret_cast<char*>(ownedPixels_.get()), static_cast<std::streamsize>(size()));
}

bool image::allocate(std::size_t pixelBytes, bool ownPixels) {
    // The () value-initialises both buffers to zero. If either allocation fails, both are dropped,
    // the size becomes 0×0, and err() may end the program.
    saveBuffer_.reset(new (std::nothrow) unsigned char[pixelBytes]());
    if (ownPixels) ownedPixels_.reset(new (std::nothrow) unsigned char[pixelBytes]());
    if (!saveBuffer_ || (ownPixels && !ownedPixels_)) {
        saveBuffer_.reset();
        ownedPixels_.reset();
        lenx = leny = 0;
        vga_.textOutput() << "\n\a No enought memory" << std::flush;
        vga_.err();
        return false;
    }
    mem = saveBuffer_.get();
    if (ownPixels) spr = ownedPixels_.get();
    return true;
}

// Draws only non-zero sprite pixels that fall on screen, and never over a screen pixel equal to
// no_out. It returns the row just below the sprite, even when spr is null.
int image::standart_set(int x, int y) {
    if (spr) {
        const auto protectedColour = vga_.no_out;
        for (int row = 0; row < leny; ++row) {
            for (int col = 0; col < lenx; ++col) {
                const unsigned char colour = spr[row * lenx + col];
                if (colour == 0 || !Vga::onScreen(x + col, y + row)) continue;
                auto& screen = vga_.memory_[(y + row) * kWidth + x + col];
                if (screen != protectedColour) screen = colour;
            }
        }
    }
    return y + leny;
}

// Saves the background under the sprite into mem, to be put back by free_mem at the same x, y;
// pixels off the screen are saved as 0.
void image::before_mem(int x, int y) {
    for (int row = 0; row < leny; ++row) {
        for (int col = 0; col < lenx; ++col) {
            mem[row * lenx + col] = static_cast<unsigned char>(vga_.getpixel(x + col, y + row));
        }
    }
}

void image::free_mem(int x, int y) {
    for (int row = 0; row < leny; ++row) {
        for (int col = 0; col < lenx; ++col) vga_.putpixel(x + col, y + row, mem[row * lenx + col]);
    }
}

// Writes every byte, including colour 0, with no no_out check. Only the 64 000-byte range is
// checked, so columns past the right edge land on the next row: at x=310 with lenx=20, sprite
// columns 10…19 go to the start of the following row.
void image::speed_set(int x, int y) {
    if (!spr) return;
    for (int row = 0; row < leny; ++row) {
        const long start = long(x) + long(kWidth) * (long(y) + row);
        for (int col = 0; col < lenx; ++col) vga_.rawWrite(start + col, spr[row * lenx + col]);
    }
}

}  // namespace klio::vga
