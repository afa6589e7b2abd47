#pragma once
// How a typed answer is judged, in the code page each edition holds in memory. Blanks, carriage
// returns, line feeds and tabs are dropped everywhere (inside words too), letters are folded to
// upper case, and the texts must then be equal byte for byte.

#include <string>
#include <string_view>

#include "kb/stringarray.h"

namespace klio::app {

enum class AnswerCodePage {
    Oem866,   // the text edition: a..z, а..я folded; ё is kept apart from Ё
    Ansi1251  // the desktop edition: a..z, а..я and ё folded, as its system upper case does
};

std::string withoutBlanks(std::string_view text);
std::string foldAnswer(std::string_view text, AnswerCodePage page);
// The reference answer is its lines joined with nothing between them.
bool answerMatches(const TStringArray& reference, std::string_view typed, AnswerCodePage page);

// Lines as a read-only pane shows them: each line followed by `lineEnd` ("\n" in the text
// edition, "\r\n" in the desktop edition).
std::string linesForDisplay(const TStringArray& lines, std::string_view lineEnd);

}  // namespace klio::app
