#pragma once
// The VGA mode-19 screen: 320×200 pixels, one colour byte each, kept in 64 000 bytes of emulated
// video memory and shown through a backend (a window, or nothing for tests). Pixel primitives,
// scrolling, the `image` sprite and the keyboard/delay services the demo programs use.

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>

#include "demos/backend.h"

namespace klio::vga {

class Vga {
  public:
    explicit Vga(std::unique_ptr<Backend> backend);

    // A window titled `title`, or with KLIO_VGA_HEADLESS=1 no window at all: keys then come from
    // KLIO_VGA_KEYS ("[ms:]code,..."). KLIO_VGA_FRAME=path writes the last graphics frame to a
    // PPM file when the program returns to text mode.
    static std::unique_ptr<Vga> fromEnvironment(const std::string& title);

    // 19 enters graphics mode with cleared video memory; 3 returns to text mode. Returns false
    // when graphics mode cannot be shown (no display), with the reason in errorText().
    bool init(int mode);
    bool inGraphicsMode() const { return graphics_; }
    const std::string& errorText() const { return error_; }

    void putpixel(int x, int y, int colour);
    void putpixxl(int x, int y, int delta);
    std::int16_t getpixel(int x, int y) const;
    int scrollup(int x1, int y1, int x2, int y2, int n);
    int scrolldown(int x1, int y1, int x2, int y2, int n);

    // A sprite pixel is never drawn over a screen pixel of this colour.
    int no_out = 15;
    // Fills the rows a scroll leaves behind.
    int after_scroll = 0;

    // Keyboard and time; each shows the current frame first.
    bool keyWaiting();
    int readKey();
    void delay(int ms);

    // "Continue ? (y/n)": returns on y/Y; on n/N (or when no key can come any more) returns to
    // text mode and ends the program with exit code 0 through exitProgram.
    void err();
    std::function<void(int)> exitProgram;

    // Where the library prints its messages (over the screen, as text); tests catch them here.
    void setTextOutput(std::ostream& out) { text_ = &out; }
    std::ostream& textOutput() { return *text_; }

    Frame& memory() { return memory_; }
    const Frame& memory() const { return memory_; }

    // Binary PPM (P6) of the current frame in the default palette.
    bool writeFrame(const std::string& path) const;
    void setFrameFile(std::string path) { frameFile_ = std::move(path); }

  private:
    static bool onScreen(int x, int y) { return x > 0 && x < kWidth && y > 0 && y < kHeight; }
    // Raw video-memory writes for the unchecked operations: offsets outside the 64 000 bytes
    // (which on the card would land in memory nobody sees) are dropped.
    void rawWrite(long offset, std::uint8_t value);

    friend class image;

    std::unique_ptr<Backend> backend_;
    Frame memory_{};
    bool graphics_ = false;
    std::string error_;
    std::string frameFile_;
    std::ostream* text_;
};

// A sprite: `lenx`×`leny` pixel bytes row by row (colour 0 transparent) and a save buffer for the
// background under it.
class image {
  public:
    // data: width byte, height byte, then width·height pixel bytes; the sprite reads them in place.
    image(Vga& vga, const unsigned char* data);
    // The same layout read from a file; missing pixel bytes are transparent.
    image(Vga& vga, const char* fileName);

    int standart_set(int x, int y);
    void before_mem(int x, int y);
    void free_mem(int x, int y);
    void speed_set(int x, int y);

    std::int16_t lenx = 0;
    std::int16_t leny = 0;
    const unsigned char* spr = nullptr;
    unsigned char* mem = nullptr;
    std::int16_t set = 0;

  private:
    bool allocate(std::size_t pixelBytes, bool ownPixels);
    std::size_t size() const { return static_cast<std::size_t>(lenx) * leny; }

    Vga& vga_;
    std::unique_ptr<unsigned char[]> ownedPixels_;
    std::unique_ptr<unsigned char[]> saveBuffer_;
};

}  // namespace klio::vga
