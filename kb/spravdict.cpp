/*
 * Keeps the index entries in a vector in the order they were added, with slots_ mapping each live
 * key to its position. Detaching only marks a slot dead, and squeeze later compacts the vector and
 * rebuilds the map, which renumbers handles.
 */
#include "kb/spravdict.h"

namespace klio {

std::optional<TSpravDict::Handle> TSpravDict::lookup(IntDWORD key) const {
    const auto handle = slots_.find(key.value());
    if (!handle) return std::nullopt;
    return *handle;
}

bool TSpravDict::add(IntDWORD key, IntDWORD value) {
    if (slots_.size() >= kMaxEntries) return false;
    // The new handle is the position push_back is about to fill, taken before the push so that the
    // map and the vector agree.
    if (!slots_.insert(key.value(), static_cast<std::uint32_t>(entries_.size()))) return false;
    entries_.push_back(Slot{key, value, true});
    return true;
}

void TSpravDict::detach(Handle entry) {
    if (entry >= entries_.size() || !entries_[entry].live) return;
    slots_.erase(entries_[entry].key.value());
    entries_[entry].live = false;
    // Example: with 130 slots, the 66th detach makes dead_ 66, which is above both 64 and 65, so
    // squeeze runs and every earlier handle is renumbered.
    if (++dead_ > 64 && dead_ > entries_.size() / 2) squeeze();
}

bool TSpravDict::setKey(Handle entry, IntDWORD key) {
    Slot& slot = entries_[entry];
    if (slot.key == key) return true;
    // Checked before anything is erased, so a refused change leaves the old key still mapped to
    // this entry.
    if (slots_.contains(key.value())) return false;
    slots_.erase(slot.key.value());
    slots_.insert(key.value(), static_cast<std::uint32_t>(entry));
    slot.key = key;
    return true;
}

void TSpravDict::clear() {
    entries_.clear();
    slots_.clear();
    dead_ = 0;
}

// Drops detached slots once they are the majority, keeping the live entries' order.
void TSpravDict::squeeze() {
    std::vector<Slot> live;
    live.reserve(slots_.size());
    for (const auto& e : entries_)
        if (e.live) live.push_back(e);
    entries_ = std::move(live);
    slots_.clear();
    slots_.reserve(entries_.size());
    for (Handle h = 0; h < entries_.size(); ++h)
        slots_.insert(entries_[h].key.value(), static_cast<std::uint32_t>(h));
    dead_ = 0;
}

std::vector<SpravEntry> TSpravDict::entries() const {
    std::vector<SpravEntry> out;
    out.reserve(count());
    forEach([&](const SpravEntry& e) { out.push_back(e); });
    return out;
}

void TSpravDict::write(std::string& out) const {
    out.reserve(out.size() + 2 + 8 * count());
    le::append16(out, static_cast<std::uint16_t>(count()));
    forEach([&](const SpravEntry& e) {
        le::append32(out, e.key.value());
        le::append32(out, e.value.value());
    });
}

std::string TSpravDict::bytes() const {
    std::string out;
    write(out);
    return out;
}

bool TSpravDict::read(le::Reader& in) {
    const std::uint16_t n = in.u16();
    // Dividing the remaining bytes by 8 keeps the check free of overflow: a count of 10 needs at
    // least 80 more bytes.
    if (!in.ok() || in.remaining() / 8 < n) {
        clear();
        return false;
    }
    slots_.reserve(slots_.size() + n);
    entries_.reserve(entries_.size() + n);
    for (std::uint16_t i = 0; i < n; ++i) {
        const std::uint32_t key = in.u32();
        const std::uint32_t value = in.u32();
        // add's result is not checked, so a key already present is skipped and keeps its earlier
        // value.
        add(IntDWORD(key), IntDWORD(value));
    }
    return true;
}

TSpravDict TSpravDict::fromBytes(const std::string& bytes) {
    TSpravDict dict;
    le::Reader in(bytes);
    // read's result is dropped here; a failed read has already cleared the dictionary, so the
    // caller gets an empty one.
    dict.read(in);
    return dict;
}

}  // namespace klio
