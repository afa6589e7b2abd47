#pragma once
// A file seam on which opening or reading one named file fails with `error`; everything else
// works. Safe to share between threads, as a server's request handlers do.

#include <cerrno>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "kb/env.h"

namespace klio::testing {

class UnreadableFile final : public kb::Env {
  public:
    enum class FailOn { Open, Read };

    UnreadableFile(std::string name, int error, FailOn failOn)
        : name_(std::move(name)), error_(error), failOn_(failOn) {}

    int openExisting(const kb::Directory& dir, const std::string& name, Access a) override {
        if (name != name_) return Env::openExisting(dir, name, a);
        if (failOn_ == FailOn::Open) {
            errno = error_;
            return -1;
        }
        const int fd = Env::openExisting(dir, name, a);
        if (fd >= 0) {
            const std::lock_guard lock(mutex_);
            watched_.insert(fd);
        }
        return fd;
    }
    long long readAt(int fd, std::uint64_t off, void* d, std::size_t n) override {
        if (watched(fd)) {
            errno = error_;
            return -1;
        }
        return Env::readAt(fd, off, d, n);
    }
    bool close(int fd) override {
        {
            const std::lock_guard lock(mutex_);
            watched_.erase(fd);
        }
        return Env::close(fd);
    }

  private:
    bool watched(int fd) {
        const std::lock_guard lock(mutex_);
        return watched_.contains(fd);
    }

    std::string name_;
    int error_;
    FailOn failOn_;
    std::mutex mutex_;
    std::set<int> watched_;  // open descriptors of the file
};

}  // namespace klio::testing
