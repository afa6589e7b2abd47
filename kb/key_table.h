#pragma once
// A flat hash table from a 32-bit key to a small number (the index dictionary's handle): open
// addressing with linear probing in one array, so that a lookup touches one or two cache lines
// and building it allocates once. A full knowledge base's test index has 27 000 keys and every
// reader, report and export looks tests up in it by the thousand.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace klio::kb {

class KeyTable {
  public:
    std::optional<std::uint32_t> find(std::uint32_t key) const;
    bool contains(std::uint32_t key) const { return find(key).has_value(); }
    // False (and nothing changes) when the key is present.
    bool insert(std::uint32_t key, std::uint32_t value);
    void erase(std::uint32_t key);
    // Makes room for `count` keys in all, so that inserting them does not grow the table again.
    void reserve(std::size_t count);
    void clear();

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

  private:
    struct Cell {
        std::uint32_t key = 0;
        std::uint32_t valuePlusOne = 0;  // 0: the cell is empty
    };
    std::size_t home(std::uint32_t key) const;
    // The cell that holds `key`, or the empty cell where it would go.
    std::size_t probe(std::uint32_t key) const;
    void rehash(std::size_t cellCount);

    std::vector<Cell> cells_;  // a power of two in size, at most half full; empty until used
    int shift_ = 32;
    std::size_t size_ = 0;
};

}  // namespace klio::kb
