/*
 * Checks how parseCommandLine turns an argument list into an action, a directory, the options
 * given and an error text, and that usageText, versionText and the error messages come out in
 * Russian. The table covers the accepted forms and the refused ones; a refused one still keeps
 * whatever it had already parsed, such as the directory or an option.
 */
#include "textmode/shell/command_line.h"

#include <gtest/gtest.h>

namespace klio::textmode {
namespace {

using A = app::ProgramArguments::Action;

TEST(CommandLineTest, ActionsAndTheirArguments) {
    // One row per argument list: the action expected, the directory kept, and whether each of the
    // two options counts as given.
    struct Case {
        std::vector<std::string> args;
        A action;
        std::string directory;
        bool setPassword;
        bool system;
    };
    const Case cases[] = {
        {{}, A::Run, "", false, false},
        {{"base"}, A::Run, "base", false, false},
        {{"--", "--odd-name"}, A::Run, "--odd-name", false, false},
        {{"--help"}, A::Help, "", false, false},
        {{"base", "-h"}, A::Help, "base", false, false},
        {{"--version"}, A::Version, "", false, false},
        {{"--set-password"}, A::Run, "", true, false},
        {{"--system", "--set-password"}, A::Run, "", true, true},
        {{"--bogus"}, A::Error, "", false, false},
        {{"one", "two"}, A::Error, "one", false, false},
        {{"--system"}, A::Error, "", false, true},
        {{"--set-password", "base"}, A::Error, "base", true, false},
        {{""}, A::Error, "", false, false},
    };
    for (const Case& c : cases) {
        // Traced by the first argument only, or "(none)" for the empty list.
        SCOPED_TRACE(c.args.empty() ? "(none)" : c.args[0]);
        const app::ProgramArguments cmd = parseCommandLine(c.args);
        EXPECT_EQ(cmd.action, c.action);
        EXPECT_EQ(cmd.directory, c.directory);
        EXPECT_EQ(cmd.given("--set-password"), c.setPassword);
        EXPECT_EQ(cmd.given("--system"), c.system);
        // An error text is set exactly when the action is Error, in every row of the table.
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
