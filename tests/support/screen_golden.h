#pragma once
// Whole-screen comparisons for the text-mode tests: the headless screen rendered as text and
// compared with a golden file kept beside the tests, so that a test states what the user sees
// rather than copying the code's coordinates back.
//
// The text holds the characters, one framed row per screen row, then the cursor, then (where a
// test asks for it) the attributes: each cell a letter standing for its colour attribute, the
// letters given in order of first appearance and listed in a legend with their values.
//
// KLIO_UPDATE_GOLDEN=1 writes the screens as they are into the golden files, for a change of
// the screen made on purpose; look at `git diff` before committing them. It is refused under CI.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/required_tool.h"
#include "tests/support/tempdir.h"
#include "tui/headless.h"

namespace klio::testing {

enum class ScreenLayers { Characters, CharactersAndAttributes };

inline std::string renderScreen(const tui::HeadlessBackend& screen, ScreenLayers layers) {
    std::string out;
    const std::vector<std::string> rows = screen.lines();
    for (const std::string& row : rows) out += "|" + row + "|\n";
    const auto cursor = screen.cursor();
    out += cursor ? "cursor " + std::to_string(cursor->x) + "," + std::to_string(cursor->y) + "\n"
                  : std::string("cursor hidden\n");
    if (layers == ScreenLayers::Characters) return out;

    const tui::TPoint size = screen.size();
    std::map<std::uint8_t, char> letters;
    std::string legend;
    std::string cells;
    for (int y = 0; y < size.y; ++y) {
        cells += '|';
        for (int x = 0; x < size.x; ++x) {
            const std::uint8_t attr = screen.cell(x, y).attr;
            auto [it, added] = letters.try_emplace(attr, static_cast<char>('A' + letters.size()));
            if (added) {
                char value[8];
                std::snprintf(value, sizeof value, "%c=%02X ", it->second, attr);
                legend += value;
            }
            cells += it->second;
        }
        cells += "|\n";
    }
    if (!legend.empty()) legend.pop_back();
    return out + "attributes " + legend + "\n" + cells;
}

namespace golden_detail {

inline std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The rows that differ, each as the golden has it and as the screen shows it.
inline std::string describeDifference(const std::string& want, const std::string& got) {
    const std::vector<std::string> a = splitLines(want);
    const std::vector<std::string> b = splitLines(got);
    std::ostringstream out;
    int shown = 0;
    for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        const std::string* wantLine = i < a.size() ? &a[i] : nullptr;
        const std::string* gotLine = i < b.size() ? &b[i] : nullptr;
        if (wantLine && gotLine && *wantLine == *gotLine) continue;
        if (++shown > 12) {
            out << "  (more rows differ)\n";
            break;
        }
        out << "  line " << i + 1 << "\n    golden: " << (wantLine ? *wantLine : "(none)")
            << "\n    screen: " << (gotLine ? *gotLine : "(none)") << "\n";
    }
    return out.str();
}

inline bool updating() {
    const char* update = std::getenv("KLIO_UPDATE_GOLDEN");
    return update && std::string_view(update) == "1";
}

}  // namespace golden_detail

// Compares `actual` with the golden file `path`; with KLIO_UPDATE_GOLDEN=1 (not under CI) the
// file is written instead.
inline ::testing::AssertionResult matchesGolden(const std::string& actual,
                                                const std::filesystem::path& path) {
    if (golden_detail::updating()) {
        if (underCi()) {
            return ::testing::AssertionFailure() << "KLIO_UPDATE_GOLDEN is refused under CI";
        }
        std::filesystem::create_directories(path.parent_path());
        const std::filesystem::path fresh = path.string() + ".new";
        writeBytes(fresh.string(), actual);
        std::filesystem::rename(fresh, path);
        std::cerr << "golden screen written: " << path.string() << '\n';
        return ::testing::AssertionSuccess();
    }
    if (!std::filesystem::exists(path)) {
        return ::testing::AssertionFailure()
               << "no golden screen " << path.string()
               << " (KLIO_UPDATE_GOLDEN=1 writes it); the screen is:\n"
               << actual;
    }
    const std::string want = readBytes(path.string());
    if (want == actual) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "the screen differs from " << path.string() << ":\n"
           << golden_detail::describeDifference(want, actual)
           << "If the change is meant, rewrite the golden files with KLIO_UPDATE_GOLDEN=1 and "
              "check them with git diff.";
}

}  // namespace klio::testing
