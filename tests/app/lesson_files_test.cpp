// The study files: made anew in the current directory with the next free number, the lesson's
// name first, CR LF after every line.

#include "app/lesson_files.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/tempdir.h"

namespace klio::app::test {
namespace {

class LessonFilesTest : public klio::testing::TempDirTest {};

TEST_F(LessonFilesTest, EachLessonGetsANewFileAndNoneIsOverwritten) {
    klio::testing::writeBytes("TMP2.$$$", "someone else's");
    TStringArray lines;
    lines.add("\xcf\xf0\xe8");  // "При" in code page 1251
    lines.add("");
    LessonFiles files;
    EXPECT_EQ(files.write("\xcb\xe8\xed\xe7\xfb", lines), "TMP1.$$$");
    EXPECT_EQ(files.write("B", TStringArray()), "TMP3.$$$");
    EXPECT_EQ(klio::testing::readBytes("TMP1.$$$"), "\xcb\xe8\xed\xe7\xfb\r\n\xcf\xf0\xe8\r\n\r\n");
    EXPECT_EQ(klio::testing::readBytes("TMP2.$$$"), "someone else's");
    EXPECT_EQ(klio::testing::readBytes("TMP3.$$$"), "B\r\n");
}

TEST_F(LessonFilesTest, AnUnwritableDirectoryGivesNoFile) {
    std::filesystem::permissions(
        ".", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    LessonFiles files;
    const auto written = files.write("A", TStringArray());
    std::filesystem::permissions(".", std::filesystem::perms::owner_all);
    if (::geteuid() == 0) GTEST_SKIP() << "root writes anywhere";
    EXPECT_FALSE(written.has_value());
}

}  // namespace
}  // namespace klio::app::test
