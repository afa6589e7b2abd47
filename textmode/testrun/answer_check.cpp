/*
 * Judges a typed answer by comparing it with the joined reference lines after both lose their
 * blanks and are upper-cased in code page 866; also turns answer lines into pane text.
 */
#include "textmode/testrun/answer_check.h"

namespace klio::textmode {

std::string withoutBlanks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != ' ' && c != '\r' && c != '\n' && c != '\t') out += c;
    return out;
}

std::string foldUpper866(std::string_view text) {
    std::string out(text);
    for (char& ch : out) {
        const auto c = static_cast<unsigned char>(ch);
        // Example: 'b' (0x62) becomes 'B' (0x42), and 0xE0 (р) becomes 0x90 (Р), because the 866
        // capitals run unbroken while the small letters sit in two separate blocks.
        if (c >= 'a' && c <= 'z')
            ch = static_cast<char>(c - 0x20);
        else if (c >= 0xA0 && c <= 0xAF)  // а..п
            ch = static_cast<char>(c - 0x20);
        else if (c >= 0xE0 && c <= 0xEF)  // р..я
            ch = static_cast<char>(c - 0x50);
    }
    return out;
}

bool answerMatches(const TStringArray& reference, std::string_view typed) {
    std::string joined;
    for (const std::string& line : reference.lines()) joined += line;
    return foldUpper866(withoutBlanks(joined)) == foldUpper866(withoutBlanks(typed));
}

std::string paneText(const TStringArray& lines) {
    std::string text;
    for (const std::string& line : lines.lines()) {
        text += line;
        text += '\n';
    }
    return text;
}

}  // namespace klio::textmode
