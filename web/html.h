#pragma once
// Building the server's pages: escaping, and the frame every page shares (language, character
// set, the phone viewport, our one style sheet, the way back to the start).

#include <string>
#include <string_view>
#include <vector>

namespace klio::web {

// Text for HTML element content and attribute values.
std::string escape(std::string_view utf8);
// A query-string value.
std::string urlEncode(std::string_view text);

struct Crumb {
    std::string title;  // UTF-8, not yet escaped
    std::string href;   // already encoded
};

struct PageParts {
    std::string title;          // UTF-8, not yet escaped
    std::vector<Crumb> crumbs;  // the way back, start first
    std::string body;           // HTML
    bool countdown = false;     // adds our countdown script
};

std::string renderPage(const PageParts& parts);

}  // namespace klio::web
