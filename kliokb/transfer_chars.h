#pragma once
// Stored characters (code page 866) in the transfer file and back. Control bytes are written as
// their Unicode pictures (U+2400..U+241F, U+2421 for 0x7F), so that no stored byte turns into a
// line break and every stored line comes back exactly; a tab stays a tab.

#include <optional>
#include <string>
#include <string_view>

namespace klio::kliokb::transfer {

std::string storedToUtf8(std::string_view stored);
// Writes the UTF-8 form at `at`, which has room for 4 bytes per stored byte; returns its end.
char* writeStoredAsUtf8(char* at, std::string_view stored);

// A name or a text line of the file as stored bytes; nullopt, with `error` saying which
// character is the trouble, when one cannot be stored.
std::optional<std::string> utf8ToStored(std::string_view utf8, std::string& error);

}  // namespace klio::kliokb::transfer
