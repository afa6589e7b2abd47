#include "tui/screen.h"

#include <algorithm>
#include <array>

#include "common/codepage.h"
#include "tui/palette.h"

namespace klio::tui {

namespace {
// The glyphs a code-page-866 screen shows for the control bytes below 0x20.
constexpr std::array<char32_t, 32> kLowGlyphs = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};
}  // namespace

char32_t cellToUnicode(std::uint8_t byte) {
    if (byte < 0x20) return kLowGlyphs[byte];
    if (byte == 0x7F) return 0x2302;
    return cp::cp866ToUnicode(byte);
}

ScreenBuffer::ScreenBuffer(int width, int height) : width_(width), height_(height) {
    cells_.assign(static_cast<std::size_t>(width * height), Cell{});
}

void ScreenBuffer::resize(int width, int height) {
    width_ = width;
    height_ = height;
    cells_.assign(static_cast<std::size_t>(width * height), Cell{});
}

std::string ScreenBuffer::lineUtf8(int y) const {
    std::string out;
    for (int x = 0; x < width_; ++x) cp::appendUtf8(out, cellToUnicode(at(x, y).ch));
    return out;
}

Canvas::Canvas(ScreenBuffer& screen, TPoint origin, TRect clip)
    : screen_(&screen), origin_(origin), clip_(clip) {
    clip_.intersect(TRect(0, 0, screen.width(), screen.height()));
}

Canvas Canvas::sub(const TRect& localBounds) const {
    TRect global = localBounds.moved(origin_.x, origin_.y);
    global.intersect(clip_);
    return Canvas(*screen_, origin_ + localBounds.a, global);
}

void Canvas::put(int x, int y, std::uint8_t ch, std::uint8_t attr) {
    TPoint p = origin_ + TPoint{x, y};
    if (!clip_.contains(p)) return;
    screen_->at(p.x, p.y) = Cell{ch, attr};
}

void Canvas::text(int x, int y, std::string_view bytes, std::uint8_t attr, int maxWidth) {
    int n = std::min(static_cast<int>(bytes.size()), maxWidth);
    for (int i = 0; i < n; ++i) put(x + i, y, static_cast<std::uint8_t>(bytes[i]), attr);
}

int Canvas::ctext(int x, int y, std::string_view bytes, std::uint8_t attr, std::uint8_t hotAttr,
                  int maxWidth) {
    bool hot = false;
    int col = 0;
    for (char c : bytes) {
        if (c == '~') {
            hot = !hot;
            continue;
        }
        if (col >= maxWidth) break;
        put(x + col, y, static_cast<std::uint8_t>(c), hot ? hotAttr : attr);
        ++col;
    }
    return col;
}

void Canvas::fill(const TRect& r, std::uint8_t ch, std::uint8_t attr) {
    for (int y = r.a.y; y < r.b.y; ++y)
        for (int x = r.a.x; x < r.b.x; ++x) put(x, y, ch, attr);
}

void Canvas::shade(const TRect& r) {
    for (int y = r.a.y; y < r.b.y; ++y)
        for (int x = r.a.x; x < r.b.x; ++x) {
            TPoint p = origin_ + TPoint{x, y};
            if (clip_.contains(p)) screen_->at(p.x, p.y).attr = kShadowAttr;
        }
}

namespace {
using Table = std::array<std::uint8_t, static_cast<std::size_t>(Role::count)>;
// Order follows Role.
constexpr Table kGray = {0x70, 0x7F, 0x7A, 0x13, 0x13, 0x70, 0x70, 0x7F, 0x7E,
                         0x20, 0x2B, 0x2F, 0x78, 0x2E, 0x70, 0x30, 0x3F, 0x3E,
                         0x1F, 0x2F, 0x1A, 0x30, 0x2F, 0x3E, 0x1E, 0x70};
constexpr Table kBlue = {0x17, 0x1F, 0x1A, 0x31, 0x31, 0x1E, 0x1E, 0x1F, 0x1E,
                         0x20, 0x2B, 0x2F, 0x18, 0x2E, 0x10, 0x30, 0x3F, 0x3E,
                         0x1F, 0x2F, 0x1A, 0x30, 0x2F, 0x3E, 0x1E, 0x1E};
constexpr Table kCyan = {0x30, 0x3F, 0x3A, 0x13, 0x13, 0x30, 0x30, 0x3F, 0x3E,
                         0x20, 0x2B, 0x2F, 0x38, 0x2E, 0x30, 0x70, 0x7F, 0x7E,
                         0x1F, 0x2F, 0x1A, 0x70, 0x2F, 0x7E, 0x3E, 0x30};
}  // namespace

std::uint8_t colorOf(WindowPalette palette, Role role) {
    const Table& t = palette == WindowPalette::gray   ? kGray
                     : palette == WindowPalette::cyan ? kCyan
                                                      : kBlue;
    return t[static_cast<std::size_t>(role)];
}

}  // namespace klio::tui
