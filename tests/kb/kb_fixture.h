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

namespace klio::testing {

class RecordingNotices final : public Notices {
  public:
    void report(const Notice& notice) override { seen.push_back(notice); }
    std::vector<Notice> seen;
};

struct Refresh {
    ListLevel level;
    int slot;
    std::string name;
    bool added;
    bool operator==(const Refresh&) const = default;
};

class RecordingRefresh final : public ListRefresh {
  public:
    void refreshLevel(ListLevel level, int slot, const std::string& name, bool added) override {
        seen.push_back({level, slot, name, added});
    }
    std::vector<Refresh> seen;
};

class TempDirTest : public ::testing::Test {
  protected:
    void SetUp() override {
        old_ = std::filesystem::current_path();
        char pattern[] = "/tmp/kbtest.XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
        std::filesystem::current_path(dir_);
    }
    void TearDown() override {
        std::filesystem::current_path(old_);
        std::filesystem::remove_all(dir_);
    }

    static std::string slurp(const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static void spit(const std::string& name, const std::string& bytes) {
        std::ofstream(name, std::ios::binary | std::ios::trunc) << bytes;
    }
    static bool exists(const std::string& name) { return std::filesystem::exists(name); }
    // A name whose writes always fail (the disk is full).
    static void makeFull(const std::string& name) {
        std::filesystem::remove(name);
        std::filesystem::create_symlink("/dev/full", name);
    }

    RecordingNotices notices;
    RecordingRefresh refresh;
    ProgramState state;

  private:
    std::filesystem::path old_;
    std::filesystem::path dir_;
};

inline std::string bytes(std::initializer_list<int> values) {
    std::string out;
    for (const int v : values) out.push_back(static_cast<char>(v));
    return out;
}

}  // namespace klio::testing
