// kliodos: the text-mode edition of KLIO.

#include <unistd.h>

#include <csignal>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/base_access.h"
#include "app/command_line.h"
#include "app/guide_files.h"
#include "app/knowledge_base.h"
#include "app/run.h"
#include "common/password.h"
#include "common/state.h"
#include "textmode/session.h"
#include "textmode/shell/command_line.h"
#include "textmode/shell/panel_app.h"
#include "tui/terminal_backend.h"

namespace {

using namespace klio;
using namespace klio::textmode;

// A compaction that failed leaves a whole store (the old or the new one), but the user should
// know that it did not finish and why.
void reportCompaction(const CompactionOutcome& outcome) {
    if (!outcome.failed()) return;
    std::cerr << "kliodos: сжатие базы знаний не удалось:\n";
    for (const std::string& failure : outcome.failures) std::cerr << "  " << failure << '\n';
}

int runPanel(kb::Directory dir) {
    // Checked before the data files are made, so that a run without a terminal leaves nothing.
    if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
        std::cerr << "kliodos: стандартные ввод и вывод должны быть терминалом\n";
        return 1;
    }
    // A write past `ulimit -f` then fails (and is reported like a full disk) instead of killing
    // the program and the text being typed with it.
    std::signal(SIGXFSZ, SIG_IGN);
    // A base that can be neither opened nor made is refused in one line that says why.
    if (const auto fault = app::unusableBase(dir)) {
        std::cerr << "kliodos: " << *fault << '\n';
        return 1;
    }
    ProgramState state;
    TuiNotices notices;
    PanelRefresh refresh;
    app::KnowledgeBase session(app::Edition::Text, notices, refresh, state, app::systemEnv(),
                               std::move(dir));
    // Held for the whole run: other runs may share the knowledge base.
    if (!session.startRun()) {
        std::cerr << "kliodos: " << app::startRefusal(session.directory()) << '\n';
        return 1;
    }
    const PasswordSetting password = PasswordSetting::load(&std::cerr);

    std::string error;
    auto backend = tui::TerminalBackend::open(error);
    if (!backend) {
        std::cerr << "kliodos: " << error << '\n';
        return 1;
    }
    {
        TPanelApp app(std::move(backend),
                      PanelSetup{session, password, standardModeRunners(),
                                 app::guideFiles(app::Edition::Text, KLIO_DATA_DIR,
                                                 session.directory().path())},
                      refresh);
        app.run();
    }  // the panel compacts the touched stores, then the terminal is restored
    reportCompaction(session.compaction());
    if (const int sig = tui::TerminalBackend::caughtSignal()) {
        std::signal(sig, SIG_DFL);
        std::raise(sig);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const app::ProgramArguments args =
        parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    switch (args.action) {
        case app::ProgramArguments::Action::Help:
            std::cout << usageText();
            return 0;
        case app::ProgramArguments::Action::Version:
            std::cout << versionText(KLIO_VERSION);
            return 0;
        case app::ProgramArguments::Action::Error:
            std::cerr << "kliodos: " << args.error << "\nСправка: kliodos --help\n";
            return 2;
        case app::ProgramArguments::Action::Run:
            break;
    }
    if (args.given("--set-password")) {
        const bool system = args.given("--system");
        return runSetPasswordDialogue(
            system ? PasswordSetting::systemFile() : PasswordSetting::userFile(), system, std::cin,
            std::cout);
    }
    // The one look at the current directory: the knowledge base is the directory named from it.
    std::string refused;
    auto dir = app::openBaseDirectory(args.directory, refused);
    if (!dir) {
        std::cerr << "kliodos: " << refused << '\n';
        return 1;
    }
    return runPanel(std::move(*dir));
}
