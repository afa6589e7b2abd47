/*
 * Session ids are random bytes from the kernel, written as hex. create files a new shared Session
 * under such an id, and find hands it back while restarting its idle time. One mutex guards the
 * map, and the clock is read before the lock is taken.
 */
#include "web/sessions.h"

#include <sys/random.h>

#include <cerrno>
#include <vector>

#include "web/web_run.h"

namespace klio::web {

std::string randomHex(std::size_t bytes) {
    std::vector<unsigned char> raw(bytes);
    std::size_t got = 0;
    while (got < bytes) {
        // getrandom may fill fewer bytes than asked or be interrupted by a signal. The loop
        // resumes at the gap and retries on EINTR; on any other failure it gives up with an empty
        // string.
        const ssize_t n = ::getrandom(raw.data() + got, bytes - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return {};
        got += static_cast<std::size_t>(n);
    }
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes * 2);
    // Each byte becomes two digits, high half first: 0x3a gives "3a", so 32 bytes make a
    // 64-character id.
    for (const unsigned char b : raw) {
        hex += kDigits[b >> 4];
        hex += kDigits[b & 0xF];
    }
    return hex;
}

SessionStore::Created SessionStore::create() {
    constexpr std::size_t kIdBytes = 32;
    std::string id = randomHex(kIdBytes);
    if (id.empty()) return {};
    const auto now = clock_.now();
    std::lock_guard lock(mutex_);
    // Expired sessions are swept before the size check, so only live ones count towards
    // kMaxSessions.
    dropIdle(now);
    if (sessions_.size() >= kMaxSessions) return {};
    auto session = std::make_shared<Session>();
    sessions_[id] = Entry{session, now};
    return {std::move(id), std::move(session)};
}

std::shared_ptr<Session> SessionStore::find(const std::string& id) {
    const auto now = clock_.now();
    std::lock_guard lock(mutex_);
    const auto it = sessions_.find(id);
    if (it == sessions_.end()) return nullptr;
    // An entry idle for exactly the limit is still found; one idle past it is erased on sight.
    if (now - it->second.lastUsed > kIdleLimit) {
        sessions_.erase(it);
        return nullptr;
    }
    it->second.lastUsed = now;
    return it->second.session;
}

std::size_t SessionStore::size() {
    std::lock_guard lock(mutex_);
    return sessions_.size();
}

void SessionStore::dropIdle(Clock::TimePoint now) {
    std::erase_if(sessions_,
                  [now](const auto& entry) { return now - entry.second.lastUsed > kIdleLimit; });
}

}  // namespace klio::web
