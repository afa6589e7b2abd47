/*
 * Tests for the catalogue of names kept in one fixed-size file laid out as nested blocks: subjects
 * hold topics, topics hold lessons, and lessons hold tests. Each name is addressed by a 16-bit
 * code with one hex digit per level, and an F digit leaves that level unchosen. The tests drive a
 * Catalogue over a file in the fixture's directory and read the raw bytes back to check offsets,
 * code pages and terminators. The fixture's recorders catch each notice shown and each refresh
 * sent. Several Catalogue objects and the lesson and test stores open the same file, so a write by
 * one is seen by another.
 */
#include "kb/catalogue.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "common/codepage.h"
#include "kb/lessonstore.h"
#include "kb/teststore.h"
#include "kb_fixture.h"

namespace klio {
namespace {

using testing::Refresh;

constexpr const char* kFile = "predmets.txt";

class CatalogueTest : public testing::KbTest {
  protected:
    // Each call opens the same file with the fixture's recorders and state. The codec, identity by
    // default, converts names between the caller's code page and the file's, as
    // NamesCrossBetweenEditions shows.
    Catalogue make(TextCodec codec = TextCodec::identity()) {
        return Catalogue(kFile, KbContext{notices, refresh, state, codec, kb::systemEnv(), here()});
    }
    // Converts a UTF-8 literal to code page 866, the form that identity-codec names take in the
    // file.
    static std::string oem(const std::string& utf8) { return cp::utf8ToCp866(utf8); }
};

TEST_F(CatalogueTest, StartingInAnEmptyDirectoryCreatesAnEmptyCatalogue) {
    auto cat = make();
    // A missing file is created at its full size of 179320 zero bytes, 8 subject blocks of 22415
    // bytes each, and all-zero names read as empty.
    EXPECT_EQ(slurp(kFile), std::string(179320, '\0'));
    EXPECT_EQ(cat.subjectName(0x0FFF), "");
    EXPECT_EQ(cat.testName(0x7EEE), "");
    EXPECT_TRUE(cat.isSubjectEmpty(0x0FFF));
    EXPECT_TRUE(notices.seen.empty());
}

TEST_F(CatalogueTest, ExistingFileIsKept) {
    // A full-size file with three bytes at its start; if the catalogue recreated the file, subject
    // 0 would read empty.
    std::string file(179320, '\0');
    file.replace(0, 3, "abc");
    spit(kFile, file);
    auto cat = make();
    EXPECT_EQ(cat.subjectName(0x0FFF), "abc");
}

TEST_F(CatalogueTest, FirstSubjectIsWrittenAtOffsetZeroInCodePage866) {
    auto cat = make();
    const std::string name = oem("Физика");
    // Slot 0 is the first free subject slot, so the current code becomes subject 0 with its other
    // three digits F.
    EXPECT_EQ(cat.addSubject(name), 0);
    EXPECT_EQ(state.currentCode, 0x0FFF);
    const std::string file = slurp(kFile);
    ASSERT_EQ(file.size(), 179320u);
    // The name's code-page-866 bytes, padded with zeros to the 65-byte field, and nothing else in
    // the file changed.
    EXPECT_EQ(file.substr(0, 65),
              testing::bytes({0x94, 0xA8, 0xA7, 0xA8, 0xAA, 0xA0}) + std::string(59, '\0'));
    EXPECT_EQ(file.substr(65), std::string(179320 - 65, '\0'));
    // The refresh names the level, the slot, the name and true for an add; a removal sends false
    // with an empty name.
    EXPECT_EQ(refresh.seen, (std::vector<Refresh>{{Level::Subject, 0, name, true}}));
}

// Many names in one write: all go in, or none when one slot is no longer free (another
// program added there since the names were planned).
TEST_F(CatalogueTest, AddNamesWritesAllOrNothing) {
    auto cat = make();
    using N = Catalogue::NewName;
    const std::vector<N> names = {{Level::Subject, code::make(0), "s"},
                                  {Level::Topic, code::make(0, 3), "t"},
                                  {Level::Lesson, code::make(0, 3, 14), "l"},
                                  {Level::Test, code::make(0, 3, 14, 2), "12"}};
    // Subject, topic, lesson and test are written together, each at its full code.
    EXPECT_EQ(cat.addNames(names), Catalogue::BatchResult::Added);
    EXPECT_EQ(cat.topicName(code::make(0, 3)), "t");
    EXPECT_EQ(cat.lessonName(code::make(0, 3, 14)), "l");
    EXPECT_EQ(cat.testName(code::make(0, 3, 14, 2)), "12");

    const std::string before = slurp(kFile);
    // Subject slot 1 is free, but topic 3 of subject 0 is already taken, so neither name is
    // written.
    EXPECT_EQ(cat.addNames({{Level::Subject, code::make(1), "new"},
                            {Level::Topic, code::make(0, 3), "taken"}}),
              Catalogue::BatchResult::SlotTaken);
    // A test field is two bytes wide, so a three-byte name is refused as SlotTaken as well.
    EXPECT_EQ(cat.addNames({{Level::Test, code::make(0, 3, 14, 5), "123"}}),
              Catalogue::BatchResult::SlotTaken)
        << "a name longer than its field";
    // Batch refusals leave the file byte for byte as it was and show no notice.
    EXPECT_EQ(slurp(kFile), before);
    EXPECT_TRUE(notices.seen.empty());
}

TEST_F(CatalogueTest, AddWritesTheSlotIntoItsNibbleOfCurrentCode) {
    auto cat = make();
    cat.addSubject("s");
    // Sets the current code explicitly, so the asserts that follow show each add rewriting only
    // its own digit.
    state.currentCode = 0x0FFF;
    EXPECT_EQ(cat.addTopic(0x0FFF, "t"), 0);
    EXPECT_EQ(cat.addTopic(0x0FFF, "u"), 1);
    // The two topics take slots 0 and 1, and the last add writes 1 into the topic digit, turning
    // 0x0FFF into 0x01FF.
    EXPECT_EQ(state.currentCode, 0x01FF);
    EXPECT_EQ(cat.addLesson(0x01FF, "l"), 0);
    // Tests are added under the lesson's code 0x010F; slot 1 in the test digit gives 0x0101.
    EXPECT_EQ(cat.addTest(0x010F, "1"), 0);
    EXPECT_EQ(cat.addTest(0x010F, "2"), 1);
    EXPECT_EQ(state.currentCode, 0x0101);
    EXPECT_EQ(cat.testName(0x0101), "2");
    EXPECT_EQ(refresh.seen.back(), (Refresh{Level::Test, 1, "2", true}));
}

TEST_F(CatalogueTest, NamesThatFillTheFieldHaveNoTerminator) {
    auto cat = make();
    const std::string full(65, 'N');
    // 65 bytes fill a subject field exactly; 66 bytes do not fit and give -1.
    EXPECT_EQ(cat.addSubject(full), 0);
    EXPECT_EQ(cat.addSubject(std::string(66, 'N')), -1);
    EXPECT_EQ(slurp(kFile)[65], '\0');  // the first topic name, not a terminator
    // Topic 0's name now follows the subject's 65 bytes directly, so reading the subject must stop
    // at the field's end rather than at a zero byte.
    cat.setName(Level::Topic, 0x00FF, "T");
    EXPECT_EQ(cat.subjectName(0x0FFF), full);
    EXPECT_EQ(cat.topicName(0x00FF), "T");
    EXPECT_EQ(cat.addLesson(0x00FF, std::string(65, 'L')), 0);
    EXPECT_EQ(cat.addTest(0x000F, "12"), 0);
    // A test field holds two bytes: "12" fits with no terminator, while "123" gives 15, the
    // failure value below subject level, where subjects give -1.
    EXPECT_EQ(cat.addTest(0x000F, "123"), 15);
    EXPECT_EQ(cat.testName(0x0000), "12");
}

TEST_F(CatalogueTest, FieldOffsetsFollowTheNestedBlocks) {
    auto cat = make();
    // Subject 2, topic 1, lesson 4 and test 0, then the very last slot, 0x7EEE.
    cat.setName(Level::Subject, 0x2FFF, "s");
    cat.setName(Level::Topic, 0x21FF, "t");
    cat.setName(Level::Lesson, 0x214F, "l");
    cat.setName(Level::Test, 0x2140, "k");
    cat.setName(Level::Test, 0x7EEE, "zz");
    const std::string file = slurp(kFile);
    ASSERT_EQ(file.size(), 179320u);
    // Subject s starts at 22415·s: 65 name bytes, then 15 topic blocks of 1490 (65 + 15·1490 =
    // 22415). A topic block is 65 name bytes plus 15 lesson blocks of 95 (65 + 15·95 = 1490), and
    // a lesson block is 65 name bytes plus 15 two-byte test names.
    EXPECT_EQ(file[22415 * 2], 's');
    EXPECT_EQ(file[22415 * 2 + 65 + 1490], 't');
    // 130 covers the subject's and the topic's names, 65 bytes each, which come before the lesson
    // blocks.
    EXPECT_EQ(file[22415 * 2 + 1490 + 130 + 95 * 4], 'l');
    EXPECT_EQ(file[22415 * 2 + 1490 + 95 * 4 + 195], 'k');
    // Test 14 of lesson 14 of topic 14 of subject 7 lands at offset 179318, so its two bytes end
    // the file.
    EXPECT_EQ(file.substr(179318), "zz");
}

TEST_F(CatalogueTest, FreeSlotsAreReusedAndDuplicatesAreLookedForAmongSiblingsOnly) {
    auto cat = make();
    cat.setName(Level::Subject, 0x0FFF, "a");
    cat.setName(Level::Subject, 0x2FFF, "b");
    // Slots 0 and 2 are taken, so the first free slot, 1, is chosen.
    EXPECT_EQ(cat.addSubject("c"), 1);
    EXPECT_EQ(cat.addTopic(0x0FFF, oem("Физика")), 0);
    // The same topic name under another subject is no duplicate.
    EXPECT_EQ(cat.addTopic(0x1FFF, oem("Физика")), 0);
    // A name that differs only in the case of its first letter is not taken as a duplicate here.
    EXPECT_EQ(cat.addTopic(0x1FFF, oem("физика")), 1);
    EXPECT_TRUE(notices.seen.empty());
}

TEST_F(CatalogueTest, DeletedSubjectSlotIsReused) {
    auto cat = make();
    cat.addSubject("a");
    cat.addTopic(0x0FFF, "t");
    // The subject still has a topic, so the removal is refused and the name stays.
    cat.remove(Level::Subject, 0x0FFF);
    EXPECT_EQ(cat.subjectName(0x0FFF), "a");
    cat.remove(Level::Topic, 0x00FF);
    cat.remove(Level::Subject, 0x0FFF);
    EXPECT_EQ(cat.subjectName(0x0FFF), "");
    EXPECT_EQ(refresh.seen.back(), (Refresh{Level::Subject, 0, "", false}));
    // The freed slot 0 is again the first free one.
    EXPECT_EQ(cat.addSubject("b"), 0);
}

TEST_F(CatalogueTest, NamesCrossBetweenEditions) {
    // Two catalogues on the same file: one converts names to and from code page 1251, the other
    // passes bytes as they are.
    auto windows = make(TextCodec::ansi());
    const std::string ansi = cp::utf8ToCp1251("Ёжик в тумане");
    EXPECT_EQ(windows.addSubject(ansi), 0);
    EXPECT_EQ(windows.subjectName(0x0FFF), ansi);
    auto dos = make();
    // The name written through the 1251 codec is stored in code page 866, as the identity reader
    // shows.
    EXPECT_EQ(dos.subjectName(0x0FFF), oem("Ёжик в тумане"));
    dos.setName(Level::Topic, 0x00FF, oem("Тема"));
    EXPECT_EQ(windows.topicName(0x00FF), cp::utf8ToCp1251("Тема"));
    // A duplicate is found across the code pages too.
    EXPECT_EQ(windows.addTopic(0x0FFF, cp::utf8ToCp1251("Тема")), 15);
}

TEST_F(CatalogueTest, DeleteLessonAndTestDropTheirIndexEntries) {
    auto cat = make();
    cat.setName(Level::Subject, 0x1FFF, "s");
    cat.setName(Level::Topic, 0x12FF, "t");
    cat.setName(Level::Lesson, 0x123F, "l");
    cat.setName(Level::Test, 0x1235, "5");
    // The lesson and test stores share the state and the directory with the catalogue, so a
    // removal can check and drop their index entries.
    LessonStore lessons(notices, state, TextCodec::identity(), kb::systemEnv(), here());
    TestStore tests(notices, state, TextCodec::identity(), kb::systemEnv(), here());
    auto lessonIndex = lessons.loadIndex();
    ASSERT_TRUE(lessons.appendLesson(lessonIndex, 0x123F, textToLines("x")));
    ASSERT_TRUE(lessons.saveIndex(lessonIndex));
    auto testIndex = tests.loadIndex();
    TypeTest t(0x1235, 300, 1, 1);
    ASSERT_TRUE(tests.appendTest(testIndex, t, 0, 0));
    ASSERT_TRUE(tests.saveIndex(testIndex));

    // The lesson and its index entry are kept while test 0x1235 is still under it; this refusal
    // gives the one notice the test expects.
    cat.remove(Level::Lesson, 0x123F);  // still has a test
    EXPECT_TRUE(lessons.findLesson(lessons.loadIndex(), 0x123F));
    // Removing the test drops both its index entry and its name, which leaves the lesson free to
    // go.
    cat.remove(Level::Test, 0x1235);
    EXPECT_FALSE(tests.findTest(tests.loadIndex(), 0x1235));
    EXPECT_EQ(cat.testName(0x1235), "");
    cat.remove(Level::Lesson, 0x123F);
    EXPECT_FALSE(lessons.findLesson(lessons.loadIndex(), 0x123F));
    EXPECT_EQ(cat.lessonName(0x123F), "");
    ASSERT_EQ(notices.seen.size(), 1u);
    EXPECT_EQ(notices.seen[0].tmText, "Сначала удалите из урока тесты");
}

TEST_F(CatalogueTest, ShortOrGarbageFileNeverCrashesAndReadsMissingBytesAsZero) {
    // The seven bytes become subject 0's name, and every byte past them reads as zero.
    spit(kFile, "garbage");
    auto cat = make();
    EXPECT_EQ(cat.subjectName(0x0FFF), "garbage");
    EXPECT_EQ(cat.testName(0x7EEE), "");
    // 0x8FFF names subject 8, past the 8 blocks, and the read gives an empty name instead of
    // failing.
    EXPECT_EQ(cat.subjectName(0x8FFF), "");  // slots 8..14 lie past the end of the file
    // Slot 0 is taken by the garbage, so the add gets slot 1.
    EXPECT_EQ(cat.addSubject("x"), 1);
    EXPECT_TRUE(notices.seen.empty());
    // The loaded image reads the same file, which now holds "x" at subject 1.
    auto image = cat.load();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->subjectName(0x1FFF), "x");
    EXPECT_EQ(image->subjectName(0x9FFF), "");
}

TEST_F(CatalogueTest, ImageAnswersAsTheFileDoes) {
    auto cat = make();
    cat.addSubject("s");
    cat.addTopic(0x0FFF, "t");
    cat.addLesson(0x00FF, "l");
    cat.addTest(0x000F, "1");
    // A copy of the file read in one go; its lookups answer like the catalogue's own.
    const auto image = cat.load();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->subjectName(0x0FFF), "s");
    EXPECT_EQ(image->topicName(0x00FF), "t");
    EXPECT_EQ(image->lessonName(0x000F), "l");
    EXPECT_EQ(image->testName(0x0000), "1");
    EXPECT_EQ(image->name(Level::Topic, 0x00FF), "t");
    EXPECT_EQ(image->name(Level::Test, 0x0000), "1");
    EXPECT_FALSE(image->isSubjectEmpty(0x0FFF));
    EXPECT_FALSE(image->isLessonEmpty(0x000F));
    // Topic 1 of subject 0 has no name, so it counts as empty.
    EXPECT_TRUE(image->isTopicEmpty(0x01FF));
    EXPECT_EQ(image->topicName(0x0FFF), "");  // no topic chosen
    // With the file gone, load gives nothing and reports the open failure.
    std::filesystem::remove(kFile);
    EXPECT_FALSE(cat.load());
    EXPECT_EQ(notices.seen.back().tmText, "Не могу открыть файл predmets.txt");
}

