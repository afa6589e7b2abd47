#pragma once
// Permission cases as a user meets them: a check run in a child process that is not root. Under
// root (as CI runs) the child first becomes "nobody" (uid and gid 65534, no supplementary
// groups), since root reads and writes past every mode; otherwise it keeps the test's user.

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

namespace klio::testing {

inline constexpr uid_t kNobody = 65534;

// True (as a gtest assertion) when `check` returned true in the child.
inline ::testing::AssertionResult asUnprivileged(const std::function<bool()>& check) {
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) return ::testing::AssertionFailure() << "fork failed";
    if (child == 0) {
        if (::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
            ::_exit(2);
        const bool ok = check();
        std::fflush(nullptr);
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return ::testing::AssertionSuccess();
    if (WIFEXITED(status) && WEXITSTATUS(status) == 2)
        return ::testing::AssertionFailure() << "could not become an unprivileged user";
    return ::testing::AssertionFailure()
           << "the check failed as an unprivileged user (status " << status << ")";
}

}  // namespace klio::testing
