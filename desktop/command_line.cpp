#include "desktop/command_line.h"

#include "app/command_line.h"

namespace klio::desktop {

CommandLine parseCommandLine(const std::vector<std::string>& args) {
    using Parsed = app::ProgramArguments::Action;
    const app::ProgramArguments parsed = app::parseProgramArguments(args, {"--set-password"});
    CommandLine result;
    result.directory = parsed.directory;
    result.error = parsed.error;
    switch (parsed.action) {
        case Parsed::Help:
            result.action = CommandLine::Action::Help;
            break;
        case Parsed::Version:
            result.action = CommandLine::Action::Version;
            break;
        case Parsed::Error:
            result.action = CommandLine::Action::Error;
            break;
        case Parsed::Run:
            if (!parsed.options.empty()) {
                result.action = CommandLine::Action::Error;
                result.error = "пароль разработчика задаётся командой kliodos --set-password";
            }
            break;
    }
    return result;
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

std::string versionText(const std::string& version) {
    return "klio, версия " + version + "\n";
}

}  // namespace klio::desktop
