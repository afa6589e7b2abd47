// Reading a file whose name may hold anything: a huge sparse file, a FIFO, a directory.
#include "common/bounded_read.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/common/fifo_guard.h"
#include "tests/support/tempdir.h"

namespace klio {
namespace {

namespace fs = std::filesystem;

class BoundedReadTest : public klio::testing::TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        dir_ = dir();
    }
    fs::path dir_;
};

// Each case rewrites the same file. A file exactly at the limit (10 bytes, limit 10) is not cut,
// while 11 bytes give the first 10 with truncated set. 100000 bytes against a limit of 5 give
// five.
TEST_F(BoundedReadTest, ReadsUpToTheLimitAndSaysWhetherItCut) {
    struct Case {
        std::string contents;
        std::size_t limit;
        std::string expected;
        bool truncated;
    };
    const Case cases[] = {
        {"", 10, "", false},
        {"abc", 10, "abc", false},
        {"abcdefghij", 10, "abcdefghij", false},
        {"abcdefghijk", 10, "abcdefghij", true},
        {std::string(100000, 'x'), 5, "xxxxx", true},
    };
    for (const Case& c : cases) {
        // The temporary stream is destroyed at the end of this statement, so the bytes are flushed
        // and the file closed before readBoundedFile opens it. The trunc flag drops the previous
        // case's longer contents.
        std::ofstream(dir_ / "f", std::ios::binary | std::ios::trunc) << c.contents;
        const BoundedRead r = readBoundedFile((dir_ / "f").string(), c.limit);
        ASSERT_TRUE(r.ok()) << c.contents.size();
        EXPECT_EQ(r.bytes, c.expected);
        EXPECT_EQ(r.truncated, c.truncated) << c.contents.size();
    }
}

TEST_F(BoundedReadTest, AHugeSparseFileIsReadOnlyToTheLimit) {
    const fs::path file = dir_ / "sparse";
    std::ofstream(file).close();
    std::error_code ec;
    // std::uintmax_t{64} << 30 is 68,719,476,736 bytes. Where the file system refuses that size,
    // the test is skipped instead of failing.
    fs::resize_file(file, std::uintmax_t{64} << 30, ec);  // 64 GiB, no blocks
    if (ec) GTEST_SKIP() << "no sparse files here: " << ec.message();
    const BoundedRead r = readBoundedFile(file.string(), 4096);
    ASSERT_TRUE(r.ok());
    // A sparse file reads as zero bytes, so exactly 4096 '\0' bytes come back and the read stops
    // there.
    EXPECT_EQ(r.bytes, std::string(4096, '\0'));
    EXPECT_TRUE(r.truncated);
}

// The FIFO has no writer, so a read that opened it would block until the FifoGuard watchdog opens
// the writing end. hadToUnblock staying false shows the refusal came before any wait.
TEST_F(BoundedReadTest, WhatIsNotARegularFileIsRefusedWithoutWaiting) {
    {
        FifoGuard fifo(dir_ / "fifo");
        ASSERT_TRUE(fifo.created());
        const BoundedRead r = readBoundedFile((dir_ / "fifo").string(), 100);
        EXPECT_EQ(r.status, BoundedRead::Status::NotRegular);
        EXPECT_EQ(r.problem(), "not a regular file");
        EXPECT_FALSE(fifo.hadToUnblock());
    }
    fs::create_directory(dir_ / "folder");
    EXPECT_EQ(readBoundedFile((dir_ / "folder").string(), 100).status,
              BoundedRead::Status::NotRegular);
    // A device such as /dev/zero is refused just like a directory. A missing file gets its own
    // Missing status, and its problem() is an empty string.
    EXPECT_EQ(readBoundedFile("/dev/zero", 100).status, BoundedRead::Status::NotRegular);
    EXPECT_EQ(readBoundedFile((dir_ / "missing").string(), 100).status,
              BoundedRead::Status::Missing);
    EXPECT_EQ(readBoundedFile((dir_ / "missing").string(), 100).problem(), "");
}

}  // namespace
}  // namespace klio
