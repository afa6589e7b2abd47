/*
 * The 256-entry default palette is built once, on first use. Entries 0..15 and 16..31 come from
 * fixed 6-bit tables, and entries 32..247 from nine hue circles of 24 entries each. Every 6-bit
 * value is widened to 8 bits.
 */
#include "demos/palette.h"

namespace klio::vga {
namespace {

// The value is shifted left by two and its top two bits are copied into the low bits: 0x3F gives
// 0xFF, 0x2A gives 0xAA, and 0 stays 0.
std::uint8_t widen(int dac6) {
    return static_cast<std::uint8_t>((dac6 << 2) | (dac6 >> 4));
}

Rgb dac(int r, int g, int b) {
    return {widen(r), widen(g), widen(b)};
}

// One hue circle of 24 colours over a 5-step ramp from `low` to `high`: blue → magenta → red →
// yellow → green → cyan and back towards blue, one channel moving at a time.
void addHueCircle(Palette& p, int& next, const std::array<int, 5>& ramp) {
    // The runs hold 5, 3, 5, 3, 5 and 3 entries, 24 in all; the 3-entry runs leave out their ends
    // because those colours already close the neighbouring 5-entry runs.
    const int lo = ramp[0], hi = ramp[4];
    for (int i = 0; i <= 4; ++i) p[next++] = dac(ramp[i], lo, hi);
    for (int i = 3; i >= 1; --i) p[next++] = dac(hi, lo, ramp[i]);
    for (int i = 0; i <= 4; ++i) p[next++] = dac(hi, ramp[i], lo);
    for (int i = 3; i >= 1; --i) p[next++] = dac(ramp[i], hi, lo);
    for (int i = 0; i <= 4; ++i) p[next++] = dac(lo, hi, ramp[i]);
    for (int i = 3; i >= 1; --i) p[next++] = dac(lo, ramp[i], hi);
}

Palette buildDefault() {
    Palette p{};
    static constexpr int ega[16][3] = {
        {0x00, 0x00, 0x00}, {0x00, 0x00, 0x2A}, {0x00, 0x2A, 0x00}, {0x00, 0x2A, 0x2A},
        {0x2A, 0x00, 0x00}, {0x2A, 0x00, 0x2A}, {0x2A, 0x15, 0x00}, {0x2A, 0x2A, 0x2A},
        {0x15, 0x15, 0x15}, {0x15, 0x15, 0x3F}, {0x15, 0x3F, 0x15}, {0x15, 0x3F, 0x3F},
        {0x3F, 0x15, 0x15}, {0x3F, 0x15, 0x3F}, {0x3F, 0x3F, 0x15}, {0x3F, 0x3F, 0x3F}};
    for (int i = 0; i < 16; ++i) p[i] = dac(ega[i][0], ega[i][1], ega[i][2]);

    static constexpr int grey[16] = {0x00, 0x05, 0x08, 0x0B, 0x0E, 0x11, 0x14, 0x18,
                                     0x1C, 0x20, 0x24, 0x28, 0x2D, 0x32, 0x38, 0x3F};
    for (int i = 0; i < 16; ++i) p[16 + i] = dac(grey[i], grey[i], grey[i]);

    static constexpr std::array<std::array<int, 5>, 9> ramps = {{
        {0x00, 0x10, 0x1F, 0x2F, 0x3F},
        {0x1F, 0x27, 0x2F, 0x37, 0x3F},
        {0x2D, 0x31, 0x36, 0x3A, 0x3F},
        {0x00, 0x07, 0x0E, 0x15, 0x1C},
        {0x0E, 0x11, 0x15, 0x18, 0x1C},
        {0x14, 0x16, 0x18, 0x1A, 0x1C},
        {0x00, 0x04, 0x08, 0x0C, 0x10},
        {0x08, 0x0A, 0x0C, 0x0E, 0x10},
        {0x0B, 0x0C, 0x0D, 0x0F, 0x10},
    }};
    // Nine circles of 24 fill entries 32..247, leaving 248..255 as zero-initialised.
    int next = 32;
    for (const auto& ramp : ramps) addHueCircle(p, next, ramp);
    // 248..255 stay black.
    return p;
}

}  // namespace

const Palette& defaultPalette() {
    // A function-local static is built on first call, and that initialisation is thread-safe in
    // C++11 and later.
    static const Palette palette = buildDefault();
    return palette;
}

}  // namespace klio::vga
