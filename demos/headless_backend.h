#pragma once
// A backend with no window: time is virtual (a delay advances a clock, it does not sleep) and keys
// come from a script, each becoming "waiting" at a given virtual time. When the script is used up
// the user is taken to press Escape kIdleEscapeMs after the last scripted key, so every run ends.

#include <deque>
#include <functional>
#include <string>

#include "demos/backend.h"

namespace klio::vga {

class HeadlessBackend : public Backend {
  public:
    static constexpr long kIdleEscapeMs = 2000;
    // The latest time a script may name: a day of virtual time, far more than any run needs and
    // far from where the clock's arithmetic could overflow.
    static constexpr long kMaxScriptMs = 24L * 60 * 60 * 1000;

    struct ScriptedKey {
        long atMs = 0;
        int key = 0;
    };

    // Keys in the order they are pressed; a time before the previous key's (or outside
    // 0 … kMaxScriptMs) is moved to the nearest time allowed.
    void pressKey(int key, long atMs = 0);

    // Parses "27", "100:97,27" (comma-separated [ms:]code, ms 0 … kMaxScriptMs, code 0 … 255).
    // Returns false (and keeps the valid entries) when an entry is malformed or out of range.
    bool loadScript(const std::string& script);

    // Called with the frame whenever it would be shown on a screen, i.e. at each delay.
    void onDelay(std::function<void(const Frame&, long nowMs)> hook) {
        delayHook_ = std::move(hook);
    }

    long nowMs() const { return nowMs_; }
    bool isOpen() const { return open_; }

    bool open() override;
    void close() override;
    bool keyWaiting(const Frame& frame) override;
    int readKey(const Frame& frame) override;
    void delay(int ms, const Frame& frame) override;
    bool finished() const override { return keys_.empty(); }

  private:
    std::deque<ScriptedKey> keys_;
    std::function<void(const Frame&, long)> delayHook_;
    long nowMs_ = 0;
    long idleEscapeAtMs_ = kIdleEscapeMs;
    bool open_ = false;
};

}  // namespace klio::vga