TEST_F(CatalogueTest, SetWithACodeThatNamesNoSlotWritesNothing) {
    auto cat = make();
    const std::string before = slurp(kFile);
    // 0x0FFF in the topic digit means topic 15, whose offset, 65 + 15·1490 = 22415, is where
    // subject 1's name starts.
    cat.setName(Level::Topic, 0x0FFF, "x");  // topic 15 would be the next subject's name
    // Subject 15 lies beyond the 8 subject blocks.
    cat.setName(Level::Subject, 0xFFFF, "x");
    EXPECT_EQ(slurp(kFile), before);
    // Each of the two refused calls shows one notice.
    ASSERT_EQ(notices.seen.size(), 2u);
    EXPECT_EQ(notices.seen[0].tmText, "Некорректный код");
}

// ---- every row of the failure table ----

struct FailureRow {
    const char* situation;
    std::function<void(Catalogue&)> setup;
    std::function<int(Catalogue&)> action;  // the neutral result, or kNoResult
    int result;
    // The single notice the row must produce, compared as a whole.
    Notice expected;
};

// The result recorded for actions whose call returns nothing; it differs from every slot number
// and from -1 and 15.
constexpr int kNoResult = 1000;

// Builds a notice whose two texts are the same and whose fourth field is empty.
Notice same(const char* title, const char* text, WinIcon icon) {
    return Notice{title, text, text, std::nullopt, icon};
}

