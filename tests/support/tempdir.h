#pragma once
// A fresh temporary directory for a test, removed afterwards, and the fixture that makes it the
// current directory (the data files are opened by bare name); small helpers over file bytes.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

namespace klio::testing {

inline std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Made empty on construction, removed with everything in it on destruction. With `enter` it is
// the current directory meanwhile, and the previous one comes back afterwards.
class ScopedTempDir {
  public:
    enum Mode { Stay, Enter };

    explicit ScopedTempDir(Mode mode = Stay) : enter_(mode == Enter) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "klio-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "no temporary directory";
        path_ = pattern;
        if (enter_) {
            previous_ = std::filesystem::current_path();
            std::filesystem::current_path(path_);
        }
    }
    ~ScopedTempDir() {
        std::error_code ignored;
        if (enter_) std::filesystem::current_path(previous_, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    ScopedTempDir(const ScopedTempDir&) = delete;
    ScopedTempDir& operator=(const ScopedTempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

  private:
    bool enter_;
    std::filesystem::path path_;
    std::filesystem::path previous_;
};

class TempDirTest : public ::testing::Test {
  protected:
    void SetUp() override { dir_.emplace(ScopedTempDir::Enter); }
    void TearDown() override { dir_.reset(); }
    const std::filesystem::path& dir() const { return dir_->path(); }

  private:
    std::optional<ScopedTempDir> dir_;
};

}  // namespace klio::testing
