#pragma once
// Every entry of a store's index under its catalogue code in one array, for a walk that looks
// up every node of the catalogue (an export): one pass over the index, then each lookup is by
// position and in the walk's order, where the store's own lookup hashes once per key it tries
// (a test's up to four, one per pair of flags).

#include <cstdint>
#include <optional>
#include <vector>

#include "common/state.h"
#include "kb/spravdict.h"

namespace klio::kb {

class EntriesByCode {
  public:
    // Where an index key goes: the code a lookup by code finds it under, and its rank there.
    struct Place {
        CatalogueCode code;
        int rank;  // of two entries under one code, the lower rank is the one found
    };
    // `place` returns a key's place, or nullopt for a key no lookup by code finds.
    template <typename PlaceOf>
    EntriesByCode(const TSpravDict& index, const PlaceOf& place);

    std::optional<TSpravDict::Handle> find(CatalogueCode code) const {
        const std::uint32_t h = handlePlusOne_[code];
        if (h == 0) return std::nullopt;
        return h - 1;
    }

  private:
    static constexpr std::size_t kCodes = std::size_t{1} << 16;
    std::vector<std::uint32_t> handlePlusOne_ = std::vector<std::uint32_t>(kCodes, 0);
};

template <typename PlaceOf>
EntriesByCode::EntriesByCode(const TSpravDict& index, const PlaceOf& place) {
    std::vector<int> rank(kCodes, 0);
    index.forEachHandle([&](TSpravDict::Handle entry) {
        const std::optional<Place> at = place(index.key(entry));
        if (!at) return;
        std::uint32_t& slot = handlePlusOne_[at->code];
        if (slot != 0 && rank[at->code] <= at->rank) return;
        slot = static_cast<std::uint32_t>(entry) + 1;
        rank[at->code] = at->rank;
    });
}

}  // namespace klio::kb
