/*
 * Inserts a line feed before each accepted row start, copying the text between breaks in one pass.
 */
#include "app/shown_lines.h"

namespace klio::app {

std::string rowsAsLines(std::string_view text, std::span<const std::size_t> rowStarts) {
    std::string out;
    out.reserve(text.size() + rowStarts.size());
    std::size_t from = 0;
    for (const std::size_t start : rowStarts) {
        // Starts {4,4} on "abcdefgh" give "abcd\nefgh"; the second 4 is skipped.
        if (start <= from || start >= text.size() || text[start - 1] == '\n') continue;
        out.append(text.substr(from, start - from));
        out.push_back('\n');
        from = start;
    }
    out.append(text.substr(from));
    return out;
}

}  // namespace klio::app
