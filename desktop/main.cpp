// klio: the desktop edition of KLIO.

#include <QApplication>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "app/base_access.h"
#include "app/command_line.h"
#include "app/guide_files.h"
#include "app/run.h"
#include "common/password.h"
#include "desktop/command_line.h"
#include "desktop/klio_app.h"
#include "gui/beeper.h"
#include "gui/fonts.h"
#include "gui/message_box.h"

namespace {

using namespace klio;
using namespace klio::desktop;

QtMessageHandler previousHandler = nullptr;
bool starting = true;

// Qt ends the process when no display can be opened; say so plainly and exit with status 1.
// While the display is opened, the platform plugin's own words (in English, and misleading: "could
// not load ... even though it was found") are held back: only our message is shown.
void startupMessages(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (starting && type == QtFatalMsg) {
        std::cerr << "klio: не удалось открыть дисплей: программе нужен графический сеанс "
                     "(X11 или Wayland; переменная DISPLAY или WAYLAND_DISPLAY).\n";
        std::_Exit(1);
    }
    if (starting && context.category && std::strncmp(context.category, "qt.qpa", 6) == 0) return;
    if (previousHandler) previousHandler(type, context, text);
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
            std::cerr << "klio: " << args.error << "\nПодробнее: klio --help\n";
            return 2;
        case app::ProgramArguments::Action::Run:
            break;
    }
    // The one look at the current directory: the knowledge base is the directory named from it.
    std::string refused;
    auto dir = app::openBaseDirectory(args.directory, refused);
    if (!dir) {
        std::cerr << "klio: " << refused << '\n';
        return 1;
    }
    // A write past `ulimit -f` fails (EFBIG) and is reported like a full disk instead of
    // killing the program and the text being typed with it.
    std::signal(SIGXFSZ, SIG_IGN);
    // The display is opened before any data file is made, so that a run without one leaves
    // nothing behind.
    previousHandler = qInstallMessageHandler(startupMessages);
    QApplication app(argc, argv);
    starting = false;
    QApplication::setApplicationName(QStringLiteral("klio"));
    QApplication::setApplicationVersion(QStringLiteral(KLIO_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("klio"));
    gui::installFontSubstitutions();

    gui::QtMessageBoxes messages;
    gui::BellBeeper beeper;
    // A base that can be neither opened nor made is refused in one message that says why,
    // before the files' own reports would come one after another.
    if (const auto fault = app::unusableBase(*dir)) {
        std::cerr << "klio: " << *fault << '\n';
        messages.show(gui::Message{QString::fromStdString(*fault), std::nullopt, WinIcon::Stop});
        return 1;
    }
    auto helpFiles = app::guideFiles(app::Edition::Desktop, KLIO_DATA_DIR, dir->path());
    KlioApp klio(messages, beeper, PasswordSetting::load(), std::move(helpFiles), app::systemEnv(),
                 std::move(*dir));
    // Held for the whole run: other runs may share the knowledge base.
    if (!klio.session().kb.startRun()) {
        const std::string refusal = app::startRefusal(klio.session().kb.directory());
        std::cerr << "klio: " << refusal << '\n';
        messages.show(gui::Message{QString::fromStdString(refusal), std::nullopt, WinIcon::Stop});
        return 1;
    }
    return klio.run();
}
