#pragma once
// The state that every window of a run shares. The program owns one and hands it to what
// needs it, so that each test can start from a fresh one.

#include <cstdint>

namespace klio {

using CatalogueCode = std::uint16_t;
using StudentCode = std::uint8_t;

constexpr CatalogueCode kNoCode = 0xFFFF;
constexpr StudentCode kNoStudent = 0xFF;
// importIndex when no import item is current.
constexpr int kNoImport = -1;

enum WorkMode : int {
    kModeDevelopment = 0,
    kModeStudy = 1,
    kModeSelfTest = 2,
    kModeRating = 3,
    kModeExternal = 4,  // desktop edition only
};

struct ProgramState {
    CatalogueCode currentCode = kNoCode;
    StudentCode currentStudent = kNoStudent;
    int workMode = kModeDevelopment;
    int currentField = 0;
    float runScore = 0.0f;
    bool testsTouched = false;
    bool lessonsTouched = false;
    // The list shows the progress report, whose rows stand for no slot.
    bool reportShown = false;
    // desktop edition
    int importIndex = kNoImport;
};

}  // namespace klio
