// dotgrow and dotplay in a real SDL window on a private Xvfb display, driven with xdotool.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "demos/dots.h"
#include "tests/support/required_tool.h"
#include "tests/support/tempdir.h"

extern char** environ;

namespace klio::dots {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::optional<std::string> findOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        const auto end = std::min(dirs.find(':', start), dirs.size());
        const fs::path candidate = fs::path(dirs.substr(start, end - start)) / name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
        start = end + 1;
    }
    return std::nullopt;
}

// The environment of this test without any display or headless settings, plus `extra`.
std::vector<std::string> childEnvironment(const std::vector<std::string>& extra) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        if (entry.rfind("DISPLAY=", 0) == 0 || entry.rfind("KLIO_VGA_", 0) == 0 ||
            entry.rfind("WAYLAND_DISPLAY=", 0) == 0 || entry.rfind("SDL_VIDEODRIVER=", 0) == 0) {
            continue;
        }
        env.push_back(entry);
    }
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

// A child process started without a shell; killed (by its own pid) if still running at the end.
class Child {
  public:
    // outputFd becomes the child's standard output, extraFd its descriptor 3, errorFd its
    // standard error.
    Child(std::vector<std::string> argv, const std::vector<std::string>& env, int outputFd = -1,
          int extraFd = -1, int errorFd = -1) {
        std::vector<char*> args, envp;
        for (auto& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        std::vector<std::string> envCopy = env;
        for (auto& e : envCopy) envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        if (outputFd >= 0) {
            posix_spawn_file_actions_adddup2(&actions, outputFd, 1);
        } else {
            posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        }
        if (errorFd >= 0) {
            posix_spawn_file_actions_adddup2(&actions, errorFd, 2);
        } else {
            posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        }
        if (extraFd >= 0) posix_spawn_file_actions_adddup2(&actions, extraFd, 3);
        if (posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), envp.data()) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Child() {
        if (running()) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool started() const { return pid_ > 0; }
    bool running() {
        if (!started() || status_) return false;
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) status_ = status;
        return !status_;
    }
    // The wait status once the child has ended within `timeout`.
    std::optional<int> waitFor(std::chrono::milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (running() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(20ms);
        }
        return status_;
    }
    void terminate() {
        if (running()) ::kill(pid_, SIGTERM);
        waitFor(5s);
    }

  private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

// The standard output of a short-lived tool.
std::string capture(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return {};
    std::string output;
    {
        Child child(argv, env, pipeFds[1]);
        ::close(pipeFds[1]);
        char buffer[256];
        ssize_t n;
        while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0) output.append(buffer, n);
        child.waitFor(5s);
    }
    ::close(pipeFds[0]);
    return output;
}

class DemoWindow : public klio::testing::TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        xvfb_ = findOnPath("Xvfb");
        xdotool_ = findOnPath("xdotool");
        KLIO_REQUIRE_TOOL(xvfb_ && xdotool_, "Xvfb or xdotool");
        startDisplay();
        ASSERT_TRUE(server_) << "no free X display could be started";
    }
    void TearDown() override {
        if (server_) server_->terminate();
        server_.reset();
        TempDirTest::TearDown();
    }

    // Xvfb picks a free display number itself (-displayfd) and reports it once it accepts
    // clients, so parallel runs never race for the same number. -noreset: a server resets when
    // its last client goes, and the short-lived xdotool of a poll is often that client; the
    // reset drops a connection the demo is still opening, and SDL then runs it without a window.
    void startDisplay() {
        int pipeFds[2];
        if (::pipe(pipeFds) != 0) return;
        auto server = std::make_unique<Child>(
            std::vector<std::string>{*xvfb_, "-displayfd", "3", "-noreset", "-nolisten", "tcp",
                                     "-screen", "0", "1280x1024x24"},
            childEnvironment({}), -1, pipeFds[1]);
        ::close(pipeFds[1]);
        std::string number;
        char c;
        while (::read(pipeFds[0], &c, 1) == 1 && c != '\n') number.push_back(c);
        ::close(pipeFds[0]);
        if (!number.empty() && server->running()) {
            display_ = ":" + number;
            server_ = std::move(server);
        }
    }

    std::vector<std::string> env() const { return childEnvironment({"DISPLAY=" + display_}); }

    std::string xdotool(const std::vector<std::string>& args) {
        std::vector<std::string> argv = {*xdotool_};
        argv.insert(argv.end(), args.begin(), args.end());
        return capture(argv, env());
    }

    // The id of the window titled `title`, once it is mapped and has its size: keys sent before
    // that would go nowhere.
    std::string waitForWindow(const std::string& title, Child& program) {
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (program.running() && std::chrono::steady_clock::now() < deadline) {
            const std::string found =
                xdotool({"search", "--onlyvisible", "--name", "^" + title + "$"});
            if (!found.empty()) {
                const std::string window = found.substr(0, found.find('\n'));
                if (xdotool({"getwindowgeometry", window}).find(kScaledSize) != std::string::npos)
                    return window;
            }
            std::this_thread::sleep_for(50ms);
        }
        return {};
    }

    void runUntilEscape(const std::string& binary, const std::string& title) {
        Child program({binary}, env());
        ASSERT_TRUE(program.started());
        const std::string window = waitForWindow(title, program);
        ASSERT_FALSE(window.empty()) << title << " showed no " << kScaledSize << " window on "
                                     << display_ << (program.running() ? "" : "; it has ended")
                                     << (server_->running() ? "" : "; the X server has ended");
        // Focus and Escape again until the program ends: a key that arrives while the window
        // is still taking the focus is lost, not a fault of the program.
        std::optional<int> status;
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (!status && std::chrono::steady_clock::now() < deadline) {
            xdotool({"windowfocus", window});
            xdotool({"key", "Escape"});
            status = program.waitFor(1s);
        }
        ASSERT_TRUE(status.has_value()) << title << " did not end on Escape";
        ASSERT_TRUE(WIFEXITED(*status)) << title << " was killed by a signal";
        EXPECT_EQ(WEXITSTATUS(*status), 0);
        EXPECT_TRUE(xdotool({"search", "--name", "^" + title + "$"}).empty())
            << "the window was left open";
    }

    // The 320×200 screen is shown three times enlarged.
    static constexpr const char* kScaledSize = "960x600";

    std::optional<std::string> xvfb_, xdotool_;
    std::string display_;
    std::unique_ptr<Child> server_;
};

