#pragma once
// After a compaction of a store, every entry that could be read before reads the same, and the
// entries that could not are gone from the index.

#include <cstdint>
#include <map>

#include "fuzz/fuzz_support.h"
#include "fuzz/work_directory.h"
#include "kb/compaction.h"
#include "kb/spravdict.h"

namespace klio::fuzz {

// `readable` maps each readable entry's key to its record; `read(offset)` reads one record.
template <typename Store, typename Record, typename Read>
void checkCompaction(StoreKind kind, const Store& store,
                     const std::map<std::uint32_t, Record>& readable, Read read) {
    if (compactStore(kind, kb::systemEnv(), workDirectory()) != CompactResult::Done) return;
    const TSpravDict compacted = store.loadIndex();
    FUZZ_CHECK(compacted.count() == readable.size());
    for (const SpravEntry& e : compacted.entries()) {
        const auto before = readable.find(e.key.value());
        FUZZ_CHECK(before != readable.end());
        const auto after = read(e.value.value());
        FUZZ_CHECK(after.has_value() && *after == before->second);
    }
}

}  // namespace klio::fuzz
