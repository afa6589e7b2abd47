#pragma once
// What every fuzz target shares: a private working directory (the data layer opens its files by
// bare name in the current directory), whole-file writes, an input split into several files,
// and a check that stops the run with a message when an invariant breaks.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace klio::fuzz {

// Moves into a fresh temporary directory the first time it is called and removes it at exit.
void enterWorkDir();

// Replaces `name` in the working directory with `bytes`.
void writeFile(const std::string& name, std::string_view bytes);

// Splits an input into `count` parts: each part but the last is preceded by its length as a
// 32-bit little-endian number (cut to what is left); the last part is the rest.
std::vector<std::string_view> splitInput(const std::uint8_t* data, std::size_t size,
                                         std::size_t count);
// The inverse, for the seed corpus.
std::string joinParts(const std::vector<std::string_view>& parts);

[[noreturn]] inline void fail(const char* what, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: invariant broken: %s\n", file, line, what);
    std::abort();
}

}  // namespace klio::fuzz

#define FUZZ_CHECK(condition) \
    ((condition) ? void() : ::klio::fuzz::fail(#condition, __FILE__, __LINE__))

// Each target defines this; libFuzzer calls it, or the corpus replayer when built without it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
