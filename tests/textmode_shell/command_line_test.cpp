#include "textmode/shell/command_line.h"

#include <gtest/gtest.h>

namespace klio::textmode {
namespace {

using A = CommandLine::Action;

TEST(CommandLineTest, ActionsAndTheirArguments) {
    struct Case {
        std::vector<std::string> args;
        A action;
        std::string directory;
        bool system;
    };
    const Case cases[] = {
        {{}, A::Run, "", false},
        {{"base"}, A::Run, "base", false},
        {{"--", "--odd-name"}, A::Run, "--odd-name", false},
        {{"--help"}, A::Help, "", false},
        {{"base", "-h"}, A::Help, "base", false},
        {{"--version"}, A::Version, "", false},
        {{"--set-password"}, A::SetPassword, "", false},
        {{"--system", "--set-password"}, A::SetPassword, "", true},
        {{"--bogus"}, A::Error, "", false},
        {{"one", "two"}, A::Error, "one", false},
        {{"--system"}, A::Error, "", false},
        {{"--set-password", "base"}, A::Error, "base", false},
        {{""}, A::Error, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.empty() ? "(none)" : c.args[0]);
        const CommandLine cmd = parseCommandLine(c.args);
        EXPECT_EQ(cmd.action, c.action);
        EXPECT_EQ(cmd.directory, c.directory);
        EXPECT_EQ(cmd.systemSetting, c.system);
        EXPECT_EQ(cmd.error.empty(), c.action != A::Error);
    }
}

// The program speaks Russian on the command line too; the option names stay as they are.
TEST(CommandLineTest, HelpVersionAndErrorsAreInRussian) {
    const std::string usage = usageText();
    for (const char* part : {"Запуск: kliodos [КАТАЛОГ]", "--set-password", "--system", "--help",
                             "--version", "пароль разработчика"})
        EXPECT_NE(usage.find(part), std::string::npos) << part;
    EXPECT_EQ(versionText("1.0.0"), "kliodos, версия 1.0.0\n");
    EXPECT_EQ(parseCommandLine({"--bogus"}).error, "неизвестный ключ --bogus");
}

}  // namespace
}  // namespace klio::textmode
