// Builds the demo knowledge base in an empty directory through the data layer:
//   klio_make_demo DIRECTORY [HELP_TXT]
// Any failure the data layer reports is printed and ends the run with status 1.

#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <string>

#include "common/codepage.h"
#include "data/demo/demo_content.h"
#include "kb/catalogue.h"
#include "kb/directory.h"
#include "kb/env.h"
#include "kb/file_names.h"
#include "kb/lessonstore.h"
#include "kb/stringarray.h"
#include "kb/teststore.h"
#include "register/register.h"

namespace {

using namespace klio;

// Every notice the data layer raises is printed to stderr and sets failed; build returns !failed
// at the end, so a notice from a call whose return value still looked successful also fails the
// run.
class FailingNotices final : public Notices {
  public:
    void report(const Notice& notice) override {
        std::cerr << "klio_make_demo: " << notice.tmTitle << ": " << notice.tmText << "\n";
        failed = true;
    }
    bool failed = false;
};

std::string cp866(const std::string& utf8) {
    return cp::utf8ToCp866(utf8);
}

// Lesson and test texts end every line with '\n'; only the last one is dropped before textToLines,
// so "a\nb\n" reaches it as "a\nb".
TStringArray linesOf(const std::string& utf8) {
    std::string text = cp866(utf8);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return textToLines(text);
}

// Every string is converted to code page 866 before it reaches the data layer, which is why the
// identity codec fits here. The catalogue entries come first, because lesson texts and tests are
// stored under their codes. The indexes are saved once, after all appends. The register is built
// last, since its marks name catalogue slots.
bool build(const kb::Directory& dir) {
    FailingNotices notices;
    NoRefresh refresh;
    ProgramState state;
    const TextCodec codec = TextCodec::identity();
    const KbContext context{notices, refresh, state, codec, kb::systemEnv(), dir};
    Register journal(kb::kRegisterFile, context);
    Catalogue catalogue(kb::kCatalogueFile, context);
    LessonStore lessons(context);
    TestStore tests(context);
    TSpravDict lessonIndex;
    TSpravDict testIndex;

    for (const auto& subject : demo::demoSubjects()) {
        const int s = catalogue.addSubject(cp866(subject.name));
        if (s < 0) return false;
        for (const auto& topic : subject.topics) {
            const int t = catalogue.addTopic(code::make(s), cp866(topic.name));
            if (t == code::kNone) return false;
            for (const auto& lesson : topic.lessons) {
                const int l = catalogue.addLesson(code::make(s, t), cp866(lesson.name));
                if (l == code::kNone) return false;
                const CatalogueCode lessonCode = code::make(s, t, l);
                if (!lessons.appendLesson(lessonIndex, lessonCode, linesOf(lesson.text)))
                    return false;
                for (const auto& test : lesson.tests) {
                    const int k = catalogue.addTest(lessonCode, cp866(test.name));
                    if (k == code::kNone) return false;
                    // Seconds are narrowed to 16 bits, and hard and ready are stored as 0 or 1.
                    TypeTest record(code::make(s, t, l, k),
                                    static_cast<std::uint16_t>(test.seconds), test.hard ? 1 : 0,
                                    test.ready ? 1 : 0);
                    record.task = linesOf(test.task);
                    record.answer = linesOf(test.answer);
                    record.hint = linesOf(test.hint);
                    if (!tests.appendTest(testIndex, record, 0, 0)) return false;
                }
            }
        }
    }
    // Both indexes are filled by the appends above and written only here, so an early return
    // leaves no index saved.
    if (!lessons.saveIndex(lessonIndex) || !tests.saveIndex(testIndex)) return false;

    for (const auto& group : demo::demoGroups()) {
        const int g = journal.addGroup(cp866(group.name));
        if (g < 0) return false;
        for (const auto& student : group.students) {
            const int n = journal.addStudent(student::make(g), cp866(student.name));
            if (n == student::kNone) return false;
            for (const auto& m : student.marks) {
                // Marks 2..5 are stored shifted down by two: a mark of 5 is passed as 3, and a
                // mark of 2 as 0.
                if (!journal.setMark(student::make(g, n), code::make(m.subject, m.topic, m.lesson),
                                     m.mark - 2))
                    return false;
            }
        }
    }
    return !notices.failed;
}

}  // namespace

// Exit status is 2 for a missing argument, 1 for any failure, and 0 when the base (and the
// optional help file) are in place.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: klio_make_demo DIRECTORY [HELP_TXT]\n";
        return 2;
    }
    namespace fs = std::filesystem;
    const fs::path dir = argv[1];
    std::error_code ec;
    // Always from scratch: the demo must not grow on top of an earlier build's files.
    fs::remove_all(dir, ec);
    fs::create_directories(dir, ec);
    // create_directories resets ec, so only a failure to create the directory skips the open
    // attempt.
    const auto opened = ec ? std::nullopt : kb::Directory::open(dir.string());
    if (!opened) {
        std::cerr << "klio_make_demo: cannot use " << dir << "\n";
        return 1;
    }
    if (!build(*opened)) return 1;
    if (argc > 2) {
        // The help file is copied only after the knowledge base is complete, and any existing
        // help.txt is replaced.
        fs::copy_file(argv[2], dir / "help.txt", fs::copy_options::overwrite_existing, ec);
        if (ec) {
            std::cerr << "klio_make_demo: cannot copy " << argv[2] << ": " << ec.message() << "\n";
            return 1;
        }
    }
    return 0;
}
