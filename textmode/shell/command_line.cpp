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
            return fail("неизвестный ключ " + arg);
        } else if (!result.directory.empty()) {
            return fail("можно указать только один каталог базы знаний");
        } else if (arg.empty()) {
            return fail("пустое имя каталога");
        } else {
            result.directory = arg;
        }
    }
    if (system && !setPassword) return fail("ключ --system дается только вместе с --set-password");
    if (setPassword) {
        if (!result.directory.empty()) return fail("с ключом --set-password каталог не указывают");
        result.action = CommandLine::Action::SetPassword;
        result.systemSetting = system;
    }
    return result;
}

std::string usageText() {
    return "Запуск: kliodos [КАТАЛОГ]\n"
           "        kliodos --set-password [--system]\n"
           "\n"
           "KLIO - система обучения и проверки знаний, в окне терминала (не меньше 80x25).\n"
           "КАТАЛОГ - база знаний, с которой работать (по умолчанию - текущий каталог);\n"
           "недостающие файлы данных создаются в нем. Выход из программы - Alt-X.\n"
           "\n"
           "  --set-password  задать пароль разработчика (6 знаков): он вводится дважды\n"
           "                  и хранится как хеш в $XDG_CONFIG_HOME/klio/password\n"
           "                  (~/.config/klio/password)\n"
           "  --system        вместе с --set-password: хранить его в /etc/klio/password\n"
           "  --help          показать эту справку и выйти\n"
           "  --version       показать версию и выйти\n";
}

std::string versionText(std::string_view version) {
    return "kliodos, версия " + std::string(version) + "\n";
}

}  // namespace klio::textmode
