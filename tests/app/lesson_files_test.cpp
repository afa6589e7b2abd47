// The study files: made anew in a directory of the user's own with the next free number, the
// lesson's name first, CR LF after every line; removed with their directory at the end.

#include "app/lesson_files.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>

#include "tests/support/tempdir.h"
#include "tests/support/unprivileged.h"

namespace klio::app::test {
namespace {

namespace fs = std::filesystem;
using klio::testing::readBytes;
using klio::testing::writeBytes;

// The knowledge base is the current directory; "run" stands for the user's XDG_RUNTIME_DIR.
class LessonFilesTest : public klio::testing::TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        runDir = (fs::current_path() / "run").string();
        fs::create_directory(runDir);
        const char* old = std::getenv("XDG_RUNTIME_DIR");
        if (old) oldRunDir = old;
        ::setenv("XDG_RUNTIME_DIR", runDir.c_str(), 1);
    }
    void TearDown() override {
        if (oldRunDir)
            ::setenv("XDG_RUNTIME_DIR", oldRunDir->c_str(), 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
        TempDirTest::TearDown();
    }
    // The unprivileged user may enter the knowledge base and own "run"; the base stays read-only.
    void shareWithNobody() {
        fs::permissions(".", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec);
        if (::geteuid() == 0) {
            ASSERT_EQ(::chown(runDir.c_str(), klio::testing::kNobody, klio::testing::kNobody), 0);
        }
    }
    std::string runDir;
    std::optional<std::string> oldRunDir;
};

TEST_F(LessonFilesTest, EachLessonGetsANewFileInAPrivateDirectoryAndNoneIsOverwritten) {
    writeBytes("TMP1.$$$", "planted in the knowledge base");
    TStringArray lines;
    lines.add("\xcf\xf0\xe8");  // "При" in code page 1251
    lines.add("");
    LessonFiles files(kb::systemEnv());
    const auto first = files.write("\xcb\xe8\xed\xe7\xfb", lines);
    ASSERT_TRUE(first.has_value());
    const std::string dir = files.directory();
    EXPECT_EQ(fs::path(dir).parent_path(), fs::path(runDir));
    EXPECT_EQ(fs::status(dir).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(*first, dir + "/TMP1.$$$");
    writeBytes(dir + "/TMP2.$$$", "someone else's");
    EXPECT_EQ(files.write("B", TStringArray()), dir + "/TMP3.$$$");
    EXPECT_EQ(readBytes(dir + "/TMP1.$$$"), "\xcb\xe8\xed\xe7\xfb\r\n\xcf\xf0\xe8\r\n\r\n");
    EXPECT_EQ(readBytes(dir + "/TMP2.$$$"), "someone else's");
    EXPECT_EQ(readBytes(dir + "/TMP3.$$$"), "B\r\n");

    // Only the run's own files go; a directory that still holds something stays.
    files.removeAll();
    EXPECT_FALSE(fs::exists(dir + "/TMP1.$$$"));
    EXPECT_FALSE(fs::exists(dir + "/TMP3.$$$"));
    EXPECT_TRUE(fs::exists(dir + "/TMP2.$$$"));
    fs::remove_all(dir);
    {
        LessonFiles scoped(kb::systemEnv());
        ASSERT_TRUE(scoped.write("C", TStringArray()));
        EXPECT_TRUE(fs::exists(scoped.directory()));
    }
    EXPECT_TRUE(fs::is_empty(runDir)) << "the destructor removes the run's files";
    EXPECT_EQ(readBytes("TMP1.$$$"), "planted in the knowledge base");
}

TEST_F(LessonFilesTest, AReadOnlyKnowledgeBaseIsStudiedAndAnUnwritableRunDirectoryGivesNoFile) {
    shareWithNobody();
    fs::create_directory("closed");
    fs::permissions("closed", fs::perms::owner_read | fs::perms::owner_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
    const std::string closed = (fs::current_path() / "closed").string();
    EXPECT_TRUE(klio::testing::asUnprivileged([&] {
        LessonFiles files(kb::systemEnv());
        const auto written = files.write("A", TStringArray());
        if (!written || readBytes(*written) != "A\r\n") return false;
        files.removeAll();
        ::setenv("XDG_RUNTIME_DIR", closed.c_str(), 1);
        return !files.write("A", TStringArray()).has_value();
    }));
    EXPECT_TRUE(fs::is_empty(runDir));
    EXPECT_TRUE(fs::is_empty("closed"));
}

}  // namespace
}  // namespace klio::app::test
