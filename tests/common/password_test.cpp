/*
 * Tests where the password setting is looked for, how it is written and when it is obeyed. SetUp
 * points XDG_CONFIG_HOME at a fresh temporary directory, so PasswordSetting::userFile and load use
 * a file inside it. Tests that rely on the default are skipped when the machine has a system
 * setting, since that would decide instead. Settings are written through runSetPasswordDialogue or
 * PasswordSetting::store, and read through load or through loadFrom, which takes an explicit user
 * file, system file and required owner.
 */
#include "common/password.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>

#include "tests/common/fifo_guard.h"
#include "tests/support/tempdir.h"

namespace klio {
namespace {

namespace fs = std::filesystem;

class PasswordTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // temp_ is held in an optional, so each test gets a new directory in SetUp and TearDown
        // destroys it.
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
    // Only the exact six characters match; a five-character prefix does not.
    EXPECT_TRUE(setting.matches("529471"));
    EXPECT_FALSE(setting.matches("529472"));
    EXPECT_FALSE(setting.matches("52947"));
}

TEST_F(PasswordTest, AcceptsExactlySixCharacters) {
    struct Case {
        const char* text;
        bool ok;
    };
    // Length counts characters, not bytes: the six Cyrillic letters take twelve UTF-8 bytes yet
    // pass. A tab as the sixth character is refused, and so is an empty text.
    for (const Case& c : {Case{"123456", true}, Case{"абвгде", true}, Case{"12345", false},
                          Case{"1234567", false}, Case{"12345\t", false}, Case{"", false}})
        EXPECT_EQ(PasswordSetting::isAcceptable(c.text), c.ok) << c.text;
}

TEST_F(PasswordTest, SetPasswordRoundTripKeepsOnlyAHashWithMode0600) {
    const fs::path file = PasswordSetting::userFile();
    EXPECT_EQ(file, dir_ / "klio" / "password");
    // The dialogue reads the password twice, one per line, and returns 0 when both entries agree.
    std::istringstream in("731952\n731952\n");
    std::ostringstream out;
    ASSERT_EQ(runSetPasswordDialogue(file, false, in, out), 0) << out.str();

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
    // Too short, mismatched, too long and no input at all each end with 1 and leave no file
    // behind.
    for (const char* input : {"12345\n12345\n", "123456\n654321\n", "1234567\n1234567\n", ""}) {
        std::istringstream in(input);
        std::ostringstream out;
        EXPECT_EQ(runSetPasswordDialogue(file, false, in, out), 1) << input;
        EXPECT_FALSE(fs::exists(file)) << input;
    }
}

// Sets or unsets environment variables for one test and puts the old values back.
class EnvOverride {
  public:
    // Only the first change to a name saves its old value, so setting it twice still restores the
    // value from before the test. A null value unsets the variable.
    void set(const char* name, const char* value) {
        if (!saved_.count(name)) {
            const char* old = std::getenv(name);
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    ~EnvOverride() {
        for (const auto& [name, value] : saved_)
            value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
    }

  private:
    std::map<std::string, std::optional<std::string>> saved_;
};

// Returns the effective user's home directory from the user database, or an empty path when there
// is no entry or no directory. This is the expected base whenever HOME cannot be used.
fs::path homeFromPasswordDatabase() {
    const passwd* entry = ::getpwuid(::geteuid());
    return entry && entry->pw_dir ? fs::path(entry->pw_dir) : fs::path();
}

// Wherever HOME and XDG_CONFIG_HOME point, the setting is never looked for relative to the
// current directory, which is the knowledge base and may be writable by others.
TEST_F(PasswordTest, TheUserSettingIsNeverRelativeToTheCurrentDirectory) {
    const fs::path home = homeFromPasswordDatabase();
    struct Case {
        const char* xdg;
        const char* home;
        fs::path expected;
    };
    const fs::path xdg = dir_ / "xdg";
    const fs::path homeDir = dir_ / "home";
    // An absolute XDG_CONFIG_HOME is used as it is, while a relative, empty or unset one falls
    // back to HOME/.config. An unset, empty or relative HOME falls back to the database home. With
    // none of these available, the expected file is an empty path.
    const Case cases[] = {
        {xdg.c_str(), homeDir.c_str(), xdg / "klio/password"},
        {".config", homeDir.c_str(), homeDir / ".config/klio/password"},
        {"", homeDir.c_str(), homeDir / ".config/klio/password"},
        {nullptr, homeDir.c_str(), homeDir / ".config/klio/password"},
        {".config", nullptr, home.empty() ? fs::path() : home / ".config/klio/password"},
        {nullptr, "", home.empty() ? fs::path() : home / ".config/klio/password"},
        {"relative/xdg", "relative/home",
         home.empty() ? fs::path() : home / ".config/klio/password"},
    };
    for (const Case& c : cases) {
        // Declared inside the loop, so each case's variables are put back before the next case
        // runs.
        EnvOverride env;
        env.set("XDG_CONFIG_HOME", c.xdg);
        env.set("HOME", c.home);
        const fs::path file = PasswordSetting::userFile();
        EXPECT_EQ(file, c.expected)
            << (c.xdg ? c.xdg : "(unset)") << " / " << (c.home ? c.home : "(unset)");
        EXPECT_TRUE(file.empty() || file.is_absolute()) << file;
    }
}

TEST_F(PasswordTest, ARelativeSettingPlantedInTheCurrentDirectoryIsNotRead) {
    if (fs::exists(PasswordSetting::systemFile())) GTEST_SKIP() << "a system setting exists";
    // A setting for 111111 is planted where a lookup relative to dir_/kb would find it, with
    // XDG_CONFIG_HOME=.config and HOME=. set below.
    const fs::path planted = dir_ / "kb" / ".config" / "klio" / "password";
    std::ostringstream out;
    std::istringstream in("111111\n111111\n");
    ASSERT_EQ(runSetPasswordDialogue(planted, false, in, out), 0) << out.str();

    const fs::path cwd = fs::current_path();
    fs::current_path(dir_ / "kb");
    EnvOverride env;
    env.set("XDG_CONFIG_HOME", ".config");
    env.set("HOME", ".");
    const bool plantedUnlocks = PasswordSetting::load().matches("111111");
    // The working directory is restored before the check, so a failure does not leave later tests
    // running in dir_/kb.
    fs::current_path(cwd);
    EXPECT_FALSE(plantedUnlocks);
}

// A symlink at the setting's name (or at the name the old code wrote through) is replaced,
// never followed: its target keeps its bytes.
TEST_F(PasswordTest, StoringNeverWritesThroughASymlink) {
    const fs::path file = PasswordSetting::userFile();
    fs::create_directories(file.parent_path());
    const fs::path victim = dir_ / "victim";
    // The first round puts a link at the setting's own name, the second at its name plus .new.
    // Each round starts with a fresh victim file and no earlier setting.
    for (const fs::path& link : {file, fs::path(file.string() + ".new")}) {
        fs::remove(file);
        fs::remove(file.string() + ".new");
        std::ofstream(victim) << "keep me\n";
        fs::create_symlink(victim, link);
        ASSERT_EQ(PasswordSetting::store(file, "246810"), "") << link;
        EXPECT_EQ(contents(victim), "keep me\n") << link;
        EXPECT_FALSE(fs::is_symlink(file)) << link;
        EXPECT_TRUE(PasswordSetting::load().matches("246810")) << link;
    }
    // Nothing is left behind beside the setting but the setting and the planted link.
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(file.parent_path())) ++entries;
    EXPECT_EQ(entries, 2u);
}

TEST_F(PasswordTest, AFifoAsTheSettingIsPassedOverAndNamed) {
    if (fs::exists(PasswordSetting::systemFile())) GTEST_SKIP() << "a system setting exists";
    const fs::path file = PasswordSetting::userFile();
    fs::create_directories(file.parent_path());
    // No writer ever opens the FIFO, so a load that opened it for reading would block until the
    // watchdog's deadline.
    FifoGuard fifo(file);
    std::ostringstream warnings;
    EXPECT_TRUE(PasswordSetting::load(&warnings).matches("529471"));
    EXPECT_FALSE(fifo.hadToUnblock());
    EXPECT_NE(warnings.str().find(file.string()), std::string::npos) << warnings.str();
    EXPECT_NE(warnings.str().find("not a regular file"), std::string::npos) << warnings.str();
}

TEST_F(PasswordTest, ADamagedSettingFallsBackToTheNextOne) {
    const fs::path file = PasswordSetting::userFile();
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "not a hash\n";
    // The damaged user file is written before the skip check. With no system setting, load passes
    // over it to the default.
    if (fs::exists(PasswordSetting::systemFile())) GTEST_SKIP() << "a system setting exists";
    EXPECT_TRUE(PasswordSetting::load().matches("529471"));
}

// Where a system setting exists it alone decides; one this user cannot trust or read locks
// Development mode instead of handing back the public default or the user's own password.
TEST_F(PasswordTest, TheSystemSettingDecidesAndADoubtfulOneLocks) {
    const fs::path user = dir_ / "user" / "password";
    const fs::path system = dir_ / "etc" / "password";
    ASSERT_EQ(PasswordSetting::store(user, "111111"), "");
    // geteuid gives the owner of every file made here. Requiring owner me + 1 therefore makes the
    // system file's owner wrong.
    const unsigned me = ::geteuid();
    struct Case {
        const char* what;
        std::function<void()> make;  // the system setting
        unsigned owner;              // the owner it must have
        const char* unlocks;         // nullptr: locked
        const char* reason;
    };
    const auto valid = [&](mode_t mode) {
        // mode is captured by value because the outer lambda's parameter is gone by the time the
        // case runs. system is captured by reference and outlives all cases.
        return [&, mode] {
            ASSERT_EQ(PasswordSetting::store(system, "222222"), "");
            fs::permissions(system, static_cast<fs::perms>(mode));
        };
    };
    // With 0640 or 0644, 222222 is obeyed and the user's 111111 stops working. Group- or
    // world-writable, wrongly owned, damaged or directory system settings lock instead. With no
    // system file, the user's setting decides.
    const Case cases[] = {
        {"none: the user's", [] {}, me, "111111", nullptr},
        {"root's 0640 wins over the user's", valid(0640), me, "222222", nullptr},
        {"world-readable", valid(0644), me, "222222", nullptr},
        {"group-writable", valid(0660), me, nullptr, "изменить не только root"},
        {"world-writable", valid(0646), me, nullptr, "изменить не только root"},
        {"not root's", valid(0640), me + 1, nullptr, "принадлежит не root"},
        {"damaged", [&] { std::ofstream(system) << "not a hash\n"; }, me, nullptr,
         "не содержит пароля"},
        {"a directory", [&] { fs::create_directories(system); }, me, nullptr, "не обычный файл"},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty etc directory, so a file or directory left by the
        // previous case cannot affect it.
        fs::remove_all(system.parent_path());
        fs::create_directories(system.parent_path());
        c.make();
        std::ostringstream warnings;
        const auto setting = PasswordSetting::loadFrom(user, system, c.owner, &warnings);
        EXPECT_EQ(setting.locked(), c.unlocks == nullptr) << c.what;
        // When locked, none of the three matches, including the default 529471. Otherwise only the
        // expected one does.
        for (const char* typed : {"111111", "222222", "529471"})
            EXPECT_EQ(setting.matches(typed), c.unlocks && std::string(c.unlocks) == typed)
                << c.what << ": " << typed;
        if (c.reason) {
            EXPECT_NE(setting.lockReason().find(c.reason), std::string::npos)
                << c.what << ": " << setting.lockReason();
            // A lock reason names both its cause and the system file's path, and the same cause
            // also reaches the warnings stream.
            EXPECT_NE(setting.lockReason().find(system.string()), std::string::npos) << c.what;
            EXPECT_NE(warnings.str().find(c.reason), std::string::npos) << c.what;
        }
    }
}

}  // namespace
}  // namespace klio
