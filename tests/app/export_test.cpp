// Export without a screen: the layouts byte for byte in both code pages and both editions, the
// per-lesson file names, lessons without a text left out, and failures named in the report.

#include "app/export.h"

#include <sys/stat.h>
#include <unistd.h>

#include "app/lesson_draft.h"
#include "common/codepage.h"
#include "fixture.h"

namespace klio::app::test {
namespace {

namespace fs = std::filesystem;

// Lines ended by CR LF, in code page 866 or 1251.
std::string crlf(std::initializer_list<const char*> lines, bool oem = true) {
    // Each line gets its CR LF while still in UTF-8, and the whole text, terminators included, is
    // converted in one call, so an empty entry in `lines` becomes a bare "\r\n".
    std::string utf8;
    for (const char* l : lines) utf8 += std::string(l) + "\r\n";
    // `oem` picks code page 866 and otherwise 1251, matching the export.oem and export.ans files
    // that the tests read back.
    return oem ? cp::utf8ToCp866(utf8) : cp::utf8ToCp1251(utf8);
}

// Parameterised by edition, so every layout below is checked in both the Text and the Desktop
// edition.
class ExportTest : public AppTest, public ::testing::WithParamInterface<Edition> {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        // AppTest::SetUp has already opened a Text base, and open resets it before opening the
        // parameter's edition; anything bound to the old base would be left dangling.
        open(GetParam());
        // Each level's code is built from its parent's code plus the slot returned by the add
        // call, so the topic carries subject slot 0 and every lesson carries both.
        subject = code::make(kb->catalogue().addSubject(mem("Физика")));
        topic =
            code::make(code::subject(subject), kb->catalogue().addTopic(subject, mem("Механика")));
        // Kinematics has a two-line text, so its export ends with those two lines after one blank
        // separator line.
        kinematics = lesson("Кинематика", "Скорость\nУскорение");
    }
    // A lesson of the topic; with a text when `text` is given.
    CatalogueCode lesson(const char* name, const char* text = nullptr) {
        // The lesson goes under the fixture's `topic` member, so a test that reassigns `topic`
        // sends its later lessons there.
        const int slot = kb->catalogue().addLesson(topic, mem(name));
        const CatalogueCode c = code::make(code::subject(topic), code::topic(topic), slot);
        // Without a text no draft is saved, and the tests rely on such lessons being left out of
        // every export.
        if (text) LessonDraft(*kb, c).save(mem(text));
        return c;
    }
    // The braced options are passed in the order oneFile, oem, dir; the default "EXPORT" is
    // relative to the current directory, which is the temporary base.
    ExportReport run(CatalogueCode chosen, bool oneFile, bool oem, std::string dir = "EXPORT") {
        return exportLessons(*kb, chosen, {oneFile, oem, std::move(dir)});
    }

    CatalogueCode subject = kNoCode, topic = kNoCode, kinematics = kNoCode;
};

// For a single lesson the three head lines follow one another with no blank between them, and the
// file name depends only on the code page.
TEST_P(ExportTest, ALessonGoesToOneFileWhateverTheFileOption) {
    for (bool oem : {true, false}) {
        for (bool oneFile : {true, false}) {
            // Every pass writes into the same EXPORT directory, so the second pass for a code page
            // checks that the file is replaced and not appended to.
            const ExportReport report = run(kinematics, oneFile, oem);
            EXPECT_EQ(report.filesWritten, 1);
            EXPECT_TRUE(report.failed.empty());
            const std::string file = oem ? "EXPORT/export.oem" : "EXPORT/export.ans";
            EXPECT_EQ(readBytes(file), crlf({"Предмет :Физика", "Тема :Механика",
                                             "Урок :Кинематика", "", "Скорость", "Ускорение"},
                                            oem))
                << file;
        }
    }
    // Export may not leave the process in another working directory.
    EXPECT_EQ(fs::current_path(), dir());
}

// With a whole topic chosen, a blank line follows the topic head and each lesson head, and another
// separates the lessons; Динамика has no text and does not appear.
TEST_P(ExportTest, ATopicInOneFileLeavesOutLessonsWithoutText) {
    lesson("Динамика");  // no text
    lesson("Статика", "Равновесие");
    run(topic, true, true);
    EXPECT_EQ(readBytes("EXPORT/export.oem"),
              crlf({"Предмет :Физика", "Тема :Механика", "", "Урок :Кинематика", "", "Скорость",
                    "Ускорение", "", "Урок :Статика", "", "Равновесие"}));
}

TEST_P(ExportTest, ATopicWithoutTextsGivesTheTwoHeadLines) {
    const CatalogueCode empty =
        code::make(code::subject(subject), kb->catalogue().addTopic(subject, mem("Оптика")));
    // `topic` is reassigned so that lesson() puts Линзы under Оптика; Линзы has no text, so only
    // the two heads remain and no blank line follows them.
    topic = empty;
    lesson("Линзы");
    run(empty, true, false);
    EXPECT_EQ(readBytes("EXPORT/export.ans"), crlf({"Предмет :Физика", "Тема :Оптика"}, false));
}

// With a subject chosen, a topic with no lessons still gets its head, here as the last line with
// nothing after it.
TEST_P(ExportTest, ASubjectInOneFileKeepsTopicsWithoutLessons) {
    kb->catalogue().addTopic(subject, mem("Оптика"));
    run(subject, true, true);
    EXPECT_EQ(readBytes("EXPORT/export.oem"),
              crlf({"Предмет :Физика", "", "Тема :Механика", "", "Урок :Кинематика", "", "Скорость",
                    "Ускорение", "", "Тема :Оптика"}));
}

TEST_P(ExportTest, PerLessonFilesAreNamedByTheLessonCodeInHex) {
    // The name keeps the code without its lowest hex digit, in lowercase and with no leading
    // zeros: 0x0050 gives "5", 0x12AF gives "12a", and 0x0000 gives "0".
    EXPECT_EQ(perLessonFileName(0x0050, true), "expoem.5");
    EXPECT_EQ(perLessonFileName(0x12AF, true), "expoem.12a");
    // The prefix follows the code page: "expoem" for 866 and "expans" for 1251.
    EXPECT_EQ(perLessonFileName(0x0000, false), "expans.0");

    // Kinematics sits in slot 0 of topic 0 of subject 0, which is why its file is the "expans.0"
    // expected below.
    lesson("Динамика");  // no text: no file
    const CatalogueCode statics = lesson("Статика", "Равновесие");
    const std::string statName = perLessonFileName(statics, false);
    for (CatalogueCode chosen : {topic, subject}) {
        // The directory is emptied before each choice, so the listing shows only that run's files.
        fs::remove_all("EXPORT");
        const ExportReport report = run(chosen, false, false);
        EXPECT_EQ(report.filesWritten, 2);
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator("EXPORT")) names.push_back(e.path().filename());
        // directory_iterator gives no set order, so the names are sorted before they are compared.
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"expans.0", statName}));
        // A per-lesson file keeps the single-lesson layout even when a whole topic or subject was
        // chosen.
        EXPECT_EQ(
            readBytes("EXPORT/" + statName),
            crlf({"Предмет :Физика", "Тема :Механика", "Урок :Статика", "", "Равновесие"}, false));
    }
}

