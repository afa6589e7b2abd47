#pragma once
// A test that drives an outside program: skipped where the program is missing on a developer's
// machine, failed under CI=true, where scripts/setup installed every one and a skip would hide
// a test that never ran.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

namespace klio::testing {

inline bool underCi() {
    const char* ci = std::getenv("CI");
    return ci && std::string_view(ci) == "true";
}

}  // namespace klio::testing

// In a test body or SetUp: returns from it unless `found`.
#define KLIO_REQUIRE_TOOL(found, what)                                                           \
    do {                                                                                         \
        if (!(found)) {                                                                          \
            if (::klio::testing::underCi())                                                      \
                GTEST_FAIL() << (what) << " is not installed, and under CI every test must run"; \
            GTEST_SKIP() << (what) << " is not installed";                                       \
        }                                                                                        \
    } while (false)
