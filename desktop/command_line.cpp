/*
 * Adapts the shared argument parser to klio and supplies its help and version texts.
 * --set-password is named to the parser, and a Run that still carries any option is turned into an
 * error that points at kliodos.
 */
#include "desktop/command_line.h"

namespace klio::desktop {

app::ProgramArguments parseCommandLine(const std::vector<std::string>& args) {
    app::ProgramArguments parsed = app::parseProgramArguments(args, {"--set-password"});
    // Only a Run is checked; help, version and errors from the shared parser pass through
    // unchanged.
    if (parsed.action == app::ProgramArguments::Action::Run && !parsed.options.empty()) {
        parsed.action = app::ProgramArguments::Action::Error;
        parsed.error = "пароль разработчика задаётся командой kliodos --set-password";
    }
    return parsed;
}

std::string usageText() {
    return "Использование: klio [КАТАЛОГ]\n"
           "               klio --help | --version\n"
           "\n"
           "KLIO — инструментально-исполнительная система обучения и тестирования,\n"
           "издание для рабочего стола (Qt).\n"
           "КАТАЛОГ — база знаний, в которой работать (по умолчанию текущий каталог);\n"
           "недостающие файлы данных создаются в нём.\n"
           "\n"
           "Пароль разработчика общий для обоих изданий, klio и kliodos; его задаёт\n"
           "  kliodos --set-password            (для себя)\n"
           "  kliodos --set-password --system   (для всех пользователей)\n"
           "\n"
           "  --help     показать эту справку и выйти\n"
           "  --version  показать версию и выйти\n";
}

// A version string v yields the single line "klio, версия v" ending in a newline.
std::string versionText(const std::string& version) {
    return "klio, версия " + version + "\n";
}

}  // namespace klio::desktop
