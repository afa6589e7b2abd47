#pragma once
// The colours a VGA card loads for mode 19 at power-on: 16 EGA colours, a 16-step grey ramp,
// nine 24-hue circles (three brightnesses by three saturations) and 8 black entries.

#include <array>
#include <cstdint>

namespace klio::vga {

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

using Palette = std::array<Rgb, 256>;

// 8-bit channels, widened from the card's 6-bit DAC values.
const Palette& defaultPalette();

}  // namespace klio::vga
