// What the server accepts from a form: slot numbers and typed text.

#include "web/form_input.h"

#include <gtest/gtest.h>

#include "web/listen_address.h"

namespace klio::web {
namespace {

// `parseSlot` takes only plain decimal digits with no sign, blank, leading zero or exponent,
// within 0 to `max` inclusive: "14" passes at max 14, "8" fails at max 7, "01" fails though its
// value is in range.
TEST(SlotNumbers, OnlyPlainDecimalsInRange) {
    struct Case {
        const char* text;
        int max;
        std::optional<int> slot;
    };
    // The eleven-digit case lies far beyond any slot, and the non-ASCII digit is not a decimal
    // digit to the parser.
    const Case cases[] = {
        {"0", 14, 0},
        {"14", 14, 14},
        {"7", 7, 7},
        {"8", 7, std::nullopt},
        {"15", 14, std::nullopt},
        {"01", 14, std::nullopt},
        {"-1", 14, std::nullopt},
        {"+1", 14, std::nullopt},
        {" 1", 14, std::nullopt},
        {"1 ", 14, std::nullopt},
        {"", 14, std::nullopt},
        {"1e1", 14, std::nullopt},
        {"99999999999", 14, std::nullopt},
        {"٣", 14, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(parseSlot(c.text, c.max), c.slot) << c.text;
}

// Text must be valid UTF-8 and also storable. By the cases, it must be in both code pages 866 and
// 1251, since having it in one alone is NotStorable.
TEST(TypedText, ValidUtf8ThatTheBaseCanStore) {
    struct Case {
        std::string text;
        TextProblem problem;
    };
    // CR, LF and tab are allowed while byte 0x01 is not, and U+FFFD itself counts as a character
    // the base cannot store.
    const Case cases[] = {
        {"Москва", TextProblem::None},
        {"ёлка Ё", TextProblem::None},
        {"line\r\nnext\ttab", TextProblem::None},
        {"вопрос?", TextProblem::None},
        {"", TextProblem::None},
        {"\xD0", TextProblem::InvalidUtf8},              // cut short
        {"\xC0\xAF", TextProblem::InvalidUtf8},          // overlong '/'
        {"\xED\xA0\x80", TextProblem::InvalidUtf8},      // a surrogate
        {"\xF4\x90\x80\x80", TextProblem::InvalidUtf8},  // past U+10FFFF
        {"ok\xFF", TextProblem::InvalidUtf8},
        {"цена 5 €", TextProblem::NotStorable},  // 1251 has it, 866 has not
        {"╬", TextProblem::NotStorable},         // 866 has it, 1251 has not
        {"日本", TextProblem::NotStorable},
        {"😀", TextProblem::NotStorable},
        {"a\x01"
         "b",
         TextProblem::NotStorable},
        {"\xEF\xBF\xBD", TextProblem::NotStorable},  // U+FFFD typed as such
    };
    for (const Case& c : cases) EXPECT_EQ(checkTypedText(c.text), c.problem) << c.text;
}

// Host and port split at the last colon; an IPv6 host must be bracketed and comes back without
// brackets, and port 0 is accepted.
TEST(ListenAddress, AddressColonPort) {
    const auto v4 = parseListenAddress("0.0.0.0:8080");
    ASSERT_TRUE(v4);
    EXPECT_EQ(v4->host, "0.0.0.0");
    EXPECT_EQ(v4->port, 8080);
    const auto v6 = parseListenAddress("[::1]:80");
    ASSERT_TRUE(v6);
    EXPECT_EQ(v6->host, "::1");
    EXPECT_EQ(parseListenAddress("localhost:0")->port, 0);
    // Refused: a bare port, an empty host or port, port 65536, a port with a trailing letter,
    // unbracketed or unclosed IPv6, and a blank in the host.
    for (const char* bad :
         {"8080", ":8080", "host:", "host:65536", "host:80x", "::1:80", "[::1:80", "a b:80"})
        EXPECT_FALSE(parseListenAddress(bad)) << bad;
}

}  // namespace
}  // namespace klio::web
