#pragma once
// Runs one command in-process and keeps what it wrote and its exit status.

#include <sstream>
#include <string>

#include "kb/directory.h"
#include "kb/env.h"
#include "kliokb/io.h"
#include "kliokb/knowledge_dir.h"

namespace klio::kliokb {

struct Captured {
    int status = -1;
    std::string out;
    std::string err;
};

// `command(io)` returns the exit status; `terminal` says standard error is a terminal.
template <typename Command>
Captured captured(Command&& command, bool terminal = false) {
    std::ostringstream out, err;
    Io io{out, err, terminal};
    Captured result;
    result.status = command(io);
    result.out = out.str();
    result.err = err.str();
    return result;
}

// The same for `command(io, kd)` on the knowledge base in the current directory.
template <typename Command>
Captured capturedHere(Command&& command, bool terminal = false) {
    const auto dir = kb::Directory::open(".");
    if (!dir) return {};
    const KnowledgeDir kd{kb::systemEnv(), *dir};
    return captured([&](Io& io) { return command(io, kd); }, terminal);
}

}  // namespace klio::kliokb