using DemoWithoutDisplayTest = klio::testing::TempDirTest;

TEST_F(DemoWindow, DotgrowRunsInAWindowAndEndsOnEscape) {
    runUntilEscape(DOTGROW_BINARY, "dotgrow");
    // An Escape that arrives before the first generation leaves the recording empty.
    ASSERT_TRUE(fs::exists(kDotFile));
    EXPECT_EQ(fs::file_size(kDotFile) % kRecordBytes, 0u);
}

TEST_F(DemoWindow, DotplayRunsInAWindowAndEndsOnEscape) {
    std::ofstream(kDotFile, std::ios::binary)
        << encodeRecords({{200, 100, 10}, {201, 100, 10}, {202, 101, 11}, {203, 102, 12}});
    runUntilEscape(DOTPLAY_BINARY, "dotplay");
}

// A display number with no server behind it.
std::string deadDisplay() {
    for (int number = 900;; ++number) {
        const std::string n = std::to_string(number);
        if (!fs::exists("/tmp/.X11-unix/X" + n) && !fs::exists("/tmp/.X" + n + "-lock")) {
            return ":" + n;
        }
    }
}

// Where no display answers, SDL would run a demo on a driver that shows nothing, waiting for a
// key nobody can type: the demo must end at once and say why.
TEST_F(DemoWithoutDisplayTest, EndsAtOnceWithAMessage) {
    std::ofstream(kDotFile, std::ios::binary) << encodeRecords({{200, 100, 10}});
    for (const auto& [binary, name] :
         {std::pair{DOTGROW_BINARY, "dotgrow"}, std::pair{DOTPLAY_BINARY, "dotplay"}}) {
        SCOPED_TRACE(name);
        const std::string errors = (dir() / "stderr").string();
        const int errorFd = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_GE(errorFd, 0);
        std::optional<int> status;
        {
            Child program({binary}, childEnvironment({"DISPLAY=" + deadDisplay()}), -1, -1,
                          errorFd);
            ::close(errorFd);
            ASSERT_TRUE(program.started());
            status = program.waitFor(15s);
        }
        ASSERT_TRUE(status.has_value()) << name << " kept running with no display";
        ASSERT_TRUE(WIFEXITED(*status));
        EXPECT_EQ(WEXITSTATUS(*status), 1);
        EXPECT_NE(klio::testing::readBytes(errors).find("cannot open the VGA screen"),
                  std::string::npos)
            << klio::testing::readBytes(errors);
    }
}

}  // namespace
}  // namespace klio::dots
