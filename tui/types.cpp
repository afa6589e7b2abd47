/*
 * Implements the rectangle helpers and TEvent's factory functions, then the key mapping for hot
 * keys. scanOf upper-cases a character through the 866 table. It finds Latin letters in
 * kLetterScan and Cyrillic capitals through the Latin key they share in kCyrillicKey. getAltCode
 * and keyForChar build key codes with that scan code in the high byte. The tilde helpers measure
 * and read labels with ~hot~ letters.
 */
#include "tui/types.h"

#include <algorithm>
#include <array>

#include "common/codepage.h"

namespace klio::tui {

TRect& TRect::move(int dx, int dy) {
    a.x += dx;
    a.y += dy;
    b.x += dx;
    b.y += dy;
    return *this;
}

// Grows on both sides, so the width changes by 2·dx, and a negative value shrinks. E.g.
// (0,0)-(10,5) grown by 1,1 becomes (-1,-1)-(11,6).
TRect& TRect::grow(int dx, int dy) {
    a.x -= dx;
    a.y -= dy;
    b.x += dx;
    b.y += dy;
    return *this;
}

// The result may be empty (a not below b) when the rectangles do not overlap; check empty().
TRect& TRect::intersect(const TRect& r) {
    a.x = std::max(a.x, r.a.x);
    a.y = std::max(a.y, r.a.y);
    b.x = std::min(b.x, r.b.x);
    b.y = std::min(b.y, r.b.y);
    return *this;
}

TEvent TEvent::key(std::uint16_t keyCode) {
    TEvent e;
    e.what = evKeyDown;
    e.keyDown.keyCode = keyCode;
    return e;
}

TEvent TEvent::command(std::uint16_t cmd, TView* info) {
    TEvent e;
    e.what = evCommand;
    e.message.command = cmd;
    e.message.infoPtr = info;
    return e;
}

// Built as a command and then retyped, so command and infoPtr are filled the same way in both.
TEvent TEvent::broadcast(std::uint16_t cmd, TView* info) {
    TEvent e = command(cmd, info);
    e.what = evBroadcast;
    return e;
}

namespace {

// Scan codes of the letter keys, A..Z.
constexpr std::array<std::uint8_t, 26> kLetterScan = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

// The Latin key each Cyrillic capital (866 0x80..0x9F, А..Я) lies on in the ЙЦУКЕН layout;
// 0 where the letter sits on a punctuation key.
constexpr std::array<char, 32> kCyrillicKey = {
    'F', ',', 'D', 'U', 'L', 'T', ';', 'P', 'B', 'Q', 'R', 'K', 'V', 'Y',  'J', 'G',
    'H', 'C', 'N', 'E', 'A', '[', 'W', 'X', 'I', 'O', ']', 'S', 'M', '\'', '.', 'Z'};

// Lower-case letters map through upper866 to the same key. Digits, space and star are tested on
// the original character, and Cyrillic letters that sit on punctuation keys give 0.
std::uint8_t scanOf(std::uint8_t ch) {
    std::uint8_t up = upper866(ch);
    if (up >= 'A' && up <= 'Z') return kLetterScan[up - 'A'];
    if (up >= 0x80 && up <= 0x9F) {
        char k = kCyrillicKey[up - 0x80];
        if (k >= 'A' && k <= 'Z') return kLetterScan[k - 'A'];
        return 0;
    }
    // Consecutive codes: '1' gives 0x02 and '9' gives 0x0A.
    if (ch >= '1' && ch <= '9') return static_cast<std::uint8_t>(0x02 + (ch - '1'));
    if (ch == '0') return 0x0B;
    if (ch == ' ') return 0x39;
    if (ch == '*') return 0x09;
    return 0;
}

}  // namespace

std::uint8_t upper866(std::uint8_t ch) {
    return cp::upper866(ch);
}

std::uint16_t getAltCode(std::uint8_t ch) {
    // Alt with a digit has its own run of consecutive codes, with a character byte of 0.
    if (ch >= '1' && ch <= '9') return static_cast<std::uint16_t>((0x78 + (ch - '1')) << 8);
    if (ch == '0') return 0x8100;
    std::uint8_t up = upper866(ch);
    // Only letters get an Alt code; as in the kbAlt constants, the character byte is 0.
    if ((up >= 'A' && up <= 'Z') || (up >= 0x80 && up <= 0x9F))
        return static_cast<std::uint16_t>(scanOf(up) << 8);
    return 0;
}

std::uint16_t keyForChar(std::uint8_t ch) {
    // A character with no key still keeps itself in the low byte, with scan code 0.
    return static_cast<std::uint16_t>((scanOf(ch) << 8) | ch);
}

int cstrlen(std::string_view text) {
    // Counts bytes, one per 866 letter, and drops every tilde, so "~O~pen" gives 4.
    return static_cast<int>(text.size() - std::count(text.begin(), text.end(), '~'));
}

std::uint8_t hotKey(std::string_view text) {
    auto p = text.find('~');
    // A tilde that ends the text has no letter after it and gives 0.
    if (p == std::string_view::npos || p + 1 >= text.size()) return 0;
    return upper866(static_cast<std::uint8_t>(text[p + 1]));
}

}  // namespace klio::tui
