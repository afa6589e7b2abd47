#pragma once
// For the export and import tests: the two commands run in the current directory with their
// output captured, the bytes of every file of a directory, and the stores' content in a form
// two knowledge bases can be compared by.

#include <filesystem>
#include <map>
#include <string>

#include "kb/catalogue.h"
#include "kb/lessonstore.h"
#include "kb/teststore.h"
#include "kliokb/commands.h"
#include "tests/kliokb/captured.h"
#include "tests/support/base_dir.h"
#include "tests/support/tempdir.h"

namespace klio::testing {

inline kliokb::Captured exportHere(const std::string& output = {}) {
    return kliokb::capturedHere([&](kliokb::Io& io, const kliokb::KnowledgeDir& kd) {
        return kliokb::runExport(io, kd, output);
    });
}

inline kliokb::Captured importHere(const std::string& text, bool terminal = false) {
    return kliokb::capturedHere(
        [&](kliokb::Io& io, const kliokb::KnowledgeDir& kd) {
            return kliokb::runImport(io, kd, text, "f.md");
        },
        terminal);
}

// Every file of `dir` (not below it) with its bytes.
inline std::map<std::string, std::string> filesOf(const std::filesystem::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        files[entry.path().filename().string()] = readBytes(entry.path().string());
    return files;
}

inline void copyDemoTo(const std::filesystem::path& dir) {
    for (const auto& entry : std::filesystem::directory_iterator(KLIO_DEMO_DIR))
        std::filesystem::copy_file(entry.path(), dir / entry.path().filename());
}

// What the knowledge base of the current directory holds, read through the data layer: the
// catalogue's names and, per index key (flags included), the record it points at.
struct StoreContent {
    std::string catalogue;
    std::map<std::uint32_t, TStringArray> lessons;
    std::map<std::uint32_t, TypeTest> tests;
    bool operator==(const StoreContent&) const = default;
};

// A transfer file of `subjects` × `topics` × `lessons` lessons of 40 lines with `tests` tests
// each, as export writes it (8, 15, 15, 15: a full knowledge base).
inline std::string generatedTransferText(int subjects, int topics, int lessons, int tests) {
    std::string out = "<!-- База знаний KLIO: формат kliokb 1 -->\n";
    constexpr int kLessonLines = 40;
    for (int s = 0; s < subjects; ++s) {
        out += "\n# Предмет: Предмет " + std::to_string(s) + "\n";
        for (int t = 0; t < topics; ++t) {
            out += "\n## Тема: Тема " + std::to_string(t) + "\n";
            for (int l = 0; l < lessons; ++l) {
                const std::string name =
                    std::to_string(s) + "." + std::to_string(t) + "." + std::to_string(l);
                out += "\n### Урок: Урок " + name + "\n\nТекст:\n";
                for (int i = 0; i < kLessonLines; ++i)
                    out += "> Строка " + std::to_string(i) + " урока " + name +
                           ": текст текст текст текст текст\n";
                for (int k = 0; k < tests; ++k)
                    out += "\n#### Тест: " + std::to_string(k + 1) +
                           "\n\nВремя: " + std::to_string(30 + k) +
                           "\nПовышенная сложность: " + (k % 3 == 0 ? "да" : "нет") +
                           "\nГотов: " + (k % 4 == 0 ? "нет" : "да") + "\nЗадание:\n> Задача " +
                           std::to_string(k) + " урока " + name + "\n> вторая строка\nОтвет:\n> " +
                           std::to_string(k * 7) + "\nПодсказка:\n> Подумайте\n";
            }
        }
    }
    return out;
}

inline StoreContent storeContent() {
    SilentNotices notices;
    ProgramState state;
    StoreContent content;
    content.catalogue = readBytes("predmets.txt");
    const LessonStore lessons(notices, state, TextCodec::identity(), kb::systemEnv(),
                              testing::here());
    lessons.loadIndex().forEach([&](const SpravEntry& e) {
        content.lessons[e.key.value()] = lessons.readLesson(e.value.value()).value();
    });
    const TestStore tests(notices, state, TextCodec::identity(), kb::systemEnv(), testing::here());
    tests.loadIndex().forEach([&](const SpravEntry& e) {
        content.tests[e.key.value()] = tests.readTest(e.value.value()).value();
    });
    return content;
}

}  // namespace klio::testing
