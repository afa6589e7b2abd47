#include "common/password.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>

#include "tests/support/tempdir.h"

namespace klio {
namespace {

namespace fs = std::filesystem;

class PasswordTest : public ::testing::Test {
protected:
    void SetUp() override {
        temp_.emplace();
        dir_ = temp_->path();
        setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
    }
    void TearDown() override { temp_.reset(); }

    static std::string contents(const fs::path& file) {
        std::ifstream in(file);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::optional<klio::testing::ScopedTempDir> temp_;
    fs::path dir_;
};

TEST_F(PasswordTest, DefaultIsInForceWithoutASetting) {
    if (fs::exists(PasswordSetting::systemFile())) GTEST_SKIP() << "a system setting exists";
    const auto setting = PasswordSetting::load();
    EXPECT_TRUE(setting.matches("529471"));
    EXPECT_FALSE(setting.matches("529472"));
    EXPECT_FALSE(setting.matches("52947"));
}

TEST_F(PasswordTest, AcceptsExactlySixCharacters) {
    struct Case {
        const char* text;
        bool ok;
    };
    for (const Case& c : {Case{"123456", true}, Case{"абвгде", true}, Case{"12345", false},
                          Case{"1234567", false}, Case{"12345\t", false}, Case{"", false}})
        EXPECT_EQ(PasswordSetting::isAcceptable(c.text), c.ok) << c.text;
}

TEST_F(PasswordTest, SetPasswordRoundTripKeepsOnlyAHashWithMode0600) {
    const fs::path file = PasswordSetting::userFile();
    EXPECT_EQ(file, dir_ / "klio" / "password");
    std::istringstream in("731952\n731952\n");
    std::ostringstream out;
    ASSERT_EQ(runSetPasswordDialogue(file, in, out), 0) << out.str();

    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const std::string stored = contents(file);
    EXPECT_EQ(stored.find("731952"), std::string::npos);
    EXPECT_EQ(stored.rfind("$argon2id$", 0), 0u);
    EXPECT_EQ(out.str().find("731952"), std::string::npos);

    const auto setting = PasswordSetting::load();
    EXPECT_TRUE(setting.matches("731952"));
    EXPECT_FALSE(setting.matches("529471"));
}

TEST_F(PasswordTest, RefusalsChangeNothing) {
    const fs::path file = PasswordSetting::userFile();
    for (const char* input : {"12345\n12345\n", "123456\n654321\n", "1234567\n1234567\n", ""}) {
        std::istringstream in(input);
        std::ostringstream out;
        EXPECT_EQ(runSetPasswordDialogue(file, in, out), 1) << input;
        EXPECT_FALSE(fs::exists(file)) << input;
    }
}

TEST_F(PasswordTest, ADamagedSettingFallsBackToTheNextOne) {
    const fs::path file = PasswordSetting::userFile();
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "not a hash\n";
    if (fs::exists(PasswordSetting::systemFile())) GTEST_SKIP() << "a system setting exists";
    EXPECT_TRUE(PasswordSetting::load().matches("529471"));
}

}  // namespace
}  // namespace klio
