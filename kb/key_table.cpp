#include "kb/key_table.h"

#include <algorithm>
#include <bit>

namespace klio::kb {
namespace {

constexpr std::size_t kSmallest = 16;

}  // namespace

// Fibonacci hashing: a catalogue code differs from its neighbours in its low nibbles and a
// test's flags sit in its top bits, so the product's top bits, which depend on all of them,
// choose the cell.
std::size_t KeyTable::home(std::uint32_t key) const {
    return static_cast<std::uint32_t>(key * 0x9E3779B1u) >> shift_;
}

std::size_t KeyTable::probe(std::uint32_t key) const {
    const std::size_t mask = cells_.size() - 1;
    std::size_t at = home(key);
    while (cells_[at].valuePlusOne != 0 && cells_[at].key != key) at = (at + 1) & mask;
    return at;
}

std::optional<std::uint32_t> KeyTable::find(std::uint32_t key) const {
    if (cells_.empty()) return std::nullopt;
    const Cell& cell = cells_[probe(key)];
    if (cell.valuePlusOne == 0) return std::nullopt;
    return cell.valuePlusOne - 1;
}

bool KeyTable::insert(std::uint32_t key, std::uint32_t value) {
    reserve(size_ + 1);
    Cell& cell = cells_[probe(key)];
    if (cell.valuePlusOne != 0) return false;
    cell = Cell{key, value + 1};
    ++size_;
    return true;
}

// Backward-shift deletion: the cells after the hole that may move into it do, so that no probe
// ever stops at a hole before reaching its key and no tombstones pile up.
void KeyTable::erase(std::uint32_t key) {
    if (cells_.empty()) return;
    const std::size_t mask = cells_.size() - 1;
    std::size_t hole = probe(key);
    if (cells_[hole].valuePlusOne == 0) return;
    for (std::size_t at = (hole + 1) & mask; cells_[at].valuePlusOne != 0; at = (at + 1) & mask) {
        // The cell at `at` may fill the hole unless its home lies after the hole.
        if (((at - home(cells_[at].key)) & mask) >= ((at - hole) & mask)) {
            cells_[hole] = cells_[at];
            hole = at;
        }
    }
    cells_[hole] = Cell{};
    --size_;
}

void KeyTable::reserve(std::size_t count) {
    if (2 * count <= cells_.size()) return;
    rehash(std::max(kSmallest, std::bit_ceil(2 * count)));
}

void KeyTable::clear() {
    cells_.clear();
    shift_ = 32;
    size_ = 0;
}

void KeyTable::rehash(std::size_t cellCount) {
    std::vector<Cell> old = std::move(cells_);
    cells_.assign(cellCount, Cell{});
    shift_ = 32 - std::countr_zero(cellCount);
    for (const Cell& cell : old)
        if (cell.valuePlusOne != 0) cells_[probe(cell.key)] = cell;
}

}  // namespace klio::kb