// Fills all 8 subject slots, 0 to 7, so a further addSubject finds no room.
void fillSubjects(Catalogue& c) {
    for (int s = 0; s < 8; ++s) c.setName(Level::Subject, code::make(s), "s" + std::to_string(s));
}
// Subject 0 with its 15 topics in slots 0 to 14; F is no slot, as
// SetWithACodeThatNamesNoSlotWritesNothing shows.
void fillTopics(Catalogue& c) {
    c.setName(Level::Subject, 0x0FFF, "s");
    for (int t = 0; t < 15; ++t) c.setName(Level::Topic, code::make(0, t), "t" + std::to_string(t));
}
// Each fill builds on the one before it, so lesson 0 of topic 0 and its tests sit under full
// parents.
void fillLessons(Catalogue& c) {
    fillTopics(c);
    for (int l = 0; l < 15; ++l)
        c.setName(Level::Lesson, code::make(0, 0, l), "l" + std::to_string(l));
}
void fillTests(Catalogue& c) {
    fillLessons(c);
    for (int k = 0; k < 15; ++k) c.setName(Level::Test, code::make(0, 0, 0, k), std::to_string(k));
}
void noSetup(Catalogue&) {}
// Leaves the catalogue no file to open, for rows that test open failures or checks made before any
// read.
void removeFile(Catalogue&) {
    std::filesystem::remove(kFile);
}

