#include "kliokb/transfer_chars.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "common/codepage.h"

namespace klio::kliokb::transfer {
namespace {

constexpr char32_t kControlPictures = 0x2400;  // U+2400 + the control byte
constexpr char32_t kDeletePicture = 0x2421;
constexpr std::uint8_t kDelete = 0x7F;
constexpr std::uint8_t kFirstPrintable = 0x20;
constexpr char32_t kReplacement = 0xFFFD;

char32_t charOf(std::uint8_t byte) {
    if (byte < kFirstPrintable && byte != '\t') return kControlPictures + byte;
    if (byte == kDelete) return kDeletePicture;
    return cp::cp866ToUnicode(byte);
}

std::string codePointName(char32_t c) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(c));
    return hex;
}

}  // namespace

char* writeStoredAsUtf8(char* at, std::string_view stored) {
    // Every byte's UTF-8 form (at most 3 bytes: all are in the basic plane) worked out once,
    // packed with its length in the fourth byte, so that a byte costs one load and one store:
    // a full knowledge base is tens of megabytes. Each form is stored as four bytes and the end
    // advanced by its length.
    static const auto kForms = [] {
        std::array<std::uint32_t, 256> forms{};
        for (int b = 0; b < 256; ++b) {
            std::string utf8;
            cp::appendUtf8(utf8, charOf(static_cast<std::uint8_t>(b)));
            std::array<unsigned char, 4> packed{};
            std::memcpy(packed.data(), utf8.data(), utf8.size());
            packed[3] = static_cast<unsigned char>(utf8.size());
            std::memcpy(&forms[b], packed.data(), 4);
        }
        return forms;
    }();
    for (const char c : stored) {
        const std::uint32_t form = kForms[static_cast<std::uint8_t>(c)];
        std::memcpy(at, &form, 4);
        at += std::endian::native == std::endian::little ? form >> 24 : form & 0xFF;
    }
    return at;
}

std::string storedToUtf8(std::string_view stored) {
    std::string out(4 * stored.size(), '\0');
    out.resize(static_cast<std::size_t>(writeStoredAsUtf8(out.data(), stored) - out.data()));
    return out;
}

std::optional<std::string> utf8ToStored(std::string_view utf8, std::string& error) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t pos = 0; pos < utf8.size();) {
        const std::size_t start = pos;
        const char32_t c = cp::decodeUtf8(utf8, pos);
        const std::string_view source = utf8.substr(start, pos - start);
        if (c == kReplacement && source != "\xEF\xBF\xBD") {
            error = "неверная последовательность UTF-8";
            return std::nullopt;
        }
        std::uint8_t byte = 0;
        bool stored = true;
        if (c > kControlPictures && c < kControlPictures + kFirstPrintable) {
            byte = static_cast<std::uint8_t>(c - kControlPictures);
        } else if (c == kDeletePicture) {
            byte = kDelete;
        } else if (c == 0 || c == kControlPictures) {
            // A stored name or line ends at its first zero byte: one cannot hold it.
            stored = false;
        } else {
            byte = cp::unicodeToCp866(c);
            stored = byte != '?' || c == '?';
        }
        if (!stored) {
            std::string shown;
            if (c != 0) shown = "«" + std::string(source) + "» ";
            error = "знак " + shown + "(" + codePointName(c) +
                    ") нельзя сохранить в базе знаний (кодировка 866)";
            return std::nullopt;
        }
        out.push_back(static_cast<char>(byte));
    }
    return out;
}

}  // namespace klio::kliokb::transfer
