#pragma once
// The screen: cells of one code-page-866 byte and one colour attribute (foreground in the low
// nibble, background in the high nibble, the classic PC colours), the canvas views draw on, and
// the backend interface the event loop talks to.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tui/types.h"

namespace klio::tui {

struct Cell {
    std::uint8_t ch = ' ';
    std::uint8_t attr = 0x07;
    friend bool operator==(const Cell&, const Cell&) = default;
};

class ScreenBuffer {
  public:
    ScreenBuffer(int width = 80, int height = 25);
    int width() const { return width_; }
    int height() const { return height_; }
    void resize(int width, int height);
    Cell& at(int x, int y) { return cells_[index(x, y)]; }
    const Cell& at(int x, int y) const { return cells_[index(x, y)]; }
    // One row as UTF-8 (866 bytes decoded, control bytes shown as their PC glyphs).
    std::string lineUtf8(int y) const;

  private:
    // Row by row, computed in the vector's own index type.
    std::size_t index(int x, int y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
               static_cast<std::size_t>(x);
    }

    int width_;
    int height_;
    std::vector<Cell> cells_;
};

// The Unicode character a screen byte shows as: 866 for 0x20..0xFF, the PC glyphs below.
char32_t cellToUnicode(std::uint8_t byte);

// The cells that must be drawn again at the next update. Kept as a mask of cells, for clipping,
// and as the rectangles that were added, to tell quickly whether a view lies in the damage.
class DamageMap {
  public:
    DamageMap(int width = 80, int height = 25);
    // A new size: every cell is damaged.
    void resize(int width, int height);
    void add(TRect r);  // clipped to the screen
    void addAll() { add(TRect(0, 0, width_, height_)); }
    void clear();
    bool empty() const { return rects_.empty(); }
    bool covers(TPoint p) const {
        return cells_[static_cast<std::size_t>(p.y) * static_cast<std::size_t>(width_) +
                      static_cast<std::size_t>(p.x)] != 0;
    }
    bool touches(const TRect& r) const;

  private:
    // Past this many rectangles they merge into their bounding box: the mask stays exact, only
    // the quick test grows coarse.
    static constexpr std::size_t kMaxRects = 32;
    int width_;
    int height_;
    std::vector<std::uint8_t> cells_;
    std::vector<TRect> rects_;
};

// A clipped drawing surface in the coordinates of one view. With a damage map it writes only the
// damaged cells, so that a view drawn again cannot paint over a window above it that was not.
class Canvas {
  public:
    Canvas(ScreenBuffer& screen, TPoint origin, TRect clip, const DamageMap* damage = nullptr);
    Canvas sub(const TRect& localBounds) const;  // a child view's canvas
    TPoint origin() const { return origin_; }
    // True when some cell this canvas may write is damaged (always, without a damage map).
    bool needsDrawing() const;

    void put(int x, int y, std::uint8_t ch, std::uint8_t attr);
    void text(int x, int y, std::string_view bytes, std::uint8_t attr, int maxWidth = 1 << 20);
    // ~hot~ text: the part between tildes in hotAttr. Returns the width drawn.
    int ctext(int x, int y, std::string_view bytes, std::uint8_t attr, std::uint8_t hotAttr,
              int maxWidth = 1 << 20);
    void fill(const TRect& r, std::uint8_t ch, std::uint8_t attr);
    void shade(const TRect& r);  // shadow: keep the characters, darken the colours

  private:
    bool writable(TPoint p) const {
        return clip_.contains(p) && (damage_ == nullptr || damage_->covers(p));
    }
    ScreenBuffer* screen_;
    TPoint origin_;
    TRect clip_;  // in screen coordinates
    const DamageMap* damage_;
};

// Where events come from and frames go to.
class Backend {
  public:
    virtual ~Backend() = default;
    virtual TPoint size() const = 0;
    // Milliseconds of a monotonic clock.
    virtual std::uint64_t now() = 0;
    // Waits for input until the clock reaches `deadline` (kNoDeadline: until input, a resize or
    // the end of input); nothing when the time came first.
    static constexpr std::uint64_t kNoDeadline = ~std::uint64_t{0};
    virtual std::optional<TEvent> poll(std::uint64_t deadline) = 0;
    // True once no further input can come.
    virtual bool closed() const = 0;
    // Brings the display up to date with `screen`, writing only what changed since the last flush.
    virtual void flush(const ScreenBuffer& screen, std::optional<TPoint> cursor,
                       bool insertCursor) = 0;
    // False while the display cannot show the whole screen (the terminal is too small).
    virtual bool usable() const { return true; }
};

}  // namespace klio::tui
