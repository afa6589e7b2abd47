/*
 * Tests launchWindows and the built launcher program by putting a shell script named `win` first
 * on PATH; the script writes each argument it receives, followed by a NUL, into the file named by
 * WIN_RECORD and exits with the status in WIN_EXIT. SetUp creates the script and sets the three
 * variables; TearDown restores PATH and removes the other two. Tests compare the recorded
 * arguments with the path they passed, and the status that comes back with the one the script was
 * told to give.
 */
#include "winlaunch/launcher.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/tempdir.h"

// Passed to posix_spawn so the child sees the PATH and WIN_ variables this fixture set.
extern char** environ;

namespace klio::winlaunch {
namespace {

namespace fs = std::filesystem;

// A fresh directory with a stand-in `win` on PATH that records its arguments (NUL-separated)
// and exits with the status named in WIN_EXIT.
class LauncherTest : public ::testing::Test {
  protected:
    void SetUp() override {
        temp_.emplace();
        root_ = temp_->path();
        fs::create_directories(root_ / "bin");
        const fs::path win = root_ / "bin" / "win";
        // printf with '%s\0' writes every argument NUL-terminated, so arguments holding spaces or
        // newlines stay apart; WIN_EXIT falls back to 0 when unset.
        std::ofstream(win) << "#!/bin/sh\n"
                              "printf '%s\\0' \"$@\" > \"$WIN_RECORD\"\n"
                              "exit \"${WIN_EXIT:-0}\"\n";
        // owner_all makes the script executable, which PATH lookup needs.
        fs::permissions(win, fs::perms::owner_all);
        const char* path = std::getenv("PATH");
        // An unset PATH is kept as an empty string, so TearDown sets PATH to empty rather than
        // unsetting it.
        oldPath_ = path ? path : "";
        ::setenv("PATH", ((root_ / "bin").string() + ":" + oldPath_).c_str(), 1);
        ::setenv("WIN_RECORD", record().c_str(), 1);
        ::setenv("WIN_EXIT", "0", 1);
    }
    void TearDown() override {
        ::setenv("PATH", oldPath_.c_str(), 1);
        ::unsetenv("WIN_RECORD");
        ::unsetenv("WIN_EXIT");
        temp_.reset();
    }

    std::string record() const { return (root_ / "win-arguments").string(); }

    std::vector<std::string> recordedArguments() const {
        std::ifstream in(record(), std::ios::binary);
        std::vector<std::string> arguments;
        std::string argument;
        while (std::getline(in, argument, '\0')) arguments.push_back(argument);
        return arguments;
    }

    std::optional<klio::testing::ScopedTempDir> temp_;
    fs::path root_;
    std::string oldPath_;
};

TEST_F(LauncherTest, TheWholePathArrivesAsOneArgumentWithNoShellInBetween) {
    const std::string marker = (root_ / "shell-ran").string();
    // Each path holds characters a shell would act on; the second would create `marker` if it
    // passed through one.
    const std::vector<std::string> paths = {
        "C:\\KLIO\\KLIO.EXE",
        root_.string() + "/my progs; touch " + marker + " $(touch " + marker + ")/k l.exe",
        "/" + std::string(300, 'p') + "/klio",  // far beyond the old 75-character limit
        "'quoted' \"twice\" `ls` & | > < *",
    };
    for (const auto& path : paths) {
        SCOPED_TRACE(path);
        // Removing the old record means a launch that never ran the script leaves nothing to
        // match.
        fs::remove(record());
        EXPECT_EQ(launchWindows(path), 0);
        EXPECT_EQ(recordedArguments(), std::vector<std::string>{path});
    }
    EXPECT_FALSE(fs::exists(marker));
}

TEST_F(LauncherTest, WindowsExitStatusComesBack) {
    const struct {
        const char* given;
        int status;
    } cases[] = {{"0", 0}, {"3", 3}, {"200", 200}};
    for (const auto& c : cases) {
        ::setenv("WIN_EXIT", c.given, 1);
        EXPECT_EQ(launchWindows("/klio/klio"), c.status) << c.given;
    }
}

TEST_F(LauncherTest, MissingWindowsIsReportedAsCannotStart) {
    // A program not found on PATH gives kCannotStart rather than an exit status.
    EXPECT_EQ(launchWindows("/klio/klio", "win-that-is-not-installed"), kCannotStart);
}

TEST_F(LauncherTest, TheProgramPassesItsOwnFullPath) {
    // The stub copied into a directory whose name a shell would misread.
    const fs::path dir = root_ / "K L;$(echo x)";
    fs::create_directories(dir);
    const fs::path stub = dir / "klio stub";
    // Run with no arguments, the built launcher passes its own full path to `win`, and its exit
    // status is win's.
    fs::copy_file(WINLAUNCH_BINARY, stub);
    fs::permissions(stub, fs::perms::owner_all);
    ::setenv("WIN_EXIT", "5", 1);

    std::string program = stub.string();
    char* argv[] = {program.data(), nullptr};
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, environ), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 5);
    EXPECT_EQ(recordedArguments(), std::vector<std::string>{stub.string()});
}

TEST_F(LauncherTest, TheProgramEndsWithFailureWhenWindowsIsMissing) {
    ::setenv("PATH", (root_ / "empty").string().c_str(), 1);
    std::string program = WINLAUNCH_BINARY;
    char* argv[] = {program.data(), nullptr};
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, environ), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 255);  // -1 as an exit code
}

}  // namespace
}  // namespace klio::winlaunch
