#pragma once
// Why the knowledge base of a directory cannot be used, in the user's words: the file
// that failed and the cause (no permission, not a file, a link to nothing, a full disk), so
// that a student in a shared base, or a teacher in a directory he may not write, reads what is
// wrong instead of a guess.

#include <optional>
#include <string>

#include "kb/directory.h"

namespace klio::app {

// Why the catalogue in `dir` can neither be opened nor made; nullopt when it opens for reading or
// is missing in a directory where it can be made. UTF-8.
std::optional<std::string> unusableBase(const kb::Directory& dir);

// The words for a run that could not take the knowledge base at its start (or a reader its
// hold): the catalogue's fault when it has one, else the lock on it that another program holds.
std::string startRefusal(const kb::Directory& dir);

}  // namespace klio::app
