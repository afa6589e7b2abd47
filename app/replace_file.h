#pragma once
// Writing a whole file into a directory named by a path of any length: the directory is opened
// one component at a time and the file replaced relative to it, as kb::replaceFile does for the
// knowledge base's own files (a fresh temporary beside it, flushed and renamed over the old one).

#include <string>
#include <string_view>

#include "kb/env.h"

namespace klio::app {

// Opens the directory `path` (relative to the current directory unless absolute) one component
// at a time; with `create`, missing components are made. Invalid on failure.
kb::File openDirectory(const std::string& path, bool create);

// Replaces the file `name` of the directory `dirFd` (AT_FDCWD: the current one) with `bytes`.
bool replaceFileIn(int dirFd, const std::string& name, std::string_view bytes);

}  // namespace klio::app
