#pragma once
// A file seam that fails its n-th call, and as a "kill" every call after it too, so that a test
// can stop an operation at any file call and look at what it left on disk.

#include <cerrno>
#include <string>

#include "kb/env.h"

namespace klio::testing {

class FaultyEnv final : public kb::Env {
  public:
    enum class Mode { FailOnce, Kill };

    FaultyEnv(int failAt, Mode mode, int error = EIO)
        : failAt_(failAt), mode_(mode), error_(error) {}

    // The failure has happened: the operation reached call number failAt.
    bool triggered() const { return calls_ >= failAt_; }

    int openExisting(const kb::Directory& d, const std::string& p, Access a) override {
        return fail() ? -1 : Env::openExisting(d, p, a);
    }
    int openOrCreate(const kb::Directory& d, const std::string& p) override {
        return fail() ? -1 : Env::openOrCreate(d, p);
    }
    int createNew(const kb::Directory& d, const std::string& p) override {
        return fail() ? -1 : Env::createNew(d, p);
    }
    int createClosed(const kb::Directory& d, const std::string& p) override {
        return fail() ? -1 : Env::createClosed(d, p);
    }
    std::optional<std::uint64_t> size(int fd) override {
        if (fail()) return std::nullopt;
        return Env::size(fd);
    }
    long long readAt(int fd, std::uint64_t off, void* d, std::size_t n) override {
        return fail() ? -1 : Env::readAt(fd, off, d, n);
    }
    bool writeAt(int fd, std::uint64_t off, const void* d, std::size_t n) override {
        if (fail()) {
            // A torn write: half of the bytes reach the file.
            Env::writeAt(fd, off, d, n / 2);
            return false;
        }
        return Env::writeAt(fd, off, d, n);
    }
    bool truncate(int fd, std::uint64_t n) override { return !fail() && Env::truncate(fd, n); }
    bool sync(int fd) override { return !fail() && Env::sync(fd); }
    bool close(int fd) override {
        // The descriptor is released either way, as close(2) does.
        const bool failed = fail();
        return Env::close(fd) && !failed;
    }
    bool rename(const kb::Directory& d, const std::string& a, const std::string& b) override {
        return !fail() && Env::rename(d, a, b);
    }
    bool remove(const kb::Directory& d, const std::string& p) override {
        return !fail() && Env::remove(d, p);
    }
    bool exists(const kb::Directory& d, const std::string& p) override {
        return !fail() && Env::exists(d, p);
    }
    bool isPlainFile(const kb::Directory& d, const std::string& p) override {
        return !fail() && Env::isPlainFile(d, p);
    }
    std::optional<kb::FileMode> modeOf(const kb::Directory& d, const std::string& p) override {
        if (fail()) return std::nullopt;
        return Env::modeOf(d, p);
    }
    bool setMode(int fd, const kb::FileMode& m) override { return !fail() && Env::setMode(fd, m); }
    bool linkNew(const kb::Directory& d, const std::string& a, const std::string& b) override {
        return !fail() && Env::linkNew(d, a, b);
    }
    bool syncDirectoryOf(const kb::Directory& d, const std::string& p) override {
        return !fail() && Env::syncDirectoryOf(d, p);
    }
    bool tryLock(int fd, kb::LockKind k, std::uint64_t s, std::uint64_t n) override {
        return !fail() && Env::tryLock(fd, k, s, n);
    }

  private:
    bool fail() {
        ++calls_;
        const bool failing = calls_ == failAt_ || (mode_ == Mode::Kill && calls_ > failAt_);
        if (failing) errno = error_;
        return failing;
    }
    int failAt_;
    Mode mode_;
    int error_;
    int calls_ = 0;
};

}  // namespace klio::testing
