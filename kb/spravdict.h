#pragma once
// The index dictionary of the stores ("urok.spr", "test.spr"): 32-bit keys to 32-bit record
// offsets. Persistent form: a 16-bit count, then per entry the key and the value, 4 bytes each,
// little-endian; bytes after the last entry are ignored.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/endian.h"
#include "kb/key_table.h"

namespace klio {

// A 32-bit number used as key and as value. The dictionary finds entries by the whole key;
// hashValue() is the low 16 bits, the catalogue code, which names the node a key belongs to
// whatever the flag bits of a test key say.
class IntDWORD {
  public:
    constexpr IntDWORD() = default;
    constexpr explicit IntDWORD(std::uint32_t value) : value_(value) {}

    constexpr std::uint32_t value() const { return value_; }
    constexpr void setValue(std::uint32_t value) { value_ = value; }
    constexpr std::uint16_t hashValue() const { return static_cast<std::uint16_t>(value_); }
    constexpr bool operator==(const IntDWORD&) const = default;

  private:
    std::uint32_t value_ = 0;
};

struct SpravEntry {
    IntDWORD key;
    IntDWORD value;
};

// Iteration order is the order in which entries were added (a re-keyed entry keeps its place),
// so the same history of operations always writes the same bytes.
class TSpravDict {
  public:
    // Names one entry; stays valid until the next add or detach.
    using Handle = std::size_t;
    static constexpr std::size_t kMaxEntries = 0xFFFF;

    std::optional<Handle> lookup(IntDWORD key) const;
    // False (and nothing changes) when the key is present or the dictionary is full.
    bool add(IntDWORD key, IntDWORD value);
    void detach(Handle entry);

    IntDWORD key(Handle entry) const { return entries_[entry].key; }
    IntDWORD value(Handle entry) const { return entries_[entry].value; }
    void setValue(Handle entry, IntDWORD value) { entries_[entry].value = value; }
    // Changes a found entry's key in place. False when another entry already has the new key.
    bool setKey(Handle entry, IntDWORD key);

    std::size_t count() const { return slots_.size(); }
    bool empty() const { return slots_.empty(); }
    void clear();

    // Every live entry once, in iteration order.
    template <typename F>
    void forEach(F&& f) const {
        for (const auto& e : entries_)
            if (e.live) f(SpravEntry{e.key, e.value});
    }
    // Visits every live entry with its handle, so that the callee can change the value.
    template <typename F>
    void forEachHandle(F&& f) const {
        for (Handle h = 0; h < entries_.size(); ++h)
            if (entries_[h].live) f(h);
    }
    std::vector<SpravEntry> entries() const;

    void write(std::string& out) const;
    std::string bytes() const;
    // Reads into an empty dictionary; a key stored twice keeps its first value. A count that
    // runs past the end of the data leaves the dictionary empty and returns false.
    bool read(le::Reader& in);
    static TSpravDict fromBytes(const std::string& bytes);

  private:
    struct Slot {
        IntDWORD key;
        IntDWORD value;
        bool live = true;
    };
    void squeeze();

    std::vector<Slot> entries_;
    kb::KeyTable slots_;  // key -> handle
    std::size_t dead_ = 0;
};

}  // namespace klio
