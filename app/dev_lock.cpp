/*
 * Keeps the Development-mode lock state over a password setting. ask() moves Locked to
 * PasswordAsked unless the setting itself is locked. check() judges only input of exactly the
 * setting's length.
 */
#include "app/dev_lock.h"

#include "app/refusals.h"

namespace klio::app {
namespace {

// Characters, not bytes: a UTF-8 continuation byte starts none.
std::size_t characters(std::string_view utf8) {
    std::size_t n = 0;
    for (const char c : utf8)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

}  // namespace

std::optional<Notice> DevLock::refusal() const {
    if (!password_.locked()) return std::nullopt;
    return refusals::passwordLocked(password_.lockReason());
}

bool DevLock::ask() {
    if (password_.locked()) return false;
    if (state_ == State::Locked) state_ = State::PasswordAsked;
    return true;
}

DevLock::Verdict DevLock::check(std::string_view typedUtf8) {
    if (characters(typedUtf8) != PasswordSetting::kLength) return Verdict::Incomplete;
    if (!password_.matches(typedUtf8)) {
        state_ = State::Locked;
        return Verdict::Wrong;
    }
    state_ = State::Unlocked;
    return Verdict::Right;
}

}  // namespace klio::app
