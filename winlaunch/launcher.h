#pragma once
// Starts Windows ("win", found on PATH) with the given program: what the launcher stub in front of
// the Windows edition does when that edition is started from the command line.

#include <string>

namespace klio::winlaunch {

inline constexpr const char* kWindowsProgram = "win";
inline constexpr int kCannotStart = -1;

// Runs `win <programPath>` without a shell: the path reaches win as one argument, however many
// blanks or shell characters it holds. Waits for win and returns its exit status; kCannotStart
// when win cannot be started; 128 + signal number when win was killed by a signal.
int launchWindows(const std::string& programPath, const char* windowsProgram = kWindowsProgram);

// The full path of the running program (argv0 when the system cannot tell).
std::string ownProgramPath(const char* argv0);

}  // namespace klio::winlaunch
