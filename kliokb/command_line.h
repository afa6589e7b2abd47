#pragma once
// The command line of kliokb: `kliokb COMMAND [ARGUMENTS]`, with --help for the program and for
// each command, and --version.

#include <string>
#include <vector>

namespace klio::kliokb {

enum class Command { None, Check, Compact, Export, Import, Marks };

struct Invocation {
    enum class Action { Run, Help, Version, Error };
    Action action = Action::Run;
    Command command = Command::None;
    std::string directory;  // the knowledge base; empty: the current directory
    std::string output;     // export -o: empty or "-" is standard output
    std::string file;       // import FILE: "-" is standard input
    std::string group;      // marks --group: empty for every group
    bool csv = false;       // marks --csv
    std::string error;      // for Action::Error
};

Invocation parseInvocation(const std::vector<std::string>& args);

// --help of the program (Command::None) or of one command.
std::string usageText(Command command);
std::string versionText();

}  // namespace klio::kliokb
