#include "textmode/shell/command_line.h"

#include <algorithm>

#include "app/command_line.h"

namespace klio::textmode {

CommandLine parseCommandLine(const std::vector<std::string>& args) {
    using Parsed = app::ProgramArguments::Action;
    const app::ProgramArguments parsed =
        app::parseProgramArguments(args, {"--set-password", "--system"});
    CommandLine result;
    result.directory = parsed.directory;
    auto fail = [&result](std::string why) {
        result.action = CommandLine::Action::Error;
        result.error = std::move(why);
        return result;
    };
    switch (parsed.action) {
        case Parsed::Help:
            result.action = CommandLine::Action::Help;
            return result;
        case Parsed::Version:
            result.action = CommandLine::Action::Version;
            return result;
        case Parsed::Error:
            return fail(parsed.error);
        case Parsed::Run:
            break;
    }
    auto given = [&parsed](std::string_view option) {
        return std::find(parsed.options.begin(), parsed.options.end(), option) !=
               parsed.options.end();
    };
    const bool setPassword = given("--set-password");
    const bool system = given("--system");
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
           "                  (~/.config/klio/password); он действует, только если\n"
           "                  общего пароля /etc/klio/password нет\n"
           "  --system        вместе с --set-password (от root): общий пароль в\n"
           "                  /etc/klio/password, root:klio-teachers, права 0640 - его\n"
           "                  читают только учителя; остальным режим разработки закрыт\n"
           "  --help          показать эту справку и выйти\n"
           "  --version       показать версию и выйти\n";
}

std::string versionText(std::string_view version) {
    return "kliodos, версия " + std::string(version) + "\n";
}

}  // namespace klio::textmode
