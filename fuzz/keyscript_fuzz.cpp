// The headless VGA key script (KLIO_VGA_KEYS) from any text: parsing never overflows, every
// key comes at or after the time before it, and the run always ends with Escape.

#include "demos/headless_backend.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace klio::vga;
    HeadlessBackend keys;
    keys.loadScript(std::string(reinterpret_cast<const char*>(data), size));
    const Frame frame{};
    constexpr long kLatest = HeadlessBackend::kMaxScriptMs + HeadlessBackend::kIdleEscapeMs;
    long last = keys.nowMs();
    while (!keys.finished()) {
        if (!keys.keyWaiting(frame)) keys.delay(1000, frame);
        const int key = keys.readKey(frame);
        FUZZ_CHECK(key >= 0 && key <= 255);
        FUZZ_CHECK(keys.nowMs() >= last && keys.nowMs() <= kLatest + 1000);
        last = keys.nowMs();
    }
    FUZZ_CHECK(keys.readKey(frame) == kEscape);
    FUZZ_CHECK(keys.nowMs() <= kLatest + 1000);
    return 0;
}
