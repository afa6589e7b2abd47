#pragma once
// What `kliokb check` found, one line per finding with its weight, printed in a fixed order
// (file, then code) so that two runs over the same files print the same lines.

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace klio::kliokb::check {

enum class Weight {
    Damage,      // the base loses or hides data, or cannot be read as it stands
    Suspicious,  // normal while a base is being written, worth a look
    Information,
};

// The part of the knowledge base a finding belongs to; findings print in this order.
enum class Place { Catalogue, Lessons, Tests, Register, Leftovers };

class Findings {
  public:
    // `order`: the code or key the finding is about, which orders it within its place;
    // none for the file as a whole, which comes first. Texts are UTF-8.
    void add(Weight weight, Place place, std::string text,
             std::optional<std::uint64_t> order = std::nullopt);

    int count(Weight weight) const;
    // Every finding in order, then the summary line.
    void print(std::ostream& out) const;

  private:
    struct Entry {
        Weight weight;
        Place place;
        std::uint64_t order;
        std::string text;
    };
    std::vector<Entry> entries_;
};

// 179320 as "179 320": byte counts a person reads.
std::string groupedNumber(std::uint64_t value);
// A code or a key as "0x214F": `digits` hex digits, upper case.
std::string hex(std::uint32_t value, int digits);

}  // namespace klio::kliokb::check
