/*
 * Escapes text for HTML and for query strings, and wraps a page body in the shared frame.
 * renderPage escapes the title and each crumb itself, while the body goes in as given.
 */
#include "web/html.h"

namespace klio::web {

std::string escape(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    // Works byte by byte. Every byte of a multibyte UTF-8 sequence is 0x80 or above, so it never
    // matches a case and passes unchanged.
    for (const char c : utf8) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string urlEncode(std::string_view text) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        // Letters, digits and -_.~ pass unchanged, and every other byte becomes %XX in upper-case
        // hex. For example, a space gives %20 and the byte 0xD0 gives %D0.
        if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') ||
            b == '-' || b == '_' || b == '.' || b == '~') {
            out += c;
        } else {
            out += '%';
            out += kDigits[b >> 4];
            out += kDigits[b & 0xF];
        }
    }
    return out;
}

std::string renderPage(const PageParts& parts) {
    std::string html =
        "<!DOCTYPE html>\n<html lang=\"ru\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>";
    html += escape(parts.title);
    html += " — КЛИО</title>\n<link rel=\"stylesheet\" href=\"/static/style.css\">\n";
    if (parts.countdown) html += "<script src=\"/static/countdown.js\" defer></script>\n";
    html += "</head>\n<body>\n<header><nav aria-label=\"Путь\"><a href=\"/\">КЛИО</a>";
    for (const Crumb& crumb : parts.crumbs)
        html += " › <a href=\"" + escape(crumb.href) + "\">" + escape(crumb.title) + "</a>";
    html += "</nav></header>\n<main>\n<h1>" + escape(parts.title) + "</h1>\n";
    // Inserted unescaped, so the body must already be HTML.
    html += parts.body;
    html += "</main>\n</body>\n</html>\n";
    return html;
}

}  // namespace klio::web
