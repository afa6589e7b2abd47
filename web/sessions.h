#pragma once
// Each browser's test run lives in server memory under a random session id, which the browser
// holds in a cookie. A session left alone for an idle hour is forgotten with its run: an
// abandoned rating test writes no mark.

#include <chrono>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace klio::web {

class WebRun;

// The server's monotonic clock; tests set the time themselves.
class Clock {
  public:
    using TimePoint = std::chrono::steady_clock::time_point;
    virtual ~Clock() = default;
    virtual TimePoint now() const = 0;
};

class SteadyClock final : public Clock {
  public:
    TimePoint now() const override { return std::chrono::steady_clock::now(); }
};

// `bytes` random bytes from the kernel, as lower-case hex; empty when none could be had.
std::string randomHex(std::size_t bytes);

struct Session {
    // Held while one request of the browser works on its run, from the look at `run` to the
    // page made of it: two requests sent at once (a form sent twice, two tabs) take turns.
    std::mutex mutex;
    std::unique_ptr<WebRun> run;
};

class SessionStore {
  public:
    static constexpr std::chrono::hours kIdleLimit{1};
    static constexpr std::size_t kMaxSessions = 10000;

    explicit SessionStore(const Clock& clock) : clock_(clock) {}

    struct Created {
        std::string id;
        std::shared_ptr<Session> session;
    };
    // A new session under a fresh id; no session when the store is full or no random id could
    // be had.
    Created create();
    // The session of `id`, its idle time started again; nullptr for an unknown id or one idle
    // for longer than the limit.
    std::shared_ptr<Session> find(const std::string& id);
    // Forgets the session of `id` (signing out); nothing for an unknown id.
    void remove(const std::string& id);
    std::size_t size();

  private:
    struct Entry {
        std::shared_ptr<Session> session;
        Clock::TimePoint lastUsed;
    };
    void dropIdle(Clock::TimePoint now);

    const Clock& clock_;
    std::mutex mutex_;
    std::map<std::string, Entry> sessions_;
};

}  // namespace klio::web
