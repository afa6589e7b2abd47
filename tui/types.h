#pragma once
// Basic types of the text-mode framework: points, rectangles, events, key codes, commands and the
// flag words of views. The numbers are the classic ones so that code written against them reads
// the same as the dialogs it describes.

#include <cstdint>
#include <string_view>

namespace klio::tui {

class TView;

struct TPoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
    TPoint operator+(TPoint o) const { return {x + o.x, y + o.y}; }
    TPoint operator-(TPoint o) const { return {x - o.x, y - o.y}; }
};

// (a.x,a.y)-(b.x,b.y): b is exclusive, as every bounds in the dialogs.
struct TRect {
    TPoint a;
    TPoint b;
    TRect() = default;
    TRect(int ax, int ay, int bx, int by) : a{ax, ay}, b{bx, by} {}
    TRect(TPoint p1, TPoint p2) : a(p1), b(p2) {}
    friend bool operator==(const TRect&, const TRect&) = default;

    int width() const { return b.x - a.x; }
    int height() const { return b.y - a.y; }
    bool empty() const { return a.x >= b.x || a.y >= b.y; }
    bool contains(TPoint p) const { return p.x >= a.x && p.x < b.x && p.y >= a.y && p.y < b.y; }
    TRect& move(int dx, int dy);
    TRect& grow(int dx, int dy);
    TRect& intersect(const TRect& r);
    TRect moved(int dx, int dy) const { return TRect(*this).move(dx, dy); }
};

// ---- events ----------------------------------------------------------------------------------
enum : std::uint16_t {
    evNothing = 0x0000,
    evMouseDown = 0x0001,
    evMouseUp = 0x0002,
    evMouseMove = 0x0004,
    evMouse = 0x000F,
    evKeyDown = 0x0010,
    evCommand = 0x0100,
    evBroadcast = 0x0200,
    evMessage = 0xFF00,
};

enum : std::uint8_t { mbLeftButton = 0x01, mbRightButton = 0x02 };

struct MouseEventType {
    TPoint where;  // screen coordinates
    std::uint8_t buttons = 0;
    bool doubleClick = false;
};

struct KeyDownEvent {
    std::uint16_t keyCode = 0;  // scan code in the high byte, character (866) in the low byte
    std::uint8_t charCode() const { return static_cast<std::uint8_t>(keyCode & 0xFF); }
    std::uint8_t scanCode() const { return static_cast<std::uint8_t>(keyCode >> 8); }
};

struct MessageEvent {
    std::uint16_t command = 0;
    TView* infoPtr = nullptr;
    long infoLong = 0;
};

struct TEvent {
    std::uint16_t what = evNothing;
    MouseEventType mouse;
    KeyDownEvent keyDown;
    MessageEvent message;

    static TEvent key(std::uint16_t keyCode);
    static TEvent command(std::uint16_t cmd, TView* info = nullptr);
    static TEvent broadcast(std::uint16_t cmd, TView* info = nullptr);
};

// ---- key codes (scan << 8 | character) -------------------------------------------------------
enum : std::uint16_t {
    kbNoKey = 0x0000,
    kbEsc = 0x011B,
    kbBack = 0x0E08,
    kbTab = 0x0F09,
    kbShiftTab = 0x0F00,
    kbEnter = 0x1C0D,
    kbSpace = 0x3920,
    kbCtrlY = 0x1519,
    kbHome = 0x4700,
    kbUp = 0x4800,
    kbPgUp = 0x4900,
    kbLeft = 0x4B00,
    kbRight = 0x4D00,
    kbEnd = 0x4F00,
    kbDown = 0x5000,
    kbPgDn = 0x5100,
    kbIns = 0x5200,
    kbDel = 0x5300,
    kbCtrlLeft = 0x7300,
    kbCtrlRight = 0x7400,
    kbCtrlEnd = 0x7500,
    kbCtrlPgDn = 0x7600,
    kbCtrlHome = 0x7700,
    kbCtrlPgUp = 0x8400,
    kbShiftLeft = 0xA400,  // private codes for shifted arrows (window sizing)
    kbShiftRight = 0xA500,
    kbShiftUp = 0xA600,
    kbShiftDown = 0xA700,
    kbF1 = 0x3B00,
    kbF2 = 0x3C00,
    kbF3 = 0x3D00,
    kbF4 = 0x3E00,
    kbF5 = 0x3F00,
    kbF6 = 0x4000,
    kbF7 = 0x4100,
    kbF8 = 0x4200,
    kbF9 = 0x4300,
    kbF10 = 0x4400,
    kbCtrlF5 = 0x6200,
    kbAltF3 = 0x6A00,
    kbAltX = 0x2D00,
    kbAltY = 0x1500,
    kbAltN = 0x3100,
    kbAltC = 0x2E00,
    kbAltK = 0x2500,
};

