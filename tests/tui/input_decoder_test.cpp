// The terminal input decoder: every report becomes exactly one event, modified keys arrive whole
// whatever the terminal description says, and what is not known is dropped whole.

#include "tui/input_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/codepage.h"

namespace klio::tui {
namespace {

// An event as a short text: "k:4B00" for a key, "down:L@3,4", "up@3,4" for the mouse.
std::string describe(const TEvent& e) {
    char buf[32];
    if (e.what == evKeyDown) {
        std::snprintf(buf, sizeof buf, "k:%04X", e.keyDown.keyCode);
    } else if (e.what == evMouseDown) {
        std::snprintf(buf, sizeof buf, "down:%c@%d,%d", e.mouse.buttons == mbLeftButton ? 'L' : 'R',
                      e.mouse.where.x, e.mouse.where.y);
    } else if (e.what == evMouseUp) {
        std::snprintf(buf, sizeof buf, "up@%d,%d", e.mouse.where.x, e.mouse.where.y);
    } else {
        std::snprintf(buf, sizeof buf, "?%d", e.what);
    }
    return buf;
}

// Everything the bytes decode to when no more bytes follow.
std::vector<std::string> decode(std::string_view bytes) {
    InputDecoder d;
    d.feed(bytes);
    std::vector<std::string> out;
    while (auto e = d.next(false)) out.push_back(describe(*e));
    while (auto e = d.next(true)) out.push_back(describe(*e));
    return out;
}

std::string key(std::uint16_t code) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "k:%04X", code);
    return buf;
}

using Events = std::vector<std::string>;

TEST(InputDecoder, KeysFromEveryCommonTerminalForm) {
    struct Case {
        const char* bytes;
        std::uint16_t code;
    };
    const Case cases[] = {
        {"\x1b[A", kbUp},
        {"\x1bOA", kbUp},
        {"\x1b[D", kbLeft},
        {"\x1b[H", kbHome},
        {"\x1bOF", kbEnd},
        {"\x1b[1~", kbHome},
        {"\x1b[4~", kbEnd},
        {"\x1b[7~", kbHome},
        {"\x1b[8~", kbEnd},
        {"\x1b[2~", kbIns},
        {"\x1b[3~", kbDel},
        {"\x1b[5~", kbPgUp},
        {"\x1b[6~", kbPgDn},
        {"\x1bOP", kbF1},
        {"\x1b[11~", kbF1},
        {"\x1b[[A", kbF1},
        {"\x1b[15~", kbF5},
        {"\x1b[21~", kbF10},
        {"\x1b[Z", kbShiftTab},
        {"\x1b[1;5D", kbCtrlLeft},
        {"\x1b[1;5C", kbCtrlRight},
        {"\x1b[1;5H", kbCtrlHome},
        {"\x1b[1;5F", kbCtrlEnd},
        {"\x1b[5;5~", kbCtrlPgUp},
        {"\x1b[6;5~", kbCtrlPgDn},
        {"\x1bOd", kbCtrlLeft},
        {"\x1b[7^", kbCtrlHome},
        {"\x1b[1;2D", kbShiftLeft},
        {"\x1b[1;3R", kbAltF3},
        {"\x1b[15;5~", kbCtrlF5},
        {"\x1b[1;2P", 0x5400},
        {"\x1b[1;3A", 0x9800},
        {"\x1b\x1b[A", 0x9800},
        {"\r", kbEnter},
        {"\t", kbTab},
        {"\x7f", kbBack},
        {"x", keyForChar('x')},
        {"\x1bx", kbAltX},
        {"\x1b", kbEsc},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decode(c.bytes), Events{key(c.code)}) << testing::PrintToString(c.bytes);
}

TEST(InputDecoder, CyrillicTextAndAltWithACyrillicLetter) {
    const std::string text = cp::cp866ToUtf8(cp::utf8ToCp866("Мир"));
    Events want;
    for (char c : cp::utf8ToCp866("Мир"))
        want.push_back(key(keyForChar(static_cast<std::uint8_t>(c))));
    EXPECT_EQ(decode(text), want);
    // Alt with П is the hot key of the G key it lies on.
    EXPECT_EQ(decode("\x1b\xd0\x9f"), Events{key(getAltCode('G'))});
}

TEST(InputDecoder, UnknownSequencesAndNoiseAreDroppedWhole) {
    const char* dropped[] = {
        "\x1b[1;6D",      // Ctrl-Shift-Left: no code of its own
        "\x1b[?1;2c",     // a terminal's reply
        "\x1b[200~",      // bracketed paste marker
        "\x1b[I",         // focus report
        "\x1b[99~",       // no such key
        "\x1b[<64;5;5M",  // the wheel
        "\x1b[1;5",       // cut short and never finished
        "\xff",           // not UTF-8
        "\xe2\x82\xac",   // a character code page 866 lacks
    };
    for (const char* bytes : dropped)
        EXPECT_EQ(decode(bytes), Events{}) << testing::PrintToString(bytes);
    // Nothing of a sequence leaks into the keys around it.
    EXPECT_EQ(decode("a\x1b[1;6Db"), (Events{key(keyForChar('a')), key(keyForChar('b'))}));
}

TEST(InputDecoder, EveryMouseReportOfOneReadIsItsOwnEvent) {
    // Press and release in one read, twice: four events, in order.
    EXPECT_EQ(decode("\x1b[<0;14;13M\x1b[<0;14;13m\x1b[<0;20;15M\x1b[<0;20;15m"),
              (Events{"down:L@13,12", "up@13,12", "down:L@19,14", "up@19,14"}));
    // The X10 form: the release does not name its button.
    EXPECT_EQ(decode("\x1b[M\x20\x2e\x2d\x1b[M\x23\x2e\x2d"), (Events{"down:L@13,12", "up@13,12"}));
    EXPECT_EQ(decode("\x1b[<2;1;1M"), (Events{"down:R@0,0"}));
}

TEST(InputDecoder, ASequenceSplitAcrossReadsWaitsForItsRest) {
    InputDecoder d;
    d.feed("\x1b[1;");
    EXPECT_FALSE(d.next(false));
    EXPECT_TRUE(d.holding());
    EXPECT_FALSE(d.holdingLoneEsc());  // a begun sequence: worth waiting longer for
    d.feed("5D\x1b");
    auto e = d.next(false);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->keyDown.keyCode, kbCtrlLeft);
    EXPECT_FALSE(d.next(false));  // a lone ESC may still begin a sequence
    EXPECT_TRUE(d.holdingLoneEsc());
    e = d.next(true);  // nothing more came: it is the Esc key
    ASSERT_TRUE(e);
    EXPECT_EQ(e->keyDown.keyCode, kbEsc);
    EXPECT_FALSE(d.holding());
}

}  // namespace
}  // namespace klio::tui
