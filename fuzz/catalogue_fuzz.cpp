// The catalogue over any "predmets.txt": every getter of the file and of its in-memory image,
// in both editions' code pages, must agree and stay within the name fields.

#include "common/codepage.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/work_directory.h"
#include "kb/catalogue.h"

namespace {

using namespace klio;

struct Editions {
    SilentNotices notices;
    NoRefresh refresh;
    ProgramState state;
    Catalogue dos{
        "predmets.txt",
        {notices, refresh, state, TextCodec::identity(), kb::systemEnv(), fuzz::workDirectory()}};
    Catalogue windows{
        "predmets.txt",
        {notices, refresh, state, TextCodec::ansi(), kb::systemEnv(), fuzz::workDirectory()}};
};

// One name through both editions and the image: the same bytes, each within its field.
void checkName(const std::string& dos, const std::string& windows, const std::string& image,
               std::size_t width) {
    FUZZ_CHECK(dos.size() <= width);
    FUZZ_CHECK(dos.find('\0') == std::string::npos);
    FUZZ_CHECK(dos == image);
    FUZZ_CHECK(windows == cp::cp866ToCp1251(dos));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::enterWorkDir();
    fuzz::writeFile("predmets.txt", std::string_view(reinterpret_cast<const char*>(data), size));
    static Editions* editions = new Editions;
    Catalogue& dos = editions->dos;
    Catalogue& windows = editions->windows;

    const auto image = dos.load();
    FUZZ_CHECK(image.has_value());
    constexpr std::size_t kName = Catalogue::kNameWidth;

    // The image alone, over every code: cheap, so it walks the whole tree.
    for (int s = 0; s < 8; ++s) {
        image->isSubjectEmpty(code::make(s));
        for (int t = 0; t < 15; ++t) {
            image->isTopicEmpty(code::make(s, t));
            for (int l = 0; l < 15; ++l) {
                FUZZ_CHECK(image->lessonName(code::make(s, t, l)).size() <= kName);
                image->isLessonEmpty(code::make(s, t, l));
                for (int k = 0; k < 15; ++k)
                    FUZZ_CHECK(image->testName(code::make(s, t, l, k)).size() <=
                               Catalogue::kTestNameWidth);
            }
        }
    }

    // The file getters open the file at each call: subjects and topics everywhere, lessons and
    // tests under one topic the input chooses.
    const int pickS = size > 0 ? data[0] % 8 : 0;
    const int pickT = size > 1 ? data[1] % 15 : 0;
    const int pickL = size > 2 ? data[2] % 15 : 0;
    for (int s = 0; s < 8; ++s) {
        const CatalogueCode c = code::make(s);
        checkName(dos.subjectName(c), windows.subjectName(c), image->subjectName(c), kName);
        FUZZ_CHECK(dos.isSubjectEmpty(c) == image->isSubjectEmpty(c));
        for (int t = 0; t < 15; ++t) {
            const CatalogueCode ct = code::make(s, t);
            checkName(dos.topicName(ct), windows.topicName(ct), image->topicName(ct), kName);
        }
    }
    const CatalogueCode topic = code::make(pickS, pickT);
    FUZZ_CHECK(dos.isTopicEmpty(topic) == image->isTopicEmpty(topic));
    for (int l = 0; l < 15; ++l) {
        const CatalogueCode cl = code::make(pickS, pickT, l);
        checkName(dos.lessonName(cl), windows.lessonName(cl), image->lessonName(cl), kName);
    }
    const CatalogueCode lesson = code::make(pickS, pickT, pickL);
    FUZZ_CHECK(dos.isLessonEmpty(lesson) == image->isLessonEmpty(lesson));
    for (int k = 0; k < 15; ++k) {
        const CatalogueCode ck = code::make(pickS, pickT, pickL, k);
        checkName(dos.testName(ck), windows.testName(ck), image->testName(ck),
                  Catalogue::kTestNameWidth);
    }

    // Codes that name nothing are refused with an empty name.
    for (CatalogueCode bad : {kNoCode, code::make(pickS), code::make(pickS, pickT),
                              CatalogueCode(0xF123), code::make(pickS, pickT, pickL)}) {
        if (!code::hasSubject(bad) || code::topic(bad) == code::kNone)
            FUZZ_CHECK(dos.topicName(bad).empty());
        if (code::lesson(bad) == code::kNone || code::topic(bad) == code::kNone)
            FUZZ_CHECK(dos.lessonName(bad).empty());
        if (code::test(bad) == code::kNone) FUZZ_CHECK(dos.testName(bad).empty());
    }
    return 0;
}
