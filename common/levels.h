#pragma once
// The six levels of the selection, in chain order, and where each keeps its slot: subject,
// topic, lesson and test in the nibbles of a CatalogueCode (from the high nibble down), group
// and student in the nibbles of a StudentCode. A nibble of 15 means nothing chosen there.

#include <algorithm>
#include <string_view>

#include "common/state.h"

namespace klio {

// How many subjects a knowledge base holds, and how many topics, lessons, tests, groups and
// students sit under one parent.
constexpr int kSubjectSlots = 8;
constexpr int kSlots = 15;
// The slot value that means "none".
constexpr int kNoSlot = 0xF;

enum class Level { Subject, Topic, Lesson, Test, Group, Student };
constexpr int kLevelCount = 6;

constexpr bool inCatalogue(Level level) {
    return level <= Level::Test;
}
// The first and the last level of the level's chain (subject..test or group..student).
constexpr Level chainHead(Level level) {
    return inCatalogue(level) ? Level::Subject : Level::Group;
}
constexpr Level chainEnd(Level level) {
    return inCatalogue(level) ? Level::Test : Level::Student;
}
constexpr bool headsChain(Level level) {
    return level == chainHead(level);
}
constexpr Level parentOf(Level level) {
    return static_cast<Level>(static_cast<int>(level) - 1);
}
// The slots a level lists: 8 subjects, 15 of everything else.
constexpr int slotCount(Level level) {
    return level == Level::Subject ? kSubjectSlots : kSlots;
}

// Bit position of the level's nibble in its code word.
constexpr int slotShift(Level level) {
    switch (level) {
        case Level::Subject:
            return 12;
        case Level::Topic:
            return 8;
        case Level::Lesson:
        case Level::Group:
            return 4;
        default:
            return 0;
    }
}
constexpr int slotIn(Level level, unsigned word) {
    return static_cast<int>((word >> slotShift(level)) & 0xFu);
}
// `word` with the level's nibble replaced by `slot` (0..15).
constexpr unsigned withSlotIn(Level level, unsigned word, int slot) {
    const int shift = slotShift(level);
    return (word & ~(0xFu << shift)) | ((static_cast<unsigned>(slot) & 0xFu) << shift);
}

// A name no list could tell from a free slot: empty, or only blanks and control characters
// (the bytes every code page of ours keeps at the same place).
constexpr bool isBlankName(std::string_view name) {
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return static_cast<unsigned char>(c) <= 0x20; });
}

}  // namespace klio
