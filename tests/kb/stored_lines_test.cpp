/*
 * Checks that StoredLines, which reads a string array in place, accepts and refuses the same bytes
 * as a copying TStringArray read, yields the same lines and leaves its reader at the same
 * position. It also checks that StoredTestFields reads the time, flags and answer of a written
 * TypeTest. Each array case is read from two separate readers over one string, so the in-place
 * read is judged only against the copying read.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kb/stringarray.h"
#include "kb/teststore.h"

namespace klio {
namespace {

// An array read in place must give exactly what a copying read gives, and refuse exactly what
// it refuses: the export reads in place and the editors read copies of the same records.
struct Case {
    const char* what;
    std::string bytes;
};

// Lays out an array the way the cases expect: a 16-bit word 7, a 16-bit line count, then each line
// as one length byte followed by its bytes. For example, {"a", "b"} gives 2 + 2 + 2 + 2 = 8 bytes.
std::string array(std::vector<std::string> lines) {
    std::string out;
    le::append16(out, 7);
    le::append16(out, static_cast<std::uint16_t>(lines.size()));
    for (const std::string& line : lines) {
        out.push_back(static_cast<char>(line.size()));
        out += line;
    }
    return out;
}

TEST(StoredLinesTest, ReadsAsACopyingReadDoes) {
    // In the cut cases, {"abcdef"} is 11 bytes, so keeping 8 leaves only three of its line bytes.
    // {"a","b"} is 8 bytes, so keeping 7 drops the last line's only byte.
    const Case cases[] = {
        {"no lines", array({})},
        {"lines", array({"first", "", "\x8F\xE0\xA8\xA2\xA5\xE2"})},
        {"a stored zero ends the line", array({std::string("ab\0cd", 5), "next"})},
        {"the longest line a reader takes", array({std::string(80, 'x')})},
        {"a line longer than 80", array({"a", std::string(81, 'y')})},
        {"the data ends inside a line", array({"abcdef"}).substr(0, 8)},
        {"the count runs past the end", array({"a", "b"}).substr(0, 7)},
        {"no count", std::string("\x07", 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        le::Reader copying(c.bytes);
        TStringArray copy;
        const bool copied = copy.read(copying, TextCodec::identity());
        le::Reader inPlace(c.bytes);
        StoredLines view;
        ASSERT_EQ(view.read(inPlace), copied);
        // A refused read is compared only on its result; lines and final position are compared
        // only for accepted reads.
        if (!copied) continue;
        std::vector<std::string> seen;
        view.forEach([&](std::string_view line) { seen.emplace_back(line); });
        EXPECT_EQ(seen, copy.lines());
        EXPECT_EQ(inPlace.position(), copying.position());
    }
}

TEST(StoredLinesTest, ATestRecordReadsInPlaceWithItsFields) {
    TypeTest test(0x1234, 90, 1, 0);
    test.task = textToLines("2+2?");
    test.answer = textToLines("4");
    std::string bytes;
    test.write(bytes, TextCodec::identity());

    le::Reader in(bytes);
    StoredTestFields fields;
    ASSERT_TRUE(fields.read(in));
    EXPECT_EQ(fields.time, 90);
    EXPECT_EQ(fields.hard, 1);
    EXPECT_EQ(fields.ready, 0);
    std::string answer;
    fields.answer.forEach([&](std::string_view line) { answer += line; });
    EXPECT_EQ(answer, "4");

    const std::string shorter = bytes.substr(0, bytes.size() - 1);  // the reader keeps a pointer
    le::Reader cut(shorter);
    // A TypeTest record ends with its code, so dropping the last byte cuts that field and the read
    // must fail.
    EXPECT_FALSE(StoredTestFields{}.read(cut));
}

}  // namespace
}  // namespace klio
