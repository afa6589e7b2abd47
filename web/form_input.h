#pragma once
// What the server accepts from a browser: slot numbers in their range, written as plain decimal
// digits, and typed text that is valid UTF-8 and holds only what the knowledge base can store.

#include <optional>
#include <string>
#include <string_view>

namespace klio::web {

// "0".."max" without sign, blanks or leading zeros; nullopt for anything else.
std::optional<int> parseSlot(std::string_view text, int max);

enum class TextProblem { None, InvalidUtf8, NotStorable };

// Whether a typed UTF-8 text can be used: every character must be one that both the files'
// code page 866 and the desktop rules' code page 1251 hold (else it would change silently into
// "?"), or a line end or a tab.
TextProblem checkTypedText(std::string_view utf8);

}  // namespace klio::web
