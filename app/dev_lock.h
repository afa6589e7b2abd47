#pragma once
// The lock of Development mode: locked, the password asked for, unlocked. A typed password is
// judged only once it has its full six characters: the right one unlocks, any other locks
// again; fewer (or more) change nothing. The editions show the state; they keep none of it.

#include <optional>
#include <string_view>

#include "common/notices.h"
#include "common/password.h"

namespace klio::app {

class DevLock {
  public:
    enum class State { Locked, PasswordAsked, Unlocked };
    enum class Verdict { Incomplete, Wrong, Right };

    // `password` must outlive the lock.
    explicit DevLock(const PasswordSetting& password) : password_(password) {}

    State state() const { return state_; }
    bool unlocked() const { return state_ == State::Unlocked; }

    // Why the password cannot be asked for in this run (its setting is unusable), if so.
    std::optional<Notice> refusal() const;
    // Asking for the password; false (the state unchanged) when refusal() says why not.
    bool ask();
    // Judges the typed text (UTF-8): six characters unlock or lock again, anything else waits.
    Verdict check(std::string_view typedUtf8);
    // Development mode closed again.
    void lock() { state_ = State::Locked; }

  private:
    const PasswordSetting& password_;
    State state_ = State::Locked;
};

}  // namespace klio::app
