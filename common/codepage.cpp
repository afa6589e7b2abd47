/*
 * Converts text between the two Cyrillic single-byte code pages, Unicode code points and UTF-8,
 * and upper-cases bytes of either page. Each page is described only by a 128-entry table giving
 * the code points of its upper half, while bytes below 0x80 stand for themselves. Decoding indexes
 * that table. Encoding looks up a reverse table over the basic plane, built on first use. The
 * direct byte-to-byte tables between the pages are composed once from both directions. A character
 * the target page lacks becomes '?', and malformed UTF-8 decodes to U+FFFD, which then also
 * encodes as '?'.
 */
#include "common/codepage.h"

#include <array>
#include <vector>

namespace klio::cp {
namespace {

constexpr std::array<char32_t, 128> kCp866Upper = {
    // 0x80..0x9F: А..Я
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B,
    0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    // 0xA0..0xAF: а..п
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B,
    0x043C, 0x043D, 0x043E, 0x043F,
    // 0xB0..0xDF: shades and box drawing
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    // 0xE0..0xEF: р..я
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B,
    0x044C, 0x044D, 0x044E, 0x044F,
    // 0xF0..0xFF
    0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040E, 0x045E, 0x00B0, 0x2219, 0x00B7, 0x221A,
    0x2116, 0x00A4, 0x25A0, 0x00A0};

constexpr std::array<char32_t, 128> kCp1251Upper = {
    // 0x80..0x9F (0x98 is unassigned and keeps its C1 code point)
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039,
    0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    // 0xA0..0xBF
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB,
    0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
    // 0xC0..0xFF: А..я
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B,
    0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431, 0x0432, 0x0433,
    0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B,
    0x044C, 0x044D, 0x044E, 0x044F};

// Byte-to-byte tables for the OEM/ANSI pair, built once from the two Unicode tables.
struct CrossTables {
    // Each byte goes out to Unicode in its own page and back in through the other page, so a
    // character the target page lacks becomes '?'.
    std::array<std::uint8_t, 256> ansiToOem{};
    std::array<std::uint8_t, 256> oemToAnsi{};
    CrossTables() {
        for (int b = 0; b < 256; ++b) {
            ansiToOem[b] = unicodeToCp866(cp1251ToUnicode(static_cast<std::uint8_t>(b)));
            oemToAnsi[b] = unicodeToCp1251(cp866ToUnicode(static_cast<std::uint8_t>(b)));
        }
    }
};

// A function-local static, so the 256-entry tables are built on the first call, and C++ makes that
// first construction thread-safe.
const CrossTables& crossTables() {
    static const CrossTables tables;
    return tables;
}

// The reserve assumes two UTF-8 bytes per input byte, as for a Cyrillic letter; box-drawing and
// other characters at U+0800 and above take three, so the string may still grow.
template <typename Decode>
std::string toUtf8(std::string_view bytes, Decode decode) {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (char c : bytes) appendUtf8(out, decode(static_cast<std::uint8_t>(c)));
    return out;
}

// Each decoded code point yields exactly one output byte, so the output is never longer than the
// input; decodeUtf8 always advances pos by at least one, so the loop ends.
template <typename Encode>
std::string fromUtf8(std::string_view utf8, Encode encode) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) out.push_back(static_cast<char>(encode(decodeUtf8(utf8, pos))));
    return out;
}

}  // namespace

// Bytes below 0x80 are ASCII and are their own code point; the table covers only 0x80..0xFF.
char32_t cp866ToUnicode(std::uint8_t byte) {
    return byte < 0x80 ? byte : kCp866Upper[byte - 0x80];
}

char32_t cp1251ToUnicode(std::uint8_t byte) {
    return byte < 0x80 ? byte : kCp1251Upper[byte - 0x80];
}

// The reverse of a code page's upper half for the whole basic plane, where every character of
// both code pages lies, built once: a file of Cyrillic text converts one lookup per character.
class ReverseTable {
  public:
    // Every one of the 65536 slots starts as '?', so any character absent from the page encodes as
    // '?'. Entries below 0x80 are skipped so that no table entry can override ASCII. Walking i
    // from 127 down to 0 lets lower bytes overwrite higher ones, so a duplicated code point ends
    // on its lowest byte.
    explicit ReverseTable(const std::array<char32_t, 128>& upper) : bytes_(0x10000, '?') {
        for (char32_t c = 0; c < 0x80; ++c) bytes_[c] = static_cast<std::uint8_t>(c);
        // From the top, so that a character listed twice maps to its first byte as before.
        for (std::size_t i = upper.size(); i-- > 0;)
            if (upper[i] >= 0x80 && upper[i] < bytes_.size())
                bytes_[upper[i]] = static_cast<std::uint8_t>(0x80 + i);
    }
    // Code points beyond the basic plane lie outside the table and encode as '?'.
    std::uint8_t operator()(char32_t cp) const { return cp < bytes_.size() ? bytes_[cp] : '?'; }

  private:
    std::vector<std::uint8_t> bytes_;
};

std::uint8_t unicodeToCp866(char32_t cp) {
    static const ReverseTable table(kCp866Upper);
    return table(cp);
}
std::uint8_t unicodeToCp1251(char32_t cp) {
    static const ReverseTable table(kCp1251Upper);
    return table(cp);
}

