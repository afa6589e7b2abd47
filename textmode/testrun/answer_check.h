#pragma once
// How a typed answer is judged and scored. Both editions follow these rules; the texts here are
// code-page-866 bytes as the text-mode edition holds them.

#include <string>
#include <string_view>

#include "kb/stringarray.h"

namespace klio::textmode {

// The answer text without blanks, carriage returns, line feeds and tabs (inside words too).
std::string withoutBlanks(std::string_view text);
// Upper case for a..z and the 866 Cyrillic а..п, р..я; ё and every other byte stay as they are.
std::string foldUpper866(std::string_view text);
// True when the typed memo text equals the reference answer lines (joined with nothing between
// them) once blanks are removed and letters folded.
bool answerMatches(const TStringArray& reference, std::string_view typed);
// The lines as a pane shows them: each line followed by a line feed.
std::string paneText(const TStringArray& lines);

// What the hint costs: the constant, not a third.
constexpr double kHintCost = 0.3333;
// One change of the run's score: computed in double on the loaded value, stored back as float.
inline void addToScore(float& score, double change) {
    score = static_cast<float>(static_cast<double>(score) + change);
}

}  // namespace klio::textmode
