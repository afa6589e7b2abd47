#include "textmode/shell/command_line.h"

namespace klio::textmode {

CommandLine parseCommandLine(const std::vector<std::string>& args) {
    CommandLine result;
    auto fail = [&result](std::string why) {
        result.action = CommandLine::Action::Error;
        result.error = std::move(why);
        return result;
    };
    bool setPassword = false;
    bool system = false;
    bool optionsEnded = false;
    for (const std::string& arg : args) {
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && (arg == "--help" || arg == "-h")) {
            result.action = CommandLine::Action::Help;
            return result;
        } else if (!optionsEnded && arg == "--version") {
            result.action = CommandLine::Action::Version;
            return result;
        } else if (!optionsEnded && arg == "--set-password") {
            setPassword = true;
        } else if (!optionsEnded && arg == "--system") {
            system = true;
        } else if (!optionsEnded && !arg.empty() && arg[0] == '-') {
            return fail("unknown option " + arg);
        } else if (!result.directory.empty()) {
            return fail("only one knowledge-base directory can be given");
        } else if (arg.empty()) {
            return fail("the directory name is empty");
        } else {
            result.directory = arg;
        }
    }
    if (system && !setPassword) return fail("--system goes with --set-password");
    if (setPassword) {
        if (!result.directory.empty()) return fail("--set-password takes no directory");
        result.action = CommandLine::Action::SetPassword;
        result.systemSetting = system;
    }
    return result;
}

std::string usageText() {
    return "Usage: kliodos [DIRECTORY]\n"
           "       kliodos --set-password [--system]\n"
           "\n"
           "KLIO, the teaching and testing system, in a text terminal (80x25 or larger).\n"
           "DIRECTORY is the knowledge base to work in (default: the current directory);\n"
           "its data files are created there when missing. Alt-X ends the program.\n"
           "\n"
           "  --set-password  set the developer password (six characters): asked twice,\n"
           "                  stored as a hash in $XDG_CONFIG_HOME/klio/password\n"
           "                  (~/.config/klio/password)\n"
           "  --system        with --set-password: store it in /etc/klio/password instead\n"
           "  --help          show this text and exit\n"
           "  --version       show the version and exit\n";
}

}  // namespace klio::textmode
