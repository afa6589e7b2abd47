#include "kb/fetch_ahead.h"

#include <algorithm>

namespace klio::kb {

// Out of line on purpose: a function that only prefetches looks free of effects, and an
// optimiser that sees its body at the call drops the call.
void fetchRecord(const unsigned char* data, std::size_t size, std::uint64_t offset,
                 std::size_t reach) {
    constexpr std::size_t kCacheLine = 64;
    if (offset >= size) return;
    const std::size_t end = std::min(size - static_cast<std::size_t>(offset), reach);
    for (std::size_t at = 0; at < end; at += kCacheLine) __builtin_prefetch(data + offset + at);
}

}  // namespace klio::kb
