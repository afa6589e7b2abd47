/*
 * Static text clears its whole area, splits its text with wrap, and writes the lines from the top,
 * dropping lines below the view and columns past its width.
 */
#include "tui/static_text.h"

namespace klio::tui {

TStaticText::TStaticText(const TRect& bounds, std::string text)
    : TView(bounds), text_(std::move(text)) {}

// Each line feed starts a paragraph and carriage returns are removed. A paragraph breaks at the
// last space at or before column width, trimming spaces on both sides of the break; a word with no
// space to break at is cut hard. For example, "ab cd ef" at width 5 gives "ab cd" and "ef". An
// empty text gives one empty line.
std::vector<std::string> TStaticText::wrap(std::string_view text, int width) {
    std::vector<std::string> lines;
    if (width <= 0) return lines;
    std::size_t start = 0;
    // Using <= lets a text that ends in a line feed produce a final empty line.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string para(text.substr(start, end - start));
        std::erase(para, '\r');
        while (static_cast<int>(para.size()) > width) {
            std::size_t cut = para.rfind(' ', static_cast<std::size_t>(width));
            std::size_t next;
            while (cut != std::string::npos && cut > 0 && para[cut - 1] == ' ') --cut;
            if (cut == std::string::npos || cut == 0) {
                cut = static_cast<std::size_t>(width);
                next = cut;
            } else {
                next = cut + 1;
            }
            lines.push_back(para.substr(0, cut));
            while (next < para.size() && para[next] == ' ') ++next;
            para.erase(0, next);
        }
        lines.push_back(para);
        if (end == text.size()) break;
        start = end + 1;
    }
    return lines;
}

void TStaticText::draw(Canvas& canvas) {
    std::uint8_t attr = color(Role::staticText);
    // Clearing first removes text left over from a longer earlier string.
    canvas.fill(getExtent(), ' ', attr);
    auto lines = wrap(text_, size.x);
    for (int y = 0; y < size.y && y < static_cast<int>(lines.size()); ++y)
        canvas.text(0, y, lines[static_cast<std::size_t>(y)], attr, size.x);
}

}  // namespace klio::tui
