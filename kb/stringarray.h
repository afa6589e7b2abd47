#pragma once
// An ordered list of text lines: a lesson text, or one of the three texts of a test.
// Persistent form: 16-bit tag, 16-bit line count, then per line a length byte and the
// characters (code page 866, no terminator). Lines hold at most 79 characters as written;
// readers accept up to 80.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/endian.h"
#include "common/textcodec.h"

namespace klio {

class TStringArray {
  public:
    static constexpr std::size_t kMaxLine = 79;       // what the writers store
    static constexpr std::size_t kMaxReadLine = 80;   // what the readers accept
    static constexpr std::size_t kMaxLines = 0xFFFF;  // the count is 16 bits

    explicit TStringArray(std::uint16_t tag = 0) : tag_(tag) {}

    std::uint16_t tag() const { return tag_; }
    void add(std::string line) { lines_.push_back(std::move(line)); }
    void flush() { lines_.clear(); }
    std::size_t count() const { return lines_.size(); }
    const std::string& at(std::size_t i) const { return lines_[i]; }
    const std::vector<std::string>& lines() const { return lines_; }

    // Lines are in the edition's in-memory code page; the codec turns them into file bytes.
    // A line is stored up to its first zero byte and at most 79 characters; lines beyond
    // the 16-bit count are not stored.
    void write(std::string& out, const TextCodec& codec) const;
    // Replaces the tag and appends the stored lines. False (the array then holds what was read
    // before the fault) when the data ends early or a line length is above 80.
    bool read(le::Reader& in, const TextCodec& codec);

    bool operator==(const TStringArray&) const = default;

  private:
    std::uint16_t tag_;
    std::vector<std::string> lines_;
};

// One stored line array read in place, for a reader that only passes the lines on (an export of
// tens of thousands of records): no line is copied. Valid while the bytes it was read from are.
class StoredLines {
  public:
    // Reads the array at the reader's position; false when it is damaged, as TStringArray::read.
    bool read(le::Reader& in);
    std::uint16_t count() const { return count_; }
    // Calls `visit` with each line's stored bytes, up to a stored zero byte as a read would.
    template <typename Visit>
    void forEach(const Visit& visit) const {
        std::size_t pos = 0;
        for (std::uint16_t i = 0; i < count_; ++i) {
            const std::size_t len = static_cast<unsigned char>(lines_[pos]);
            const std::string_view line = lines_.substr(pos + 1, len);
            visit(line.substr(0, line.find('\0')));
            pos += 1 + len;
        }
    }

  private:
    std::uint16_t count_ = 0;
    std::string_view lines_;  // the length-prefixed lines
};

// The editor's text to stored lines: a line feed ends a line, carriage returns are dropped,
// the text after the last line feed is the last line (so an empty text is one empty line),
// and each line keeps its first 79 characters.
TStringArray textToLines(std::string_view text);
// Stored lines to the editor's text: CR LF between consecutive lines, none after the last.
std::string linesToText(const TStringArray& lines);
// The desktop edition's lesson editor stores a tab as one space.
void replaceTabsWithSpaces(TStringArray& lines);

// The length in bytes of one stored line array starting at `data`, or 0 when it does not fit
// in `size` or a line length is above 80. Used to copy records without decoding them.
std::size_t storedArrayLength(const unsigned char* data, std::size_t size);

}  // namespace klio
