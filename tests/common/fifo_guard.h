#pragma once
// A FIFO planted at a file name for one test. Should the code under test open it and wait for a
// writer, a watchdog opens the writing end after a deadline, so that the test ends and fails
// instead of hanging.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

class FifoGuard {
  public:
    static constexpr std::chrono::seconds kDeadline{20};

    explicit FifoGuard(std::filesystem::path path) : path_(std::move(path)) {
        std::filesystem::remove(path_);
        created_ = ::mkfifo(path_.c_str(), 0600) == 0;
        watchdog_ = std::thread([this] {
            const auto until = std::chrono::steady_clock::now() + kDeadline;
            while (!done_ && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (done_) return;
            // O_NONBLOCK succeeds only when a reader is waiting, which is what we look for.
            const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                unblocked_ = true;
                ::close(fd);
            }
        });
    }
    ~FifoGuard() {
        done_ = true;
        watchdog_.join();
        std::filesystem::remove(path_);
    }
    FifoGuard(const FifoGuard&) = delete;
    FifoGuard& operator=(const FifoGuard&) = delete;

    bool created() const { return created_; }
    // True when the code under test sat waiting on the FIFO until the deadline.
    bool hadToUnblock() const { return unblocked_; }

  private:
    std::filesystem::path path_;
    bool created_ = false;
    std::atomic<bool> done_{false};
    std::atomic<bool> unblocked_{false};
    std::thread watchdog_;
};
