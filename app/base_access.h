#pragma once
// Why the knowledge base of the current directory cannot be used, in the user's words: the file
// that failed and the cause (no permission, not a file, a link to nothing, a full disk), so
// that a student in a shared base, or a teacher in a directory he may not write, reads what is
// wrong instead of a guess.

#include <optional>
#include <string>

namespace klio::app {

// Why the catalogue of the current directory can neither be opened nor made; nullopt when it
// opens for reading or is missing in a directory where it can be made. UTF-8.
std::optional<std::string> unusableBase();

// The words for a run that could not take the knowledge base at its start: the catalogue's
// fault when it has one, else a compaction by another program.
std::string startRefusal();

}  // namespace klio::app
