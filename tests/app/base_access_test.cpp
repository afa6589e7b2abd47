// Why a knowledge base cannot be used, as a user sees it: the catalogue that will not open (no
// permission, a directory, a link to nothing) or cannot be made, each named with its cause, and a
// compaction only when the catalogue itself is sound.

#include "app/base_access.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "tests/support/base_dir.h"
#include "tests/support/tempdir.h"
#include "tests/support/unprivileged.h"

namespace klio::app::test {
namespace {

namespace fs = std::filesystem;

struct AccessCase {
    const char* name;
    std::function<void()> make;
    const char* fault;  // nullptr: usable
};

class BaseAccess : public klio::testing::TempDirTest,
                   public ::testing::WithParamInterface<AccessCase> {};

// Run as a user who owns nothing here (nobody, under root), as a student in a teacher's base.
TEST_P(BaseAccess, NamesTheFileAndTheCause) {
    const AccessCase& c = GetParam();
    c.make();
    ::chmod(".", 0555);
    const std::string want = c.fault ? c.fault : "";
    EXPECT_TRUE(klio::testing::asUnprivileged([&] {
        const kb::Directory here = klio::testing::openHere();
        const auto fault = unusableBase(here);
        const std::string got = fault.value_or("");
        if (got != want) std::fprintf(stderr, "got \"%s\"\n", got.c_str());
        const std::string refusal = startRefusal(here);
        return got == want &&
               (fault ? refusal == *fault
                      : refusal.find("другая программа заблокировала файл predmets.txt") !=
                            std::string::npos);
    }));
    ::chmod(".", 0755);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BaseAccess,
    ::testing::Values(
        AccessCase{"Readable", [] { klio::testing::writeBytes("predmets.txt", "x"); }, nullptr},
        AccessCase{"Unreadable",
                   [] {
                       klio::testing::writeBytes("predmets.txt", "x");
                       ::chmod("predmets.txt", 0);
                   },
                   "Файл predmets.txt не открывается: нет прав доступа"},
        AccessCase{"ADirectory", [] { fs::create_directory("predmets.txt"); },
                   "Файл predmets.txt не открывается: это каталог, а не файл"},
        AccessCase{"ALinkToNothing", [] { fs::create_symlink("gone", "predmets.txt"); },
                   "Файл predmets.txt — ссылка на файл, которого нет"},
        AccessCase{"MissingInADirectoryOfSomeoneElse", [] {},
                   "В этом каталоге нет права записи: файлы базы знаний predmets.txt и "
                   "jurnal.txt создать нельзя"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BaseAccessAlone, AMissingCatalogueInAWritableDirectoryIsMade) {
    klio::testing::ScopedTempDir dir(klio::testing::ScopedTempDir::Enter);
    EXPECT_EQ(unusableBase(klio::testing::openHere()), std::nullopt);
}

}  // namespace
}  // namespace klio::app::test
