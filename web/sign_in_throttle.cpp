/*
 * Each address keeps its run of wrong passwords and the time of its last allowed try. A sign-in
 * calls allow before checking the password and record after it, and one mutex guards the map.
 */
#include "web/sign_in_throttle.h"

#include <algorithm>

namespace klio::web {

bool SignInThrottle::allow(const std::string& address, int& wait) {
    const auto now = clock_.now();
    std::lock_guard lock(mutex_);
    forgetOld(now);
    Entry& entry = entries_[address];
    if (entry.wrong >= kFreeTries && now - entry.lastTry < kPause) {
        // With kPause at 3 s and 1.2 s since the last try, 1.8 s is left, and ceil gives a wait of
        // 2. The max keeps the wait at least 1.
        const auto left = std::chrono::ceil<std::chrono::seconds>(kPause - (now - entry.lastTry));
        wait = static_cast<int>(std::max<long long>(1, left.count()));
        return false;
    }
    entry.lastTry = now;
    return true;
}

int SignInThrottle::record(const std::string& address, bool right) {
    std::lock_guard lock(mutex_);
    Entry& entry = entries_[address];
    entry.wrong = right ? 0 : entry.wrong + 1;
    const int wrong = entry.wrong;
    // A right password erases the entry, so the address starts again at zero.
    if (right) entries_.erase(address);
    return wrong;
}

void SignInThrottle::forgetOld(Clock::TimePoint now) {
    // An address quiet for an hour starts afresh; a flood of addresses cannot grow the map
    // without bound.
    std::erase_if(entries_, [&](const auto& item) {
        return now - item.second.lastTry > std::chrono::hours(1);
    });
    // Evicting the least recent entries until the map is below the cap leaves room for the entry
    // that operator[] in allow is about to add.
    while (entries_.size() >= kMaxAddresses) {
        const auto oldest = std::min_element(
            entries_.begin(), entries_.end(),
            [](const auto& a, const auto& b) { return a.second.lastTry < b.second.lastTry; });
        entries_.erase(oldest);
    }
}

}  // namespace klio::web
