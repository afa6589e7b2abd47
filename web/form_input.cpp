/*
 * Checks what a browser sends before the server uses it. parseSlot reads a short decimal number.
 * checkTypedText walks UTF-8 text: validSequence checks each sequence before it is decoded, and
 * both code-page converters are asked whether the character can be held.
 */
#include "web/form_input.h"

#include "common/codepage.h"

namespace klio::web {

std::optional<int> parseSlot(std::string_view text, int max) {
    // At most two digits, so the result never exceeds 99 whatever `max` is. "0" passes, while "07"
    // is refused just below.
    if (text.empty() || text.size() > 2) return std::nullopt;
    if (text.size() > 1 && text.front() == '0') return std::nullopt;
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value > max) return std::nullopt;
    return value;
}

namespace {

// The length of the UTF-8 sequence at text[pos], or 0 when it is not a valid one (overlong
// forms, surrogates and code points past U+10FFFF included).
std::size_t validSequence(std::string_view text, std::size_t pos) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[pos + i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    char32_t cp = 0;
    char32_t least = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, cp = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, cp = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, cp = lead & 0x07, least = 0x10000;
    } else {
        return 0;
    }
    if (pos + length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (byte(i) & 0x3F);
    }
    // For example, C0 80 decodes to 0, which is below 0x80, so this overlong form gives 0. ED A0
    // 80 decodes to U+D800, a surrogate, and also gives 0.
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return length;
}

}  // namespace

TextProblem checkTypedText(std::string_view utf8) {
    std::size_t pos = 0;
    bool storable = true;
    while (pos < utf8.size()) {
        const std::size_t length = validSequence(utf8, pos);
        // Invalid UTF-8 ends the walk at once and wins over a NotStorable found earlier.
        // decodeUtf8 only sees a sequence that passed validSequence, and pos moves by that
        // sequence's length.
        if (length == 0) return TextProblem::InvalidUtf8;
        std::size_t at = pos;
        const char32_t cp = cp::decodeUtf8(utf8, at);
        pos += length;
        if (cp == '\r' || cp == '\n' || cp == '\t') continue;
        if (cp < 0x20 || cp == 0x7F) {
            storable = false;
            continue;
        }
        // A typed "?" is let through because the converters answer "?" for what they cannot hold,
        // so it would otherwise count as unstorable.
        if (cp == '?') continue;
        if (cp::unicodeToCp866(cp) == '?' || cp::unicodeToCp1251(cp) == '?') storable = false;
    }
    return storable ? TextProblem::None : TextProblem::NotStorable;
}

}  // namespace klio::web
