/*
 * Collects the findings of one check run and prints them sorted by place, then by order key, each
 * behind a word for its weight, followed by a summary line. add turns the optional order into a
 * number where whole-file findings take 0, and print sorts pointers to the entries so the stored
 * vector keeps its insertion order. The two helpers format numbers for finding texts.
 */
#include "kliokb/check_findings.h"

#include <algorithm>
#include <cstdio>
#include <tuple>

namespace klio::kliokb::check {
namespace {

// Information and any weight not listed share the last prefix.
const char* prefix(Weight weight) {
    switch (weight) {
        case Weight::Damage:
            return "ошибка: ";
        case Weight::Suspicious:
            return "внимание: ";
        case Weight::Information:
            break;
    }
    return "сведения: ";
}

}  // namespace

void Findings::add(Weight weight, Place place, std::string text,
                   std::optional<std::uint64_t> order) {
    // Findings about a whole file sort before those about one of its codes.
    entries_.push_back({weight, place, order ? *order + 1 : 0, std::move(text)});
}

int Findings::count(Weight weight) const {
    return static_cast<int>(std::count_if(entries_.begin(), entries_.end(),
                                          [&](const Entry& e) { return e.weight == weight; }));
}

void Findings::print(std::ostream& out) const {
    std::vector<const Entry*> sorted;
    sorted.reserve(entries_.size());
    for (const Entry& e : entries_) sorted.push_back(&e);
    // stable_sort keeps insertion order among findings with equal place and order, such as several
    // about one key; weight takes no part in the order.
    std::stable_sort(sorted.begin(), sorted.end(), [](const Entry* a, const Entry* b) {
        return std::tie(a->place, a->order) < std::tie(b->place, b->order);
    });
    for (const Entry* e : sorted) out << prefix(e->weight) << e->text << '\n';
    const int damage = count(Weight::Damage);
    const int suspicious = count(Weight::Suspicious);
    // Information findings never change the summary line.
    if (damage == 0 && suspicious == 0)
        out << "итог: база знаний в порядке\n";
    else
        out << "итог: ошибок " << damage << ", замечаний " << suspicious << '\n';
}

std::string groupedNumber(std::uint64_t value) {
    std::string digits = std::to_string(value);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A space goes before each digit that starts a group of three counted from the right:
        // 1234567 gives "1 234 567".
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ' ';
        out += digits[i];
    }
    return out;
}

std::string hex(std::uint32_t value, int digits) {
    char text[16];
    // `digits` is a minimum width: a value that needs more hex digits prints in full.
    std::snprintf(text, sizeof text, "0x%0*X", digits, value);
    return text;
}

}  // namespace klio::kliokb::check