// The Alt code of a hot-key letter (Latin, or 866 Cyrillic through the ЙЦУКЕН key it sits on);
// 0 when the character has no key of its own.
std::uint16_t getAltCode(std::uint8_t ch);
// The key code a typed character produces (scan code where the character has a key).
std::uint16_t keyForChar(std::uint8_t ch);
// Upper case for ASCII and 866 Cyrillic, ё included (cp::upper866): hot keys match either case.
std::uint8_t upper866(std::uint8_t ch);

// Texts with ~hot~ letters.
int cstrlen(std::string_view text);          // length without the tildes
std::uint8_t hotKey(std::string_view text);  // upper-cased letter after the first tilde, or 0

// ---- commands ------------------------------------------------------------------------------
enum : std::uint16_t {
    cmValid = 0,
    cmQuit = 1,
    cmError = 2,
    cmMenu = 3,
    cmClose = 4,
    cmZoom = 5,
    cmResize = 6,
    cmNext = 7,
    cmPrev = 8,
    cmHelp = 9,
    cmOK = 10,
    cmCancel = 11,
    cmYes = 12,
    cmNo = 13,
    cmDefault = 14,
    // broadcasts
    cmReceivedFocus = 50,
    cmReleasedFocus = 51,
    cmCommandSetChanged = 52,
    cmScrollBarChanged = 53,
    cmScrollBarClicked = 54,
    cmListItemSelected = 56,
    // The 18.2 Hz timer tick, broadcast through the event loop; infoLong is the tick number.
    cmTimerTick = 70,
    // Ends every modal loop when no further input can come (end of a test script, lost terminal,
    // a termination signal).
    cmInputClosed = 0xFFFE,
};

// ---- view state and options ---------------------------------------------------------------
enum : std::uint16_t {
    sfVisible = 0x001,
    sfCursorVis = 0x002,
    sfCursorIns = 0x004,
    sfShadow = 0x008,
    sfActive = 0x010,    // computed: the view lies on the focus chain
    sfSelected = 0x020,  // computed: the view is its owner's current view
    sfFocused = 0x040,   // computed: selected and every owner focused
    sfDragging = 0x080,
    sfDisabled = 0x100,
    sfModal = 0x200,
};

enum : std::uint16_t {
    ofSelectable = 0x001,
    ofTopSelect = 0x002,
    ofFirstClick = 0x004,
    ofPreProcess = 0x010,
    ofPostProcess = 0x020,
    ofCenterX = 0x100,
    ofCenterY = 0x200,
    ofCentered = 0x300,
};

// Window flags.
enum : std::uint8_t { wfMove = 0x01, wfGrow = 0x02, wfClose = 0x04, wfZoom = 0x08 };

// Standard scroll bar options of a window.
enum : std::uint16_t { sbHorizontal = 0x000, sbVertical = 0x001, sbHandleKeyboard = 0x002 };

// Message-box flags: the button flags are also the commands those buttons send.
enum : std::uint16_t {
    mfWarning = 0x0000,
    mfError = 0x0001,
    mfInformation = 0x0002,
    mfConfirmation = 0x0003,
    mfYesButton = 0x0100,
    mfNoButton = 0x0200,
    mfOKButton = 0x0400,
    mfCancelButton = 0x0800,
    mfYesNoCancel = mfYesButton | mfNoButton | mfCancelButton,
    mfOKCancel = mfOKButton | mfCancelButton,
};

// Event loop phases a group passes focused events through.
enum class Phase { focused, preProcess, postProcess };

}  // namespace klio::tui
