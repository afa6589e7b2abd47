// Fills a directory with a full knowledge base for the kliokb benchmark: every slot named (8
// subjects × 15 topics × 15 lessons × 15 tests), every lesson with a 40-line text, every test
// written once, and a full register with marks.
//   klio_make_full_kb DIRECTORY

#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <string>

#include "common/codepage.h"
#include "common/notices.h"
#include "kb/catalogue.h"
#include "kb/env.h"
#include "kb/file_names.h"
#include "kb/lessonstore.h"
#include "kb/teststore.h"
#include "register/register.h"

namespace {

using namespace klio;

// Converts a UTF-8 literal to CP866 bytes. Every name and text below goes through it except the
// test names, which are plain digits.
std::string cp(const std::string& utf8) {
    return cp::utf8ToCp866(utf8);
}

// Lines differ in length: resize cuts or pads with 'x' to 50 + n % 29 bytes. For example, n = 0
// gives 50 bytes, n = 28 gives 78, and n = 29 wraps back to 50.
std::string textLine(int n) {
    std::string line = cp("Строка " + std::to_string(n) + " текста урока о знаниях и умениях ");
    line.resize(50 + n % 29, 'x');
    return line;
}

// Walks every slot with code::make of one to four indices: kSubjectSlots subjects, then kSlots
// topics, lessons and tests under each.
void nameCatalogue(Catalogue& catalogue) {
    for (int s = 0; s < kSubjectSlots; ++s) {
        catalogue.setName(Level::Subject, code::make(s), cp("Предмет " + std::to_string(s + 1)));
        for (int t = 0; t < kSlots; ++t) {
            catalogue.setName(Level::Topic, code::make(s, t), cp("Тема " + std::to_string(t + 1)));
            for (int l = 0; l < kSlots; ++l) {
                catalogue.setName(Level::Lesson, code::make(s, t, l),
                                  cp("Урок " + std::to_string(l + 1)));
                for (int k = 0; k < kSlots; ++k)
                    catalogue.setName(Level::Test, code::make(s, t, l, k), std::to_string(k + 1));
            }
        }
    }
}

// Both stores written whole, one record per lesson and per test.
bool writeStores(const kb::Directory& dir) {
    // The identity codec writes the CP866 bytes made by cp unchanged.
    const TextCodec codec = TextCodec::identity();
    std::string lessons, tests;
    TSpravDict lessonIndex, testIndex;
    for (int s = 0; s < kSubjectSlots; ++s) {
        for (int t = 0; t < kSlots; ++t) {
            for (int l = 0; l < kSlots; ++l) {
                const CatalogueCode lesson = code::make(s, t, l);
                TStringArray text;
                // Starting at i + l makes each lesson slot l begin its 40 lines at a different
                // length.
                for (int i = 0; i < 40; ++i) text.add(textLine(i + l));
                // The index entry takes the record's offset as the size of `lessons` before the
                // write. It must come before text.write, or the entry would point past the record.
                lessonIndex.add(LessonStore::lessonKey(lesson),
                                IntDWORD(static_cast<std::uint32_t>(lessons.size())));
                text.write(lessons, codec);
                for (int k = 0; k < kSlots; ++k) {
                    // Only every third test (k = 0, 3, 6, 9, 12) gets true as the third argument.
                    // Only the last slot, k = 14, gets false as the fourth.
                    TypeTest test(code::make(s, t, l, k), 120, k % 3 == 0, k != 14);
                    for (int i = 0; i < 3; ++i) test.task.add(textLine(i + k));
                    test.answer.add(cp("Ответ ") + std::to_string(k));
                    test.hint.add(textLine(k));
                    // Same rule as for lessons: the offset is taken before test.write appends the
                    // record.
                    testIndex.add(test.key(), IntDWORD(static_cast<std::uint32_t>(tests.size())));
                    test.write(tests, codec);
                }
            }
        }
    }
    kb::Env& env = kb::systemEnv();
    // The && chain stops at the first failed replacement and returns false. Files already replaced
    // by then stay replaced.
    return kb::replaceFile(env, dir, kb::kLessonRecordsFile, lessons) &&
           kb::replaceFile(env, dir, kb::kLessonIndexFile, lessonIndex.bytes()) &&
           kb::replaceFile(env, dir, kb::kTestRecordsFile, tests) &&
           kb::replaceFile(env, dir, kb::kTestIndexFile, testIndex.bytes());
}

// Fills kSlots groups of kSlots students, numbered g * kSlots + s + 1. Group g marks subject g %
// 8, and student s marks topic s. The mark (g + l) % 4 stays in 0..3; for example, g = 9 and l = 2
// give subject 1 and mark 3.
void fillRegister(Register& journal) {
    for (int g = 0; g < kSlots; ++g) {
        journal.setGroupName(student::make(g), cp("Группа " + std::to_string(g + 1)));
        for (int s = 0; s < kSlots; ++s) {
            const StudentCode who = student::make(g, s);
            journal.setStudentName(who, cp("Студент " + std::to_string(g * kSlots + s + 1)));
            for (int l = 0; l < kSlots; ++l)
                journal.setMark(who, code::make(g % 8, s, l), (g + l) % 4);
        }
    }
}

}  // namespace

// Exits with 2 on a wrong argument count, 1 when the directory or the stores fail, and 0
// otherwise.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: klio_make_full_kb DIRECTORY\n";
        return 2;
    }
    std::error_code ec;
    std::filesystem::create_directories(argv[1], ec);
    // The directory is opened only when create_directories reports no error. An existing directory
    // also gives no error.
    const auto dir = ec ? std::nullopt : kb::Directory::open(argv[1]);
    if (!dir) {
        std::cerr << "klio_make_full_kb: " << argv[1] << ": cannot enter\n";
        return 1;
    }
    SilentNotices notices;
    NoRefresh refresh;
    ProgramState state;
    const KbContext context{notices, refresh, state, TextCodec::identity(), kb::systemEnv(), *dir};
    Catalogue catalogue(kb::kCatalogueFile, context);
    Register journal(kb::kRegisterFile, context);
    nameCatalogue(catalogue);
    fillRegister(journal);
    // The stores are built in memory and written whole after the catalogue and register are
    // filled.
    if (!writeStores(*dir)) {
        std::cerr << "klio_make_full_kb: the stores could not be written\n";
        return 1;
    }
    return 0;
}