// With no subject chosen the plan is empty, nothing is written, and the target directory is not
// even created.
TEST_P(ExportTest, NothingWithoutASubject) {
    EXPECT_TRUE(planExport(*kb, kNoCode, true, true).empty());
    EXPECT_EQ(run(kNoCode, true, true).filesWritten, 0);
    EXPECT_FALSE(fs::exists("EXPORT"));
}

TEST_P(ExportTest, AnyDirectoryAbsoluteOrDeepIsMadeAndReused) {
    // Deeper than any path the system takes in one piece.
    std::string deep = (dir() / "Экспорт").string();
    while (deep.size() < 5000) deep += "/" + std::string(200, 'd');
    // The loop adds 200-character components until the path passes 5000 bytes, so export has to
    // create and enter the directories one component at a time.
    ASSERT_EQ(run(kinematics, true, true, deep).filesWritten, 1);
    // The second run meets the tree already in place and must reuse it, still reporting one file
    // written.
    ASSERT_EQ(run(kinematics, true, true, deep).filesWritten, 1);  // overwritten
    EXPECT_EQ(fs::current_path(), dir());
    // Followed piece by piece: the last directory holds the file.
    std::optional<kb::Directory> last = openHere();
    // lexically_relative yields Экспорт and then each 200-character component; opening each one
    // relative to the previous keeps every single call's path short.
    for (const auto& part : fs::path(deep).lexically_relative(dir())) {
        last = kb::Directory::open(part.string(), &*last);
        ASSERT_TRUE(last) << part;
    }
    EXPECT_EQ(kb::readFile(kb::systemEnv(), *last, "export.oem", 1000).bytes,
              crlf({"Предмет :Физика", "Тема :Механика", "Урок :Кинематика", "", "Скорость",
                    "Ускорение"}));
}

TEST_P(ExportTest, WhatCannotBeWrittenIsNamedOnceAndTheRestIsWritten) {
    // A regular file named EXPORT stands where the directory must go.
    writeBytes("EXPORT", "a file in the way");
    ExportReport report = run(kinematics, true, true);
    EXPECT_EQ(report.filesWritten, 0);
    // The blocked directory is named once, and no per-lesson entries are reported under it.
    EXPECT_EQ(report.failed, std::vector<std::string>{"EXPORT"});
    EXPECT_EQ(readBytes("EXPORT"), "a file in the way");

    const CatalogueCode statics = lesson("Статика", "Равновесие");
    // A directory where the first lesson's file should go cannot be replaced by it.
    fs::create_directories("out/" + perLessonFileName(kinematics, true));
    report = run(topic, false, true, "out");
    EXPECT_EQ(report.filesWritten, 1);
    EXPECT_EQ(report.failed,
              std::vector<std::string>{"out/" + perLessonFileName(kinematics, true)});
    EXPECT_TRUE(fs::is_regular_file("out/" + perLessonFileName(statics, true)));
    // Two entries: the blocking directory and the statics file, with nothing else left behind by
    // the failed write.
    EXPECT_EQ(std::distance(fs::directory_iterator("out"), fs::directory_iterator()), 2);
    // The text must carry the written count and the failed path, whatever else it says.
    const std::string told = describeExport(report, {false, true, "out"});
    EXPECT_NE(told.find("Записано файлов: 1"), std::string::npos);
    EXPECT_NE(told.find(report.failed[0]), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(BothEditions, ExportTest,
                         ::testing::Values(Edition::Text, Edition::Desktop));

}  // namespace
}  // namespace klio::app::test
