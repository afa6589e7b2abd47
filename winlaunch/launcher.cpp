/*
 * Spawns the Windows program with this program's path as its one argument and turns the way it
 * ended into a return value; also finds the running program's own path through /proc, falling back
 * to argv0.
 */
#include "winlaunch/launcher.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

extern char** environ;

namespace klio::winlaunch {

int launchWindows(const std::string& programPath, const char* windowsProgram) {
    std::string program(windowsProgram);
    std::string argument(programPath);
    // posix_spawnp takes non-const char*, so the two strings stay alive as owned copies until the
    // spawn.
    char* argv[] = {program.data(), argument.data(), nullptr};

    pid_t child = 0;
    if (posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv, environ) != 0) {
        return kCannotStart;
    }
    int status = 0;
    // A wait interrupted by a signal is retried; any other failure gives kCannotStart.
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return kCannotStart;
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    // For example, a win killed by signal 9 gives 137.
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return kCannotStart;
}

std::string ownProgramPath(const char* argv0) {
    std::error_code error;
    const auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error && !path.empty()) return path.string();
    // A null argv0 gives the empty string.
    return argv0 ? argv0 : "";
}

}  // namespace klio::winlaunch
