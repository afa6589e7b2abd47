/*
 * Adds kliodos's own rules on top of the shared argument parser and supplies the texts main prints
 * for --help and --version. parseCommandLine tells the shared parser about the two extra options
 * and leaves any result other than Run untouched. It turns the two forbidden combinations into
 * Action::Error with a message.
 */
#include "textmode/shell/command_line.h"

namespace klio::textmode {

app::ProgramArguments parseCommandLine(const std::vector<std::string>& args) {
    app::ProgramArguments parsed = app::parseProgramArguments(args, {"--set-password", "--system"});
    // Help, version or a parse error from the shared parser pass through unchecked.
    if (parsed.action != app::ProgramArguments::Action::Run) return parsed;
    // fail rewrites the result in place and returns a copy, so the options and directory already
    // read come back with the error.
    auto fail = [&parsed](std::string why) {
        parsed.action = app::ProgramArguments::Action::Error;
        parsed.error = std::move(why);
        return parsed;
    };
    const bool setPassword = parsed.given("--set-password");
    // For example, `kliodos --system` alone fails here, while `kliodos --set-password --system`
    // passes both checks.
    if (parsed.given("--system") && !setPassword) {
        return fail("ключ --system дается только вместе с --set-password");
    }
    if (setPassword && !parsed.directory.empty()) {
        return fail("с ключом --set-password каталог не указывают");
    }
    return parsed;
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
