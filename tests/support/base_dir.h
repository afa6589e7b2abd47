#pragma once
// The test's temporary directory as the data layer takes it: a kb::Directory opened once the
// fixture has entered the directory, so that tests name their files by bare name as before
// while the data layer reaches them through the handle.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>
#include <utility>

#include "kb/directory.h"
#include "kb/env.h"
#include "tests/support/tempdir.h"

namespace klio::testing {

// The current directory, opened now.
inline kb::Directory openHere() {
    auto dir = kb::Directory::open(".");
    if (!dir) {
        ADD_FAILURE() << "cannot open the current directory";
        std::abort();
    }
    return std::move(*dir);
}

// The current directory, for helpers that work wherever the test has entered: opened again
// whenever the current directory is another one than the handle holds (or that one is gone).
// Whatever was built over the handle follows it to the new directory.
inline const kb::Directory& here() {
    thread_local std::optional<kb::Directory> dir;
    struct stat now {};
    struct stat held {};
    if (::stat(".", &now) != 0) ADD_FAILURE() << "no current directory";
    if (!dir || ::fstat(dir->fd(), &held) != 0 || held.st_nlink == 0 || held.st_dev != now.st_dev ||
        held.st_ino != now.st_ino)
        dir = openHere();
    return *dir;
}

// Enters the directory on construction rather than in SetUp, so that a fixture's members can
// be built over it.
class BaseDirTest : public TempDirTest {
  protected:
    BaseDirTest() {
        TempDirTest::SetUp();
        here_.emplace(openHere());
    }
    void SetUp() override {}
    void TearDown() override {
        here_.reset();
        TempDirTest::TearDown();
    }
    // The temporary directory.
    const kb::Directory& here() const { return *here_; }

  private:
    std::optional<kb::Directory> here_;
};

}  // namespace klio::testing
