// klio's command line.
#include "desktop/command_line.h"

#include <gtest/gtest.h>

namespace klio::desktop {
namespace {

// Each argument list maps to an action. "--" ends the options, so "-kb" becomes the directory.
// "-h" after a directory still gives Help. Two directories, an unknown option, an empty argument
// and "--set-password" are errors.
TEST(CommandLineTest, ParsesTheDirectoryAndTheOptions) {
    using A = app::ProgramArguments::Action;
    struct Case {
        std::vector<std::string> args;
        A action;
        std::string directory;
    };
    const Case cases[] = {
        {{}, A::Run, ""},
        {{"kb"}, A::Run, "kb"},
        {{"--", "-kb"}, A::Run, "-kb"},
        {{"--help"}, A::Help, ""},
        {{"kb", "-h"}, A::Help, ""},
        {{"--version"}, A::Version, ""},
        {{"a", "b"}, A::Error, ""},
        {{"--bogus"}, A::Error, ""},
        {{""}, A::Error, ""},
        {{"--set-password"}, A::Error, ""},
    };
    for (const Case& c : cases) {
        const app::ProgramArguments cmd = parseCommandLine(c.args);
        EXPECT_EQ(cmd.action, c.action) << ::testing::PrintToString(c.args);
        // The directory is compared only for Run. Errors must also carry a message.
        if (c.action == A::Run) {
            EXPECT_EQ(cmd.directory, c.directory);
        }
        if (c.action == A::Error) {
            EXPECT_FALSE(cmd.error.empty());
        }
    }
    // Refusing "--set-password" points the user to the same command of kliodos.
    EXPECT_NE(parseCommandLine({"--set-password"}).error.find("kliodos --set-password"),
              std::string::npos);
}

TEST(CommandLineTest, HelpIsRussianAndNamesThePasswordCommandOfBothEditions) {
    const std::string usage = usageText();
    EXPECT_NE(usage.find("Использование: klio [КАТАЛОГ]"), std::string::npos);
    EXPECT_NE(usage.find("kliodos --set-password"), std::string::npos);
    EXPECT_NE(usage.find("обоих изданий"), std::string::npos);
}

}  // namespace
}  // namespace klio::desktop
