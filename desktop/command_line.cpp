#include "desktop/command_line.h"

namespace klio::desktop {

CommandLine parseCommandLine(const std::vector<std::string>& args) {
    CommandLine result;
    auto fail = [&result](std::string why) {
        result.action = CommandLine::Action::Error;
        result.error = std::move(why);
        return result;
    };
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
            return fail("пароль разработчика задаётся командой kliodos --set-password");
        } else if (!optionsEnded && !arg.empty() && arg[0] == '-') {
            return fail("неизвестный параметр " + arg);
        } else if (arg.empty()) {
            return fail("пустое имя каталога");
        } else if (!result.directory.empty()) {
            return fail("можно указать только один каталог базы знаний");
        } else {
            result.directory = arg;
        }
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
