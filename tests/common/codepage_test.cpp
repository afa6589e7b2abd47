/*
 * Checks the code-page converters between UTF-8, 866 and 1251 in every direction, and the
 * TextCodec editions built on them. Each test compares converter output with fixed byte strings or
 * with a round trip, so any converter that disagrees with another fails.
 */
#include "common/codepage.h"

#include <gtest/gtest.h>

#include "common/textcodec.h"

namespace klio::cp {
namespace {

TEST(CodePage, EveryUpperByteOfBothPagesRoundTripsThroughUtf8) {
    // Bytes below 0x80 are left out. All 128 upper bytes must survive 866 and back, and all but
    // 0x98 must survive 1251 and back.
    for (int b = 0x80; b < 0x100; ++b) {
        const std::string byte(1, static_cast<char>(b));
        EXPECT_EQ(utf8ToCp866(cp866ToUtf8(byte)), byte) << "866 byte " << b;
        if (b != 0x98) {
            EXPECT_EQ(utf8ToCp1251(cp1251ToUtf8(byte)), byte) << "1251 byte " << b;
        }
    }
}

TEST(CodePage, KnownLettersAndBoxDrawing) {
    struct Case {
        const char* utf8;
        const char* cp866;
        const char* cp1251;
    };
    const Case cases[] = {
        {"Физика", "\x94\xA8\xA7\xA8\xAA\xA0", "\xD4\xE8\xE7\xE8\xEA\xE0"},
        {"Ёё", "\xF0\xF1", "\xA8\xB8"},
        {"рп", "\xE0\xAF", "\xF0\xEF"},
        {"abc 1", "abc 1", "abc 1"},
    };
    // Each word is checked in four directions, so the direct 1251-to-866 and 866-to-1251
    // converters must agree with going through UTF-8. Plain ASCII passes through unchanged.
    for (const auto& c : cases) {
        EXPECT_EQ(utf8ToCp866(c.utf8), c.cp866) << c.utf8;
        EXPECT_EQ(utf8ToCp1251(c.utf8), c.cp1251) << c.utf8;
        EXPECT_EQ(cp1251ToCp866(c.cp1251), c.cp866) << c.utf8;
        EXPECT_EQ(cp866ToCp1251(c.cp866), c.cp1251) << c.utf8;
    }
    EXPECT_EQ(cp866ToUtf8("\xC9\xCD\xBB"), "╔═╗");
}

// A character missing from the target page becomes a single '?' rather than being dropped. Input
// that is not valid UTF-8 is treated the same way.
TEST(CodePage, CharactersThePageCannotHoldBecomeQuestionMarks) {
    EXPECT_EQ(utf8ToCp866("€"), "?");
    EXPECT_EQ(cp1251ToCp866("\x88"), "?");  // € has no place in 866
    EXPECT_EQ(cp866ToCp1251("\xC9"), "?");  // box drawing has none in 1251
    EXPECT_EQ(utf8ToCp866("\xFF"), "?");    // broken UTF-8
}

// Whichever edition writes a name, the file holds 866 bytes. The ansi edition's toFile gives the
// same bytes as converting straight to 866, and the text edition reads them unchanged. The ansi
// edition then reads the text edition's file back to the original UTF-8.
TEST(TextCodec, ANameWrittenThroughOneEditionReadsBackThroughTheOther) {
    const auto text = TextCodec::identity();
    const auto ansi = TextCodec::ansi();
    const std::string name866 = utf8ToCp866("Алгебра и начала анализа");
    const std::string fileFromAnsi = ansi.toFile(ansi.fromUtf8("Алгебра и начала анализа"));
    EXPECT_EQ(fileFromAnsi, name866);
    EXPECT_EQ(text.fromFile(fileFromAnsi), name866);
    EXPECT_EQ(ansi.toUtf8(ansi.fromFile(text.toFile(name866))), "Алгебра и начала анализа");
}

}  // namespace
}  // namespace klio::cp
