#pragma once
// Writing a whole small file so that a failure or a crash at any point leaves either the old
// content or the new: a fresh temporary file beside it (never through a symlink), flushed and
// renamed over the old one. Names are taken relative to an open directory, so no path is too long.

#include <string>
#include <string_view>

#include "kb/fileio.h"

namespace klio::app {

// Opens the directory `path` (relative to the current directory unless absolute) one component
// at a time; with `create`, missing components are made. Invalid on failure.
kb::UniqueFd openDirectory(const std::string& path, bool create);

// Replaces the file `name` of the directory `dirFd` (AT_FDCWD: the current one) with `bytes`.
bool replaceFileIn(int dirFd, const std::string& name, std::string_view bytes);

}  // namespace klio::app