std::string cp866ToUtf8(std::string_view bytes) {
    return toUtf8(bytes, cp866ToUnicode);
}
std::string cp1251ToUtf8(std::string_view bytes) {
    return toUtf8(bytes, cp1251ToUnicode);
}
std::string utf8ToCp866(std::string_view utf8) {
    return fromUtf8(utf8, unicodeToCp866);
}
std::string utf8ToCp1251(std::string_view utf8) {
    return fromUtf8(utf8, unicodeToCp1251);
}

// Rewrites exactly `size` bytes at `data`, each replaced through the composed table, so the length
// never changes.
void cp1251ToCp866InPlace(char* data, std::size_t size) {
    const auto& t = crossTables().ansiToOem;
    for (std::size_t i = 0; i < size; ++i)
        data[i] = static_cast<char>(t[static_cast<std::uint8_t>(data[i])]);
}

void cp866ToCp1251InPlace(char* data, std::size_t size) {
    const auto& t = crossTables().oemToAnsi;
    for (std::size_t i = 0; i < size; ++i)
        data[i] = static_cast<char>(t[static_cast<std::uint8_t>(data[i])]);
}

std::string cp1251ToCp866(std::string_view bytes) {
    std::string out(bytes);
    cp1251ToCp866InPlace(out.data(), out.size());
    return out;
}

std::string cp866ToCp1251(std::string_view bytes) {
    std::string out(bytes);
    cp866ToCp1251InPlace(out.data(), out.size());
    return out;
}

// Encodes with the standard 1-4 byte UTF-8 forms. For example, U+0410 falls in the two-byte range:
// 0xC0 | (0x410 >> 6) gives 0xD0, and 0x80 | (0x410 & 0x3F) gives 0x90.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Requires pos < text.size(). The lead byte fixes how many continuation bytes follow. When one is
// missing or is not of the form 10xxxxxx, the result is U+FFFD and pos stays on the offending
// byte, so that byte is decoded on the next call. For example, D0 90 gives 0x10, then (0x10 << 6)
// | 0x10 = 0x410.
char32_t decodeUtf8(std::string_view text, std::size_t& pos) {
    constexpr char32_t kBad = 0xFFFD;
    const auto lead = static_cast<std::uint8_t>(text[pos++]);
    if (lead < 0x80) return lead;
    int extra;
    char32_t cp;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        cp = lead & 0x07;
    } else {
        return kBad;
    }
    for (int i = 0; i < extra; ++i) {
        if (pos >= text.size()) return kBad;
        const auto next = static_cast<std::uint8_t>(text[pos]);
        if ((next & 0xC0) != 0x80) return kBad;
        cp = (cp << 6) | (next & 0x3F);
        ++pos;
    }
    return cp;
}

// The capitals sit together at 0x80..0x9F, but the small letters are split into two runs. So
// 0xA0..0xAF moves down by 0x20 onto 0x80..0x8F, and 0xE0..0xEF moves down by 0x50 onto
// 0x90..0x9F. Capitals and every other byte come back unchanged.
std::uint8_t upper866(std::uint8_t byte) {
    if (byte >= 'a' && byte <= 'z') return static_cast<std::uint8_t>(byte - 0x20);
    if (byte >= 0xA0 && byte <= 0xAF) return static_cast<std::uint8_t>(byte - 0x20);  // а..п
    if (byte >= 0xE0 && byte <= 0xEF) return static_cast<std::uint8_t>(byte - 0x50);  // р..я
    if (byte == 0xF1) return 0xF0;                                                    // ё
    return byte;
}

// Here the small letters 0xE0..0xFF sit exactly 0x20 above their capitals at 0xC0..0xDF. Only the
// scattered letters below need the pair table, and any byte found in neither place is returned as
// is.
std::uint8_t upper1251(std::uint8_t byte) {
    if (byte >= 'a' && byte <= 'z') return static_cast<std::uint8_t>(byte - 0x20);
    if (byte >= 0xE0) return static_cast<std::uint8_t>(byte - 0x20);  // а..я
    // The other small letters of the page whose capitals it holds too (Serbian, Macedonian,
    // Ukrainian, Belarusian): small, capital.
    static constexpr std::uint8_t kPairs[][2] = {
        {0x90, 0x80},  // ђ Ђ
        {0x83, 0x81},  // ѓ Ѓ
        {0x9A, 0x8A},  // љ Љ
        {0x9C, 0x8C},  // њ Њ
        {0x9D, 0x8D},  // ќ Ќ
        {0x9E, 0x8E},  // ћ Ћ
        {0x9F, 0x8F},  // џ Џ
        {0xA2, 0xA1},  // ў Ў
        {0xBC, 0xA3},  // ј Ј
        {0xB4, 0xA5},  // ґ Ґ
        {0xB8, 0xA8},  // ё Ё
        {0xBA, 0xAA},  // є Є
        {0xBF, 0xAF},  // ї Ї
        {0xB3, 0xB2},  // і І
        {0xBE, 0xBD},  // ѕ Ѕ
    };
    // A linear scan of the 15 pairs; a byte that is not a listed small letter falls through
    // unchanged.
    for (const auto& pair : kPairs)
        if (byte == pair[0]) return pair[1];
    return byte;
}

}  // namespace klio::cp
