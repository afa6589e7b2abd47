#pragma once
// Shared test scaffolding: each test runs in a fresh temporary directory, and what the data
// layer reports or refreshes is recorded.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/notices.h"
#include "common/state.h"
#include "tests/support/base_dir.h"
#include "tests/support/recorders.h"
#include "tests/support/tempdir.h"

namespace klio::testing {

class KbTest : public BaseDirTest {
  protected:
    static std::string slurp(const std::string& name) { return readBytes(name); }
    static void spit(const std::string& name, const std::string& bytes) { writeBytes(name, bytes); }
    static bool exists(const std::string& name) { return std::filesystem::exists(name); }
    // A name whose writes always fail (the disk is full).
    static void makeFull(const std::string& name) {
        std::filesystem::remove(name);
        std::filesystem::create_symlink("/dev/full", name);
    }

    RecordingNotices notices;
    RecordingRefresh refresh;
    ProgramState state;
};

inline std::string bytes(std::initializer_list<int> values) {
    std::string out;
    for (const int v : values) out.push_back(static_cast<char>(v));
    return out;
}

}  // namespace klio::testing
