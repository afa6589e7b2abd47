#pragma once
// Runs the real kliokb program in a directory and captures what it wrote and its exit status.

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/tempdir.h"

namespace klio::testing {

struct ProgramRun {
    int status = -1;
    std::string out;
    std::string err;
};

inline std::string shellQuoted(const std::string& arg) {
    std::string quoted = "'";
    for (const char c : arg) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

// kliokb with `args`, started in `workDir`, standard input from `input` (a file; empty: none).
inline ProgramRun runKliokb(const std::vector<std::string>& args,
                            const std::filesystem::path& workDir, const std::string& input = {}) {
    ScopedTempDir capture;
    const auto outFile = capture.path() / "out";
    const auto errFile = capture.path() / "err";
    std::string command =
        "cd " + shellQuoted(workDir.string()) + " && " + shellQuoted(KLIOKB_PROGRAM);
    for (const auto& arg : args) command += " " + shellQuoted(arg);
    command += " <" + (input.empty() ? std::string("/dev/null") : shellQuoted(input));
    command += " >" + shellQuoted(outFile.string()) + " 2>" + shellQuoted(errFile.string());
    const int raw = std::system(command.c_str());
    ProgramRun run;
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = readBytes(outFile.string());
    run.err = readBytes(errFile.string());
    return run;
}

}  // namespace klio::testing
