// kliodos: the text-mode edition of KLIO.

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "common/password.h"
#include "common/state.h"
#include "common/textcodec.h"
#include "kb/catalogue.h"
#include "register/register.h"
#include "textmode/session.h"
#include "textmode/shell/command_line.h"
#include "textmode/shell/panel_app.h"
#include "tui/terminal_backend.h"

namespace {

using namespace klio;
using namespace klio::textmode;

// The guide: the knowledge base's own, else the installed one, else the one of the source tree
// this program was built from (so that a program run from its build folder has it too).
std::vector<std::filesystem::path> helpFiles() {
    std::vector<std::filesystem::path> files{"help.txt",
                                             std::filesystem::path(KLIO_DATA_DIR) / "help.txt"};
    const std::filesystem::path source(__FILE__);
    if (source.is_absolute()) files.push_back(source.parent_path().parent_path() / "data/help.txt");
    return files;
}

int runPanel() {
    // Checked before the data files are made, so that a run without a terminal leaves nothing.
    if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
        std::cerr << "kliodos: standard input and output must be a terminal\n";
        return 1;
    }
    ProgramState state;
    TuiNotices notices;
    PanelRefresh refresh;
    Register journal("jurnal.txt", {notices, refresh, state, TextCodec::identity()});
    Catalogue catalogue("predmets.txt", {notices, refresh, state, TextCodec::identity()});
    Session session{state, catalogue, journal, notices};
    const PasswordSetting password = PasswordSetting::load(&std::cerr);

    std::string error;
    auto backend = tui::TerminalBackend::open(error);
    if (!backend) {
        std::cerr << "kliodos: " << error << '\n';
        return 1;
    }
    {
        TPanelApp app(std::move(backend),
                      PanelSetup{session, notices, password, standardModeRunners(), helpFiles()},
                      refresh);
        app.run();
    }  // the panel compacts the touched stores, then the terminal is restored
    if (const int sig = tui::TerminalBackend::caughtSignal()) {
        std::signal(sig, SIG_DFL);
        std::raise(sig);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const CommandLine cmd = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    switch (cmd.action) {
        case CommandLine::Action::Help:
            std::cout << usageText();
            return 0;
        case CommandLine::Action::Version:
            std::cout << "kliodos " << KLIO_VERSION << '\n';
            return 0;
        case CommandLine::Action::Error:
            std::cerr << "kliodos: " << cmd.error << "\nTry 'kliodos --help'.\n";
            return 2;
        case CommandLine::Action::SetPassword:
            return runSetPasswordDialogue(
                cmd.systemSetting ? PasswordSetting::systemFile() : PasswordSetting::userFile(),
                std::cin, std::cout);
        case CommandLine::Action::Run:
            break;
    }
    if (!cmd.directory.empty()) {
        std::error_code ec;
        if (!std::filesystem::is_directory(cmd.directory, ec)) {
            std::cerr << "kliodos: " << cmd.directory << ": no such directory\n";
            return 1;
        }
        if (::chdir(cmd.directory.c_str()) != 0) {
            std::cerr << "kliodos: " << cmd.directory << ": " << std::strerror(errno) << '\n';
            return 1;
        }
    }
    return runPanel();
}
