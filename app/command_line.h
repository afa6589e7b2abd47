#pragma once
// What the programs share on their command line: options and at most one knowledge-base
// directory ("--" ends the options), and opening that directory, in which the data layer
// names its files.

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kb/directory.h"

namespace klio::app {

struct ProgramArguments {
    enum class Action { Run, Help, Version, Error };
    Action action = Action::Run;
    std::string directory;             // empty: the current directory
    std::vector<std::string> options;  // the program's own options given, in order
    std::string error;                 // for Action::Error, in Russian

    bool given(std::string_view option) const {
        return std::find(options.begin(), options.end(), option) != options.end();
    }
};

// --help (-h) and --version end the parse at once; `ownOptions` are collected; any other word
// starting with '-' is refused.
ProgramArguments parseProgramArguments(const std::vector<std::string>& args,
                                       std::initializer_list<std::string_view> ownOptions);

// Opens `directory` (empty: the current directory), a name relative to the current directory
// as it is at the call; with `create` a missing one is made first. nullopt after `error` was
// set to why not, in Russian, naming the directory.
std::optional<kb::Directory> openBaseDirectory(const std::string& directory, std::string& error,
                                               bool create = false);

}  // namespace klio::app
