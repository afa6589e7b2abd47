/*
 * Checks the little-endian writers and the Reader that reads them back, including how a read past
 * the end fails.
 */
#include "common/endian.h"

#include <gtest/gtest.h>

namespace klio::le {
namespace {

TEST(Endian, ValuesAreStoredLowByteFirst) {
    std::string out;
    append16(out, 0x1234);
    append32(out, 0x80001235u);
    // 0x1234 becomes 34 12, and 0x80001235 becomes 35 12 00 80.
    EXPECT_EQ(out, std::string("\x34\x12\x35\x12\x00\x80", 6));
    Reader r(out);
    EXPECT_EQ(r.u16(), 0x1234);
    EXPECT_EQ(r.u32(), 0x80001235u);
    EXPECT_TRUE(r.ok());
}

TEST(Endian, AReadPastTheEndFailsAndStaysFailed) {
    const std::string bytes("\x01\x02\x03", 3);
    Reader r(bytes);
    EXPECT_EQ(r.u16(), 0x0201);
    // Only one byte is left, so the four-byte read fails and yields 0. Every later read also
    // yields 0, and remaining() reports nothing left.
    EXPECT_EQ(r.u32(), 0u);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.u8(), 0);
    EXPECT_EQ(r.remaining(), 0u);
}

TEST(Endian, FloatBitsSurvive) {
    std::string out;
    appendFloat(out, 1.75f);
    EXPECT_EQ(readFloat(reinterpret_cast<const unsigned char*>(out.data())), 1.75f);
}

}  // namespace
}  // namespace klio::le
