#include "app/answer_check.h"

#include "common/codepage.h"

namespace klio::app {
namespace {

// ё in code page 866. A student who types е for ё (or the other way round) has not given the
// reference answer, so the text edition does not fold it, while its hot keys do.
constexpr unsigned char kSmallYo866 = 0xF1;

}  // namespace

std::string withoutBlanks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != ' ' && c != '\r' && c != '\n' && c != '\t') out += c;
    return out;
}

std::string foldAnswer(std::string_view text, AnswerCodePage page) {
    std::string out(text);
    for (char& ch : out) {
        const auto c = static_cast<unsigned char>(ch);
        if (page == AnswerCodePage::Ansi1251)
            ch = static_cast<char>(cp::upper1251(c));
        else if (c != kSmallYo866)
            ch = static_cast<char>(cp::upper866(c));
    }
    return out;
}

bool answerMatches(const TStringArray& reference, std::string_view typed, AnswerCodePage page) {
    std::string joined;
    for (const std::string& line : reference.lines()) joined += line;
    return foldAnswer(withoutBlanks(joined), page) == foldAnswer(withoutBlanks(typed), page);
}

std::string linesForDisplay(const TStringArray& lines, std::string_view lineEnd) {
    std::string text;
    for (const std::string& line : lines.lines()) {
        text += line;
        text += lineEnd;
    }
    return text;
}

}  // namespace klio::app
