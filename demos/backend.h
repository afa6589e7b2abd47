#pragma once
// Where the emulated VGA screen is shown and where its keys come from: a real window, or nothing
// at all for tests and frame capture.

#include <array>
#include <cstdint>
#include <string>

namespace klio::vga {

constexpr int kWidth = 320;
constexpr int kHeight = 200;
constexpr int kVideoBytes = kWidth * kHeight;
constexpr int kEscape = 27;

using Frame = std::array<std::uint8_t, kVideoBytes>;

class Backend {
  public:
    virtual ~Backend() = default;

    // Entering graphics mode (19) and going back to text mode (3). open() may fail (no display).
    virtual bool open() = 0;
    virtual void close() = 0;

    // Each call shows `frame` first, so everything written before it is on the screen.
    virtual bool keyWaiting(const Frame& frame) = 0;
    virtual int readKey(const Frame& frame) = 0;
    virtual void delay(int ms, const Frame& frame) = 0;

    // True once the user can give no more keys: the window was closed, or a scripted run has used
    // up its keys. A prompt that would otherwise wait for ever treats this as "stop".
    virtual bool finished() const = 0;

    // Why open() failed, for the message to the user.
    virtual std::string errorText() const { return "the display cannot be opened"; }
};

}  // namespace klio::vga
