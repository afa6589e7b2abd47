/*
 * Turns line arrays into their stored bytes and back, and converts between stored lines and the
 * editor's text. TStringArray::write and read copy every line through the codec. StoredLines
 * instead checks the whole array once with storedArrayLength and then keeps a view of the bytes,
 * so its forEach can walk the length bytes without bounds checks. storedArrayLength is the one
 * place that checks a stored array's bounds, and StoredLines::read depends on it.
 */
#include "kb/stringarray.h"

#include <algorithm>

namespace klio {

void TStringArray::write(std::string& out, const TextCodec& codec) const {
    const std::size_t n = std::min(lines_.size(), kMaxLines);
    le::append16(out, tag_);
    le::append16(out, static_cast<std::uint16_t>(n));
    for (std::size_t i = 0; i < n; ++i) {
        const std::string& line = lines_[i];
        // A line cut at a zero byte or at 79 characters loses the rest. For example, "ab\0cd"
        // stores "ab".
        const std::size_t len = std::min({line.find('\0'), line.size(), kMaxLine});
        std::string bytes = codec.toFile(std::string_view(line).substr(0, len));
        // The length byte counts the bytes the codec produced, which is what read and
        // storedArrayLength skip over.
        out.push_back(static_cast<char>(bytes.size()));
        out += bytes;
    }
}

bool TStringArray::read(le::Reader& in, const TextCodec& codec) {
    // The tag is replaced even when the count that follows cannot be read.
    tag_ = in.u16();
    const std::uint16_t n = in.u16();
    if (!in.ok()) return false;
    // A damaged count cannot make this reserve much: every line takes at least its length byte.
    lines_.reserve(lines_.size() + std::min<std::size_t>(n, in.remaining()));
    for (std::uint16_t i = 0; i < n; ++i) {
        const std::uint8_t len = in.u8();
        if (!in.ok() || len > kMaxReadLine) return false;
        std::string_view line = in.view(len);
        if (!in.ok()) return false;
        // The line was a zero-terminated text: a stored zero byte ends it.
        if (const auto zero = line.find('\0'); zero != std::string_view::npos)
            line = line.substr(0, zero);
        // Lines are appended, so a caller that wants only the stored lines must flush first.
        lines_.push_back(codec.fromFile(line));
    }
    return true;
}

bool StoredLines::read(le::Reader& in) {
    // A zero-length view gives the position without moving the reader.
    const auto* at = reinterpret_cast<const unsigned char*>(in.view(0).data());
    const std::size_t length = storedArrayLength(at, in.remaining());
    if (length == 0) {
        in.view(in.remaining() + 1);  // the reader fails, as a read of the damaged array would
        return false;
    }
    // The count sits after the 16-bit tag, and the lines start at byte 4.
    count_ = le::read16(at + 2);
    lines_ = std::string_view(reinterpret_cast<const char*>(at) + 4, length - 4);
    in.view(length);
    return true;
}

TStringArray textToLines(std::string_view text) {
    TStringArray out;
    std::string line;
    auto finish = [&] {
        if (line.size() > TStringArray::kMaxLine) line.resize(TStringArray::kMaxLine);
        out.add(std::move(line));
        // A moved-from string has an unspecified value, and clearing it makes the next line start
        // empty.
        line.clear();
    };
    for (const char c : text) {
        if (c == '\n') {
            finish();
        } else if (c != '\r') {
            line.push_back(c);
        }
    }
    finish();
    return out;
}

std::string linesToText(const TStringArray& lines) {
    std::string out;
    for (std::size_t i = 0; i < lines.count(); ++i) {
        // With no lines the text is empty, which textToLines reads back as one empty line.
        if (i > 0) out += "\r\n";
        out += lines.at(i);
    }
    return out;
}

void replaceTabsWithSpaces(TStringArray& lines) {
    TStringArray out(lines.tag());
    for (std::string line : lines.lines()) {
        std::replace(line.begin(), line.end(), '\t', ' ');
        out.add(std::move(line));
    }
    lines = std::move(out);
}

std::size_t storedArrayLength(const unsigned char* data, std::size_t size) {
    if (size < 4) return 0;
    const std::uint16_t n = le::read16(data + 2);
    std::size_t pos = 4;
    for (std::uint16_t i = 0; i < n; ++i) {
        // There is no room left for this line's length byte.
        if (pos >= size) return 0;
        const std::size_t len = data[pos];
        // Since pos < size, size - pos - 1 cannot wrap. For example, size 7 with one 2-byte line
        // gives pos 4, 7-4-1=2, and the result is 7.
        if (len > TStringArray::kMaxReadLine || size - pos - 1 < len) return 0;
        pos += 1 + len;
    }
    return pos;
}

}  // namespace klio
