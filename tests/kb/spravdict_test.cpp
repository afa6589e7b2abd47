/*
 * Checks the byte forms and edge cases of three parts of the store's encoding. TSpravDict is a
 * key-to-value index written as a count followed by fixed-size entries. kb::KeyTable is checked
 * against a std::map through many inserts and erases. TStringArray holds tagged lines of text and
 * is written and read through a TextCodec. In every damaged case shown, reading gives an empty
 * index or a failed read, never a partial one, and writers shorten or cut lines so that readers
 * can always take them back.
 */
#include "kb/spravdict.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

#include "common/codepage.h"
#include "kb/key_table.h"
#include "kb/stringarray.h"
#include "kb_fixture.h"

namespace klio {
namespace {

using testing::bytes;

TEST(SpravDict, PersistentFormMatchesTheExamples) {
    TSpravDict dict;
    EXPECT_EQ(dict.bytes(), bytes({0x00, 0x00}));
    dict.add(IntDWORD(0x123F), IntDWORD(16));
    // One entry makes ten bytes: the count 1 in two little-endian bytes, then the key 0x123F and
    // the value 16, each in four little-endian bytes.
    EXPECT_EQ(dict.bytes(), bytes({0x01, 0x00, 0x3F, 0x12, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00}));
}

TEST(SpravDict, ReadIgnoresBytesAfterTheLastEntry) {
    // The eight trailing bytes lie beyond the one entry the count announces, so they are skipped
    // rather than treated as damage.
    const auto dict = TSpravDict::fromBytes(bytes(
        {0x01, 0x00, 0x3F, 0x12, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 1, 2, 3, 4, 5, 6, 7, 8}));
    ASSERT_EQ(dict.count(), 1u);
    EXPECT_EQ(dict.value(*dict.lookup(IntDWORD(0x123F))).value(), 16u);
}

TEST(SpravDict, DamagedIndexReadsAsEmpty) {
    const std::string cases[] = {
        "",
        bytes({0x01}),
        bytes({0x02, 0x00, 0x3F, 0x12, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00}),  // count too large
        bytes({0xFF, 0xFF, 0x01, 0x02, 0x03}),
    };
    // Each case gives an empty dictionary rather than an error or a partial one: input too short
    // for the count, a count announcing more entries than follow, and a huge count followed by
    // three bytes.
    for (const auto& c : cases) EXPECT_TRUE(TSpravDict::fromBytes(c).empty()) << c.size();
}

TEST(SpravDict, AKeyStoredTwiceKeepsItsFirstValue) {
    const auto dict = TSpravDict::fromBytes(
        bytes({0x02, 0x00, 0x3F, 0x12, 0, 0, 0x10, 0, 0, 0, 0x3F, 0x12, 0, 0, 0x20, 0, 0, 0}));
    // Both stored entries carry the same key, so reading drops the second one: the count is 1 and
    // the value stays 0x10.
    EXPECT_EQ(dict.count(), 1u);
    EXPECT_EQ(dict.value(*dict.lookup(IntDWORD(0x123F))).value(), 0x10u);
}

TEST(SpravDict, AddOfAPresentKeyKeepsTheFirstValue) {
    TSpravDict dict;
    EXPECT_TRUE(dict.add(IntDWORD(7), IntDWORD(1)));
    EXPECT_FALSE(dict.add(IntDWORD(7), IntDWORD(2)));
    const auto entry = dict.lookup(IntDWORD(7));
    EXPECT_EQ(dict.value(*entry).value(), 1u);
    // Because add never overwrites, changing the value of a present key goes through setValue on
    // the entry that lookup returned.
    dict.setValue(*entry, IntDWORD(2));
    EXPECT_EQ(dict.value(*dict.lookup(IntDWORD(7))).value(), 2u);
}

TEST(SpravDict, KeysAreComparedOnAll32BitsAndCanBeRekeyedInPlace) {
    TSpravDict dict;
    dict.add(IntDWORD(0x1111), IntDWORD(1));
    dict.add(IntDWORD(0x1235), IntDWORD(2));
    dict.add(IntDWORD(0x2222), IntDWORD(3));
    // 0x80001235 differs from 0x1235 only in its top bit, so a lookup that compared fewer bits
    // would wrongly find it here.
    EXPECT_FALSE(dict.lookup(IntDWORD(0x80001235)));
    ASSERT_TRUE(dict.setKey(*dict.lookup(IntDWORD(0x1235)), IntDWORD(0x80001235)));
    EXPECT_FALSE(dict.lookup(IntDWORD(0x1235)));
    // Offset 10 is the second entry's key (two count bytes plus one eight-byte entry), so the
    // re-keyed entry is still written second.
    ASSERT_TRUE(dict.lookup(IntDWORD(0x80001235)));
    // The re-keyed entry keeps its place in the written index.
    EXPECT_EQ(dict.bytes().substr(10, 4), bytes({0x35, 0x12, 0x00, 0x80}));
    // A key another entry holds is refused.
    EXPECT_FALSE(dict.setKey(*dict.lookup(IntDWORD(0x1111)), IntDWORD(0x2222)));
}

TEST(SpravDict, DetachKeepsTheOrderOfTheOthersThroughManyRemovals) {
    TSpravDict dict;
    for (std::uint32_t k = 0; k < 300; ++k) dict.add(IntDWORD(k), IntDWORD(k * 10));
    // The first pass detaches the 100 multiples of three and the second pass the 100 keys one
    // above them. That leaves 2, 5, … 299, each with a value ten times its key.
    for (std::uint32_t k = 0; k < 300; k += 3) dict.detach(*dict.lookup(IntDWORD(k)));
    for (std::uint32_t k = 1; k < 300; k += 3) dict.detach(*dict.lookup(IntDWORD(k)));
    ASSERT_EQ(dict.count(), 100u);
    std::uint32_t expected = 2;
    dict.forEach([&](const SpravEntry& e) {
        EXPECT_EQ(e.key.value(), expected);
        EXPECT_EQ(e.value.value(), expected * 10);
        expected += 3;
    });
    const auto again = TSpravDict::fromBytes(dict.bytes());
    // Writing, reading and writing again must give the same bytes, so the written form keeps no
    // trace of the detached entries.
    EXPECT_EQ(again.bytes(), dict.bytes());
}

// The key table against a plain map through inserts and erases: keys that share their home
// cell and runs that wrap round the end of the table make erase move cells back.
TEST(KeyTable, AgreesWithAMapThroughInsertsAndErases) {
    kb::KeyTable table;
    std::map<std::uint32_t, std::uint32_t> model;
    std::mt19937 random(26);
    // Test keys as the store makes them (a code with flag bits on top) and a narrow range that
    // crowds a small table.
    auto key = [&](int round) -> std::uint32_t {
        // Odd rounds draw codes below 40; with four top-bit patterns that gives at most 160 keys
        // for 500 inserts, so many keys share home cells.
        const std::uint32_t code = random() % (round % 2 == 0 ? 0x8000 : 40);
        return code | (random() % 4) << 30;
    };
    for (int round = 0; round < 40; ++round) {
        for (int i = 0; i < 500; ++i) {
            const std::uint32_t k = key(round);
            const std::uint32_t v = random() % 0xFFFF;
            const bool fresh = !model.contains(k);
            // insert returns true only for a key not yet held and leaves an existing value alone,
            // so the model takes the value only when the key is fresh.
            ASSERT_EQ(table.insert(k, v), fresh);
            if (fresh) model[k] = v;
        }
        for (int i = 0; i < 450; ++i) {
            const std::uint32_t k = key(round);
            // Erasing a key that is not held must change nothing, just as model.erase does.
            table.erase(k);
            model.erase(k);
        }
        ASSERT_EQ(table.size(), model.size());
        for (const auto& [k, v] : model) ASSERT_EQ(table.find(k), v) << std::hex << k;
        for (int i = 0; i < 200; ++i) {
            const std::uint32_t k = key(round);
            ASSERT_EQ(table.contains(k), model.contains(k)) << std::hex << k;
        }
    }
    table.clear();
    EXPECT_TRUE(table.empty());
    EXPECT_FALSE(table.find(model.begin()->first));
}

TEST(StringArray, PersistentFormMatchesTheExample) {
    TStringArray lines;
    lines.add("ab");
    lines.add("");
    std::string out;
    lines.write(out, TextCodec::identity());
    // Two tag bytes of 0, then the count 2, then each line as a length byte followed by its bytes:
    // 2 'a' 'b', and 0 for the empty line.
    EXPECT_EQ(out, bytes({0x00, 0x00, 0x02, 0x00, 0x02, 0x61, 0x62, 0x00}));
}

TEST(StringArray, CyrillicLinesCrossBetweenEditions) {
    const std::string utf8 = "Привет, мир! Ёлка";
    TStringArray ansi;
    ansi.add(cp::utf8ToCp1251(utf8));
    ansi.add(std::string(79, 'x'));
    std::string fromWindows;
    ansi.write(fromWindows, TextCodec::ansi());

    TStringArray oem;
    oem.add(cp::utf8ToCp866(utf8));
    oem.add(std::string(79, 'x'));
    std::string fromTextMode;
    oem.write(fromTextMode, TextCodec::identity());
    // CP1251 lines written through the ansi codec come out as the same bytes as CP866 lines
    // written unchanged, so both editions share one stored form.
    EXPECT_EQ(fromWindows, fromTextMode);

    le::Reader in(fromWindows);
    TStringArray back;
    ASSERT_TRUE(back.read(in, TextCodec::identity()));
    EXPECT_EQ(back, oem);
    le::Reader in2(fromTextMode);
    TStringArray back2;
    // Reading the stored bytes back through the ansi codec turns them into the CP1251 lines again.
    ASSERT_TRUE(back2.read(in2, TextCodec::ansi()));
    EXPECT_EQ(back2.lines(), ansi.lines());
}

TEST(StringArray, WritersNeverStoreAnUnreadableLine) {
    TStringArray lines;
    lines.add(std::string(100, 'a'));
    lines.add(std::string("ab\0cd", 5));
    std::string out;
    lines.write(out, TextCodec::identity());
    le::Reader in(out);
    TStringArray back;
    ASSERT_TRUE(back.read(in, TextCodec::identity()));
    // The writer cut the 100-character line to 79 and the line with a NUL at the NUL, so every
    // record reads back.
    EXPECT_EQ(back.at(0), std::string(79, 'a'));
    EXPECT_EQ(back.at(1), "ab");
}

TEST(StringArray, DamagedRecordsFailToRead) {
    const std::string cases[] = {
        "",
        bytes({0x00, 0x00, 0x01}),
        bytes({0x00, 0x00, 0x01, 0x00}),                             // the line is missing
        bytes({0x00, 0x00, 0x01, 0x00, 0x03, 'a', 'b'}),             // the line ends early
        bytes({0x00, 0x00, 0x01, 0x00, 81}) + std::string(81, 'a'),  // length above 80
    };
    for (const auto& c : cases) {
        le::Reader in(c);
        TStringArray lines;
        EXPECT_FALSE(lines.read(in, TextCodec::identity())) << c.size();
        // storedArrayLength must reject the same damaged bytes by returning 0.
        EXPECT_EQ(storedArrayLength(reinterpret_cast<const unsigned char*>(c.data()), c.size()),
                  0u);
    }
    // A length of 80 is still accepted on read, although writers store at most 79; the first two
    // bytes, 5, come back as the tag.
    const std::string eighty = bytes({0x05, 0x00, 0x01, 0x00, 80}) + std::string(80, 'a');
    le::Reader in(eighty);
    TStringArray lines;
    ASSERT_TRUE(lines.read(in, TextCodec::identity()));
    EXPECT_EQ(lines.tag(), 5);
    EXPECT_EQ(lines.at(0).size(), 80u);
}

TEST(StringArray, TextAndLinesConvert) {
    struct Case {
        std::string text;
        std::vector<std::string> lines;
        std::string joined;
    };
    const Case cases[] = {
        {"", {""}, ""},
        {"ab", {"ab"}, "ab"},
        {"ab\r\ncd", {"ab", "cd"}, "ab\r\ncd"},
        {"ab\n", {"ab", ""}, "ab\r\n"},
        {std::string(100, 'z'), {std::string(79, 'z')}, std::string(79, 'z')},
    };
    for (const auto& c : cases) {
        const auto lines = textToLines(c.text);
        // An empty text gives one empty line, a lone LF splits like CRLF, lines join with CRLF,
        // and a long line is cut to 79.
        EXPECT_EQ(lines.lines(), c.lines) << c.text;
        EXPECT_EQ(linesToText(lines), c.joined);
    }
    auto tabbed = textToLines("a\tb");
    replaceTabsWithSpaces(tabbed);
    // The tab becomes a single space.
    EXPECT_EQ(tabbed.at(0), "a b");
}

}  // namespace
}  // namespace klio
