#pragma once
// An authoring window stores what its wrapping edit control shows: each displayed row becomes a
// line of its own, so a long line wrapped on screen is stored as the rows the author saw.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace klio::app {

// `text` holds the control's lines separated by line feeds; `rowStarts` the offsets into `text`
// (ascending) at which the control continues a line on a new row. Returns the text with a line
// feed before each such row; offsets that start no continued row (0, past the end, at or just
// after a line feed, out of order) are ignored.
std::string rowsAsLines(std::string_view text, std::span<const std::size_t> rowStarts);

}  // namespace klio::app