std::vector<FailureRow> failureRows() {
    using enum WinIcon;
    const std::string longName(66, 'x');
    // Wraps a call that returns nothing into an action that returns kNoResult.
    auto act = [](auto f) {
        return [f](Catalogue& c) {
            f(c);
            return kNoResult;
        };
    };
    // Each row gives a label, a setup, the action and its expected result, and the one notice it
    // must produce. The result is -1 for subjects, 15 for lower levels and kNoResult for calls
    // that return nothing.
    return {
        {"set name too long",
         noSetup,
         act([=](Catalogue& c) { c.setName(Level::Subject, 0x0FFF, longName); }),
         kNoResult,
         {"Сообщение", "Слишком длинное имя", "Слишком длинное имя", "Сообщение", Stop}},
        {"set test name too long",
         noSetup,
         act([](Catalogue& c) { c.setName(Level::Test, 0, "abc"); }),
         kNoResult,
         {"Ошибка!", "Слишком длинное имя", "Слишком длинное имя", "Ошибка", Stop}},
        {"cannot open for writing", removeFile,
         act([](Catalogue& c) { c.setName(Level::Lesson, 0x000F, "x"); }), kNoResult,
         same("Сообщение", "Не могу открыть файл predmets.txt: файла нет", Stop)},
        {"cannot open for reading", removeFile, act([](Catalogue& c) { c.subjectName(0x0FFF); }),
         kNoResult, same("Сообщение", "Не могу открыть файл predmets.txt", Exclamation)},
        {"topicName without topic", noSetup, act([](Catalogue& c) { c.topicName(0x0FFF); }),
         kNoResult, same("Внимание!", "Вы пытаетесь выбрать тему при невыбранном предмете", Stop)},
        {"lessonName without lesson", noSetup, act([](Catalogue& c) { c.lessonName(0x00FF); }),
         kNoResult, same("Внимание", "Вы пытаетесь выбрать урок при невыбранной теме", Stop)},
        {"testName with a 0xF nibble", noSetup, act([](Catalogue& c) { c.testName(0x000F); }),
         kNoResult, same("Сообщение", "Некорректный код", Stop)},
        {"addSubject empty", noSetup, [](Catalogue& c) { return c.addSubject(""); }, -1,
         same("Сообщение", "Слишком короткое или длинное имя предмета", Stop)},
        {"addSubject duplicate",
         fillTopics,
         [](Catalogue& c) { return c.addSubject("s"); },
         -1,
         {"Сообщение", "Больше фантазии! Предмет с таким именем уже есть",
          "Дублированное название предмета", std::nullopt, Information}},
        {"addSubject full",
         fillSubjects,
         [](Catalogue& c) { return c.addSubject("new"); },
         -1,
         {"Переполнение", "Больше предметов добавить нельзя", "Больше предметов добавить нельзя",
          "Переполнение", Information}},
        {"addTopic no subject", noSetup, [](Catalogue& c) { return c.addTopic(0xF0FF, "t"); }, 15,
         same("Внимание!", "Не выбран предмет", Stop)},
        {"addTopic too long", noSetup, [=](Catalogue& c) { return c.addTopic(0x0FFF, longName); },
         15, same("Сообщение", "Слишком короткое или длинное имя темы", Stop)},
        {"addTopic duplicate",
         fillTopics,
         [](Catalogue& c) { return c.addTopic(0x0FFF, "t3"); },
         15,
         {"Сообщение", "Больше фантазии! Тема с таким именем уже есть",
          "Дублированное название темы", std::nullopt, Information}},
        {"addTopic full",
         fillTopics,
         [](Catalogue& c) { return c.addTopic(0x0FFF, "new"); },
         15,
         {"Переполнение", "Больше тем добавить нельзя", "Больше тем добавить нельзя",
          "Переполнение", Information}},
        {"addLesson no topic", noSetup, [](Catalogue& c) { return c.addLesson(0x0FFF, "l"); }, 15,
         same("Сообщение", "Не выбрана тема", Stop)},
        {"addLesson empty", noSetup, [](Catalogue& c) { return c.addLesson(0x00FF, ""); }, 15,
         same("Сообщение", "Слишком короткое или длинное имя урока", Stop)},
        {"addLesson duplicate",
         fillLessons,
         [](Catalogue& c) { return c.addLesson(0x00FF, "l14"); },
         15,
         {"Сообщение", "Больше фантазии! Урок с таким именем уже есть",
          "Дублированное название урока", std::nullopt, Information}},
        {"addLesson full",
         fillLessons,
         [](Catalogue& c) { return c.addLesson(0x00FF, "new"); },
         15,
         {"Переполнение", "Больше уроков добавить нельзя", "Больше уроков добавить нельзя",
          "Переполнение", Information}},
        {"addTest no lesson", noSetup, [](Catalogue& c) { return c.addTest(0x00FF, "1"); }, 15,
         same("Сообщение", "Не выбран урок", Stop)},
        {"addTest too long", noSetup, [](Catalogue& c) { return c.addTest(0x000F, "123"); }, 15,
         same("Сообщение", "Слишком короткое или длинное имя теста", Stop)},
        {"addTest duplicate",
         fillTests,
         [](Catalogue& c) { return c.addTest(0x000F, "0"); },
         15,
         {"Сообщение", "Больше фантазии! Тест с таким именем уже есть",
          "Дублированное название теста", std::nullopt, Information}},
        {"addTest full",
         fillTests,
         [](Catalogue& c) { return c.addTest(0x000F, "99"); },
         15,
         {"Переполнение", "Больше тестов добавить нельзя", "Больше тестов добавить нельзя",
          "Переполнение", Information}},
        // With the file gone, a check that read names would report the open failure first.
        {"deleteSubject no subject", removeFile,
         act([](Catalogue& c) { c.remove(Level::Subject, 0xFFFF); }), kNoResult,
         same("Сообщение", "Не выбран предмет", Exclamation)},
        {"deleteSubject with topics",
         fillTopics,
         act([](Catalogue& c) { c.remove(Level::Subject, 0x0FFF); }),
         kNoResult,
         {"Внимание!", "Сначала удалите из предмета темы",
          "Удаление возможно при пустом списке тем", std::nullopt, Information}},
        {"deleteTopic no topic", removeFile,
         act([](Catalogue& c) { c.remove(Level::Topic, 0x0FFF); }), kNoResult,
         same("Сообщение", "Не выбрана тема", Exclamation)},
        {"deleteTopic with lessons",
         fillLessons,
         act([](Catalogue& c) { c.remove(Level::Topic, 0x00FF); }),
         kNoResult,
         {"Сообщение", "Сначала удалите из темы уроки",
          "Удаление возможно при пустом списке уроков", std::nullopt, Information}},
        {"deleteLesson no lesson", removeFile,
         act([](Catalogue& c) { c.remove(Level::Lesson, 0x00FF); }), kNoResult,
         same("Внимание!", "Не выбран урок", Exclamation)},
        {"deleteLesson with tests",
         fillTests,
         act([](Catalogue& c) { c.remove(Level::Lesson, 0x000F); }),
         kNoResult,
         {"Сообщение", "Сначала удалите из урока тесты",
          "Удаление возможно при пустом списке тестов", std::nullopt, Information}},
        {"deleteTest no test", removeFile, act([](Catalogue& c) { c.remove(Level::Test, 0x000F); }),
         kNoResult, same("Сообщение", "Не выбран тест", Exclamation)},
    };
}

