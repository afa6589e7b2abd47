/*
 * Tests how kliokb reads its command line and how the program reacts to help requests and bad
 * arguments. The table of Case rows goes through parseInvocation in the parameterised Parses test,
 * which checks the chosen action and, for rows that are not errors, every parsed field. The
 * remaining tests start the real program with runKliokb in a scoped temporary directory and check
 * its exit status, standard output and standard error.
 */
#include "kliokb/command_line.h"

#include <gtest/gtest.h>

#include "kliokb/exit_status.h"
#include "tests/kliokb/program_run.h"

namespace klio::kliokb {
namespace {

using Action = Invocation::Action;
using testing::ProgramRun;
using testing::runKliokb;
using testing::ScopedTempDir;

// One expectation for the parser: the arguments after the program name and the Invocation they
// must give. The fields after command default to empty or false, so a row can stop early; for
// example Case{{"import", "kb.md"}, Run, Import, "", "", "kb.md"} sets only file.
struct Case {
    std::vector<std::string> args;
    Action action;
    Command command;
    std::string directory = {};
    std::string output = {};
    std::string file = {};
    std::string group = {};
    bool csv = false;
};

class CommandLineCase : public ::testing::TestWithParam<Case> {};

TEST_P(CommandLineCase, Parses) {
    const Case& c = GetParam();
    const Invocation got = parseInvocation(c.args);
    // The parser's error text is attached to the failure, so a row that fails unexpectedly shows
    // the reason.
    EXPECT_EQ(got.action, c.action) << got.error;
    // An error row checks only that the action is Error and that the message is not empty; its
    // Command column is never compared.
    if (c.action == Action::Error) {
        EXPECT_FALSE(got.error.empty());
        return;
    }
    EXPECT_EQ(got.command, c.command);
    EXPECT_EQ(got.directory, c.directory);
    EXPECT_EQ(got.output, c.output);
    EXPECT_EQ(got.file, c.file);
    EXPECT_EQ(got.group, c.group);
    EXPECT_EQ(got.csv, c.csv);
}

// Rows cover a short option with a separate or attached value, a long option with "=", options on
// either side of the directory, "-" as the import file, and "--" ending option parsing; the error
// rows include a value given to the flag --csv and an empty directory argument.
INSTANTIATE_TEST_SUITE_P(
    All, CommandLineCase,
    ::testing::Values(
        Case{{"check"}, Action::Run, Command::Check},
        Case{{"check", "kb"}, Action::Run, Command::Check, "kb"},
        Case{{"compact", "kb"}, Action::Run, Command::Compact, "kb"},
        Case{{"export", "kb", "-o", "out.md"}, Action::Run, Command::Export, "kb", "out.md"},
        Case{{"export", "-oout.md"}, Action::Run, Command::Export, "", "out.md"},
        Case{{"export", "--output=out.md", "kb"}, Action::Run, Command::Export, "kb", "out.md"},
        Case{{"import", "kb.md"}, Action::Run, Command::Import, "", "", "kb.md"},
        Case{{"import", "-", "kb"}, Action::Run, Command::Import, "kb", "", "-"},
        Case{{"marks", "--group", "9А", "--csv", "kb"},
             Action::Run,
             Command::Marks,
             "kb",
             "",
             "",
             "9А",
             true},
        Case{{"marks", "--group=9А"}, Action::Run, Command::Marks, "", "", "", "9А"},
        // a directory whose name starts with a dash, after --
        Case{{"check", "--", "-kb"}, Action::Run, Command::Check, "-kb"},
        Case{{"--help"}, Action::Help, Command::None},
        Case{{"help", "marks"}, Action::Help, Command::Marks},
        Case{{"import", "--help"}, Action::Help, Command::Import},
        Case{{"--version"}, Action::Version, Command::None}, Case{{}, Action::Error, Command::None},
        Case{{"frob"}, Action::Error, Command::None},
        Case{{"import"}, Action::Error, Command::Import},
        Case{{"check", "a", "b"}, Action::Error, Command::Check},
        Case{{"check", "-o", "x"}, Action::Error, Command::Check},
        Case{{"export", "-o"}, Action::Error, Command::Export},
        Case{{"marks", "--csv=yes"}, Action::Error, Command::Marks},
        Case{{"check", ""}, Action::Error, Command::Check}));

TEST(KliokbProgram, EveryCommandHasItsOwnHelp) {
    ScopedTempDir dir;
    // Each literal is copied into a std::string so that "kliokb " + command builds a string.
    for (const std::string command : {"check", "compact", "export", "import", "marks"}) {
        const ProgramRun run = runKliokb({command, "--help"}, dir.path());
        EXPECT_EQ(run.status, kSuccess) << command;
        EXPECT_NE(run.out.find("kliokb " + command), std::string::npos) << run.out;
    }
    // A single emptiness check after the loop covers all five help runs.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << "--help wrote a file";
}

TEST(KliokbProgram, WrongCommandLineSaysSoInRussianWithStatusTwo) {
    ScopedTempDir dir;
    const ProgramRun run = runKliokb({"frob"}, dir.path());
    EXPECT_EQ(run.status, kUnusable);
    EXPECT_EQ(run.out, "");
    // Standard error must hold exactly two lines: the message naming the unknown command, then the
    // pointer to --help.
    EXPECT_EQ(run.err, "kliokb: нет такой команды: frob\nСправка: kliokb --help\n");
}

// A directory argument that does not exist gets the same status as a malformed command line, and
// the message repeats the name that was given.
TEST(KliokbProgram, MissingDirectoryIsStatusTwo) {
    ScopedTempDir dir;
    const ProgramRun run = runKliokb({"marks", "nowhere"}, dir.path());
    EXPECT_EQ(run.status, kUnusable);
    EXPECT_EQ(run.err, "kliokb: nowhere: нет такого каталога\n");
}

}  // namespace
}  // namespace klio::kliokb
