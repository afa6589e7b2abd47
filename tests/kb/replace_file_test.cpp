// The atomic replacement of a whole file, given whole or made piece by piece: a failure or a kill
// at any file call leaves the old file or the new one, never a mix, and no temporary after a
// failure the process lived through.

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "kb/env.h"
#include "tests/kb/faulty_env.h"
#include "tests/kb/kb_fixture.h"

namespace klio::testing {
namespace {

const std::string kOld = "old content\n";

// Three pieces of different sizes; the second is empty.
std::vector<std::string> pieces() {
    return {std::string(70000, 'a'), std::string(), std::string(12345, 'b') + "end\n"};
}

std::string joined() {
    std::string all;
    for (const std::string& p : pieces()) all += p;
    return all;
}

bool replaceInPieces(kb::Env& env) {
    return kb::replaceFileStreamed(env, here(), "out.txt", [](const kb::PieceSink& sink) {
        for (const std::string& p : pieces())
            if (!sink(p)) return false;
        return true;
    });
}

bool replaceWhole(kb::Env& env) {
    return kb::replaceFile(env, here(), "out.txt", joined());
}

std::vector<std::string> namesHere() {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator("."))
        names.push_back(e.path().filename());
    return names;
}

class ReplaceFileTest : public KbTest {};

TEST_F(ReplaceFileTest, AFailureOrAKillAtAnyCallLeavesTheOldFileOrTheNewOne) {
    struct Form {
        const char* name;
        bool (*replace)(kb::Env&);
    };
    for (const Form form : {Form{"streamed", replaceInPieces}, Form{"whole", replaceWhole}}) {
        for (const auto mode : {FaultyEnv::Mode::FailOnce, FaultyEnv::Mode::Kill}) {
            for (int failAt = 1;; ++failAt) {
                spit("out.txt", kOld);
                FaultyEnv env(failAt, mode, ENOSPC);
                errno = 0;
                const bool replaced = form.replace(env);
                const int error = errno;
                const std::string after = slurp("out.txt");
                const std::string where = std::string(form.name) + " call " +
                                          std::to_string(failAt) +
                                          (mode == FaultyEnv::Mode::Kill ? " kill" : " fail");
                EXPECT_TRUE(after == kOld || after == joined()) << where;
                if (replaced) {
                    EXPECT_EQ(after, joined()) << where;
                }
                if (!env.triggered()) {
                    EXPECT_TRUE(replaced) << where;
                    break;
                }
                if (!replaced) {
                    EXPECT_EQ(error, ENOSPC) << where;
                }
                // A kill stops the removal of the temporary too, as a crash would.
                if (mode == FaultyEnv::Mode::FailOnce) {
                    EXPECT_EQ(namesHere(), std::vector<std::string>{"out.txt"}) << where;
                }
                for (const std::string& name : namesHere())
                    if (name != "out.txt") std::filesystem::remove(name);
            }
        }
    }
}

TEST_F(ReplaceFileTest, AFullDiskKeepsTheOldFileAndSaysSo) {
    spit("out.txt", kOld);
    // The directory takes the temporary, the disk then takes no byte.
    struct FullDisk final : kb::Env {
        bool writeAt(int, std::uint64_t, const void*, std::size_t) override {
            errno = ENOSPC;
            return false;
        }
    } env;
    int piecesAfterFailure = 0;
    bool sawFailure = false;
    errno = 0;
    EXPECT_FALSE(kb::replaceFileStreamed(env, here(), "out.txt", [&](const kb::PieceSink& sink) {
        for (const std::string& p : pieces()) {
            if (sawFailure) ++piecesAfterFailure;
            if (!sink(p)) sawFailure = true;
        }
        errno = 0;  // whatever the producer did after the failure, the write's cause is kept
        return true;
    }));
    EXPECT_EQ(errno, ENOSPC);
    EXPECT_TRUE(sawFailure);
    EXPECT_EQ(piecesAfterFailure, 2);  // handed over, dropped
    EXPECT_EQ(slurp("out.txt"), kOld);
    EXPECT_EQ(namesHere(), std::vector<std::string>{"out.txt"});
}

TEST_F(ReplaceFileTest, AProducerThatGivesUpKeepsTheOldFile) {
    spit("out.txt", kOld);
    errno = 0;
    EXPECT_FALSE(
        kb::replaceFileStreamed(kb::systemEnv(), here(), "out.txt", [](const kb::PieceSink& sink) {
            sink("half of it");
            errno = EIO;
            return false;
        }));
    EXPECT_EQ(errno, EIO);
    EXPECT_EQ(slurp("out.txt"), kOld);
    EXPECT_EQ(namesHere(), std::vector<std::string>{"out.txt"});
}

TEST_F(ReplaceFileTest, TheStreamedFormKeepsTheModeOfTheFileItReplaces) {
    spit("out.txt", kOld);
    ASSERT_EQ(::chmod("out.txt", 0600), 0);
    ASSERT_TRUE(replaceInPieces(kb::systemEnv()));
    EXPECT_EQ(slurp("out.txt"), joined());
    EXPECT_EQ(std::filesystem::status("out.txt").permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

}  // namespace
}  // namespace klio::testing
