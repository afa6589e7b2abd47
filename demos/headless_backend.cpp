/*
 * The backend runs on virtual time. pressKey and loadScript queue keys with non-decreasing times.
 * keyWaiting compares the front key's time (or, with the queue empty, the idle Escape time) with
 * the clock. readKey jumps the clock forward to that time. delay advances the clock and hands the
 * frame to the hook.
 */
#include "demos/headless_backend.h"

#include <algorithm>
#include <charconv>
#include <string_view>

namespace klio::vga {
namespace {

// The whole text must be a number in 0..max; "12x" fails the end check and "-3" fails the range
// check.
bool parseNumber(std::string_view text, long max, long& value) {
    if (text.empty()) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && value >= 0 && value <= max;
}

constexpr long kMaxKey = 255;

}  // namespace

void HeadlessBackend::pressKey(int key, long atMs) {
    // Times are clamped, then kept non-decreasing: keys at 100 and 50 both fire at 100, and the
    // idle Escape moves to 2100.
    atMs = std::clamp(atMs, 0L, kMaxScriptMs);
    if (!keys_.empty() && atMs < keys_.back().atMs) atMs = keys_.back().atMs;
    keys_.push_back({atMs, key});
    idleEscapeAtMs_ = atMs + kIdleEscapeMs;
}

bool HeadlessBackend::loadScript(const std::string& script) {
    bool allValid = true;
    std::string_view rest(script);
    while (!rest.empty()) {
        const auto comma = rest.find(',');
        const std::string_view entry = rest.substr(0, comma);
        // Empty entries, as from ",," or a trailing comma, are skipped without counting as errors.
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        if (entry.empty()) continue;
        long atMs = 0, key = 0;
        const auto colon = entry.find(':');
        // An entry without a colon is a key at time 0, which pressKey raises to the previous key's
        // time.
        const bool valid = colon == std::string_view::npos
                               ? parseNumber(entry, kMaxKey, key)
                               : parseNumber(entry.substr(0, colon), kMaxScriptMs, atMs) &&
                                     parseNumber(entry.substr(colon + 1), kMaxKey, key);
        if (valid) {
            pressKey(static_cast<int>(key), atMs);
        } else {
            allValid = false;
        }
    }
    return allValid;
}

bool HeadlessBackend::open() {
    open_ = true;
    return true;
}

void HeadlessBackend::close() {
    open_ = false;
}

bool HeadlessBackend::keyWaiting(const Frame&) {
    // With no script, Escape becomes waiting once the clock reaches 2000.
    return (keys_.empty() ? idleEscapeAtMs_ : keys_.front().atMs) <= nowMs_;
}

int HeadlessBackend::readKey(const Frame&) {
    if (keys_.empty()) {
        // readKey never blocks: with the queue empty it returns Escape and moves the clock to the
        // idle Escape time.
        if (idleEscapeAtMs_ > nowMs_) nowMs_ = idleEscapeAtMs_;
        return kEscape;
    }
    const ScriptedKey next = keys_.front();
    keys_.pop_front();
    if (next.atMs > nowMs_) nowMs_ = next.atMs;  // waiting for the key lets time pass
    return next.key;
}

void HeadlessBackend::delay(int ms, const Frame& frame) {
    // A zero or negative delay leaves the clock as it is, but the hook still sees the frame.
    if (ms > 0) nowMs_ += ms;
    if (delayHook_) delayHook_(frame, nowMs_);
}

}  // namespace klio::vga