TEST_F(CatalogueTest, EveryFailureIsReportedInBothEditionsFormsAndChangesNothing) {
    const auto rows = failureRows();
    // The count guards against a row being dropped from the table.
    ASSERT_EQ(rows.size(), 29u);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.situation);
        // Each row starts from no file and a default state, so make() recreates an empty file
        // before setup runs.
        std::filesystem::remove(kFile);
        state = ProgramState{};
        auto cat = make();
        row.setup(cat);
        // The snapshot is taken after setup, so only the action's effect is compared, and a
        // missing file must stay missing.
        const std::string before = exists(kFile) ? slurp(kFile) : "(missing)";
        // Notices and refreshes from setup are cleared, so only the action's own are counted.
        notices.seen.clear();
        refresh.seen.clear();
        EXPECT_EQ(row.action(cat), row.result);
        ASSERT_EQ(notices.seen.size(), 1u);
        EXPECT_EQ(notices.seen[0], row.expected);
        EXPECT_EQ(exists(kFile) ? slurp(kFile) : "(missing)", before);
        EXPECT_TRUE(refresh.seen.empty());
        // A refused call leaves the current code at kNoCode.
        EXPECT_EQ(state.currentCode, kNoCode);
    }
}

TEST_F(CatalogueTest, AnUnreadableFileIsReportedOnceByAnAdd) {
    auto cat = make();
    // The file disappears after the catalogue has created it.
    std::filesystem::remove(kFile);
    // The add gives -1 and exactly one notice, with the Exclamation icon the open-failure rows
    // also use.
    EXPECT_EQ(cat.addSubject("x"), -1);
    ASSERT_EQ(notices.seen.size(), 1u);
    EXPECT_EQ(notices.seen[0].winIcon, WinIcon::Exclamation);
}

}  // namespace
}  // namespace klio
