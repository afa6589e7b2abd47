/*
 * Views draw into a grid of cells through Canvas, which moves each view's local coordinates to
 * screen coordinates and writes a cell only inside its clip rectangle and, when a DamageMap is
 * given, only on damaged cells. DamageMap keeps two records of damage: an exact per-cell mask that
 * decides which writes happen, and a list of rectangles that gives a quick, coarser answer on
 * whether a view needs drawing at all. cellToUnicode and ScreenBuffer::lineUtf8 turn screen bytes
 * into printable Unicode, and colorOf picks a colour attribute from one of three tables by palette
 * and role.
 */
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
    // Bytes below 0x20 index the 32-entry table directly, 0x7F has its own glyph, and every other
    // byte goes through the code-page decoder.
    if (byte < 0x20) return kLowGlyphs[byte];
    if (byte == 0x7F) return 0x2302;
    return cp::cp866ToUnicode(byte);
}

ScreenBuffer::ScreenBuffer(int width, int height) : width_(width), height_(height) {
    // The product is taken in size_t so that a large width times height cannot overflow int.
    cells_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), Cell{});
}

void ScreenBuffer::resize(int width, int height) {
    width_ = width;
    height_ = height;
    // Resizing discards every cell's content and resets it to a blank cell, so the whole screen
    // must be drawn again.
    cells_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), Cell{});
}

std::string ScreenBuffer::lineUtf8(int y) const {
    std::string out;
    for (int x = 0; x < width_; ++x) cp::appendUtf8(out, cellToUnicode(at(x, y).ch));
    return out;
}

DamageMap::DamageMap(int width, int height) {
    resize(width, height);
}

void DamageMap::resize(int width, int height) {
    width_ = width;
    height_ = height;
    cells_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    rects_.clear();
    addAll();
}

void DamageMap::add(TRect r) {
    // Clipping first keeps fill_n inside the mask; for example, on an 80-wide screen
    // TRect(-5,0,10,1) becomes (0,0,10,1).
    r.intersect(TRect(0, 0, width_, height_));
    if (r.empty()) return;
    for (int y = r.a.y; y < r.b.y; ++y)
        std::fill_n(cells_.begin() + y * width_ + r.a.x, r.width(), std::uint8_t{1});
    // The mask is always updated, but the rectangle is not listed when an existing rectangle
    // already contains it, which happens when their intersection equals r itself.
    for (const TRect& old : rects_) {
        TRect common = old;
        if (common.intersect(r) == r) return;  // already inside one
    }
    rects_.push_back(r);
    // Past the limit, all rectangles collapse into their bounding box, so touches may answer true
    // for a view lying between two damaged areas; the mask still limits what is written.
    if (rects_.size() > kMaxRects) {
        TRect box = rects_.front();
        for (const TRect& q : rects_) {
            box.a.x = std::min(box.a.x, q.a.x);
            box.a.y = std::min(box.a.y, q.a.y);
            box.b.x = std::max(box.b.x, q.b.x);
            box.b.y = std::max(box.b.y, q.b.y);
        }
        rects_.assign(1, box);
    }
}

void DamageMap::clear() {
    // The list is non-empty whenever any mask cell is set, because add either lists r or finds it
    // inside a listed rectangle; an empty list therefore means the mask is already all zero.
    if (rects_.empty()) return;
    std::fill(cells_.begin(), cells_.end(), std::uint8_t{0});
    rects_.clear();
}

// This test uses the rectangle list, not the mask, so it can answer true for a rectangle with no
// damaged cell.
bool DamageMap::touches(const TRect& r) const {
    for (const TRect& q : rects_) {
        TRect common = q;
        if (!common.intersect(r).empty()) return true;
    }
    return false;
}

Canvas::Canvas(ScreenBuffer& screen, TPoint origin, TRect clip, const DamageMap* damage)
    : screen_(&screen), origin_(origin), clip_(clip), damage_(damage) {
    // Limiting the clip to the screen keeps every later at() call in bounds, whatever clip the
    // caller passes.
    clip_.intersect(TRect(0, 0, screen.width(), screen.height()));
}

Canvas Canvas::sub(const TRect& localBounds) const {
    TRect global = localBounds.moved(origin_.x, origin_.y);
    global.intersect(clip_);
    // The child's clip is its bounds in screen coordinates cut by this canvas's clip, so a child
    // can never write outside its parent.
    return Canvas(*screen_, origin_ + localBounds.a, global, damage_);
}

bool Canvas::needsDrawing() const {
    // An empty clip never needs drawing, even with no damage map.
    return !clip_.empty() && (damage_ == nullptr || damage_->touches(clip_));
}

void Canvas::put(int x, int y, std::uint8_t ch, std::uint8_t attr) {
    TPoint p = origin_ + TPoint{x, y};
    if (!writable(p)) return;
    screen_->at(p.x, p.y) = Cell{ch, attr};
}

void Canvas::text(int x, int y, std::string_view bytes, std::uint8_t attr, int maxWidth) {
    // Input longer than maxWidth is cut; each byte still passes the clip and damage tests in put.
    int n = std::min(static_cast<int>(bytes.size()), maxWidth);
    for (int i = 0; i < n; ++i) put(x + i, y, static_cast<std::uint8_t>(bytes[i]), attr);
}

// Tildes take no column; "~F~ile" draws F in hotAttr and "ile" in attr, then returns 4.
int Canvas::ctext(int x, int y, std::string_view bytes, std::uint8_t attr, std::uint8_t hotAttr,
                  int maxWidth) {
    bool hot = false;
    int col = 0;
    for (char c : bytes) {
        if (c == '~') {
            hot = !hot;
            continue;
        }
        // The width limit is checked only for drawn characters, so a closing tilde past the limit
        // still toggles the state harmlessly.
        if (col >= maxWidth) break;
        put(x + col, y, static_cast<std::uint8_t>(c), hot ? hotAttr : attr);
        ++col;
    }
    return col;
}

void Canvas::fill(const TRect& r, std::uint8_t ch, std::uint8_t attr) {
    // Only the part inside the clip: a window's interior is filled cell by cell otherwise.
    TRect area = r.moved(origin_.x, origin_.y);
    area.intersect(clip_);
    for (int y = area.a.y; y < area.b.y; ++y)
        for (int x = area.a.x; x < area.b.x; ++x)
            if (damage_ == nullptr || damage_->covers({x, y})) screen_->at(x, y) = Cell{ch, attr};
}

// Only the attribute changes, so text under the shadow stays readable; each cell passes the same
// clip and damage test as put.
void Canvas::shade(const TRect& r) {
    for (int y = r.a.y; y < r.b.y; ++y)
        for (int x = r.a.x; x < r.b.x; ++x) {
            TPoint p = origin_ + TPoint{x, y};
            if (writable(p)) screen_->at(p.x, p.y).attr = kShadowAttr;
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

// Any palette other than gray or cyan selects the blue table; each table has one entry per Role,
// in Role's order.
std::uint8_t colorOf(WindowPalette palette, Role role) {
    const Table& t = palette == WindowPalette::gray   ? kGray
                     : palette == WindowPalette::cyan ? kCyan
                                                      : kBlue;
    return t[static_cast<std::size_t>(role)];
}

}  // namespace klio::tui
