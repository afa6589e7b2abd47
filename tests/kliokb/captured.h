#pragma once
// Runs one command in-process and keeps what it wrote and its exit status.

#include <sstream>
#include <string>

#include "kliokb/io.h"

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

}  // namespace klio::kliokb
