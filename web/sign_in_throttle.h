#pragma once
// Wrong teacher passwords slowed per client address: after kFreeTries wrong ones in a row, one
// try per kPause, so that guessing the six characters from one machine takes years. A right
// password clears the count.

#include <chrono>
#include <map>
#include <mutex>
#include <string>

#include "web/sessions.h"

namespace klio::web {

class SignInThrottle {
  public:
    static constexpr int kFreeTries = 5;
    static constexpr std::chrono::seconds kPause{3};
    // So many addresses remembered at most; the oldest are forgotten first.
    static constexpr std::size_t kMaxAddresses = 10000;

    explicit SignInThrottle(const Clock& clock) : clock_(clock) {}

    // Whether `address` may try now; when not, `wait` holds the seconds still to wait. A try
    // allowed counts as the address's latest.
    bool allow(const std::string& address, int& wait);
    // The outcome of the try; the number of wrong ones in a row after it.
    int record(const std::string& address, bool right);

  private:
    struct Entry {
        int wrong = 0;
        Clock::TimePoint lastTry;
    };
    void forgetOld(Clock::TimePoint now);

    const Clock& clock_;
    std::mutex mutex_;
    std::map<std::string, Entry> entries_;
};

}  // namespace klio::web
