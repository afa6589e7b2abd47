// kliokb import: every kind of fault of a file named on its line with nothing written, an
// update that stores only what changed, a second import that changes nothing, and the lenient
// parts of the grammar.

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <sstream>

#include "app/knowledge_base.h"
#include "common/codepage.h"
#include "kb/compaction.h"
#include "kb/kb_lock.h"
#include "kliokb/exit_status.h"
#include "kliokb/transfer_apply.h"
#include "kliokb/transfer_plan.h"
#include "kliokb/transfer_reader.h"
#include "kliokb/transfer_source.h"
#include "tests/kliokb/transfer_fixtures.h"
#include "tests/support/base_dir.h"
#include "tests/support/kb_content.h"

namespace klio::kliokb {
namespace {

using testing::filesOf;
using testing::importHere;
using testing::ScopedTempDir;

// Concatenates `piece` `times` times, so a zero or negative count gives an empty string; the
// bad-file cases use it for an 80-letter line and for 65536 text lines.
std::string repeated(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

const std::string kLenses = "# Предмет: Физика\n## Тема: Оптика\n### Урок: Линзы\n";

// The tests of the file "Линзы" holds: test 1 made hard, test 2 as stored.
const std::string kTestsOfLenses =
    "#### Тест: 1\nВремя: 60\nПовышенная сложность: да\nГотов: да\n"
    "Задание:\n> Столица России?\nОтвет:\n> Москва\nПодсказка:\n> На М\n"
    "#### Тест: 2\nВремя: 60\nПовышенная сложность: нет\nГотов: да\n"
    "Задание:\n> Столица России?\nОтвет:\n> Москва\nПодсказка:\n> На М\n";

// Physics / Optics with the lessons "Линзы" (text "Старый текст", tests 1 and 2, ready) and
// "Призмы" (text "Тот же текст").
class ImportTest : public testing::TempDirTest {
  protected:
    // The base is built through app::KnowledgeBase and its stores, and every one of these objects
    // is local, so they are all destroyed before the test body runs its import against the
    // directory.
    void SetUp() override {
        TempDirTest::SetUp();
        SilentNotices notices;
        NoRefresh refresh;
        ProgramState state;
        app::KnowledgeBase kb(app::Edition::Text, notices, refresh, state, kb::systemEnv(),
                              testing::openHere());
        // The lesson code from makeLesson comes first, so both tests belong to "Линзы". "Призмы"
        // is then the lesson whose number addLesson returns under subject 0, topic 0.
        const CatalogueCode lenses = testing::makeLesson(kb);
        testing::addTest(kb, lenses, {"1"});
        testing::addTest(kb, lenses, {"2"});
        const CatalogueCode prisms =
            code::make(0, 0, kb.catalogue().addLesson(code::make(0, 0), cp::utf8ToCp866("Призмы")));
        LessonStore lessons = kb.lessonStore();
        TSpravDict index;
        // An ASSERT that fails in SetUp stops SetUp, and gtest then skips the test body, so no
        // case runs against a half-built base.
        ASSERT_TRUE(
            lessons.appendLesson(index, lenses, textToLines(cp::utf8ToCp866("Старый текст"))));
        ASSERT_TRUE(
            lessons.appendLesson(index, prisms, textToLines(cp::utf8ToCp866("Тот же текст"))));
    }
};

// One refused file: `what` becomes the instance name, `text` is the whole file, `line` is the
// 1-based line the message must name, and `message` is the text after "f.md:<line>: ".
struct BadFile {
    const char* what;
    std::string text;
    int line;
    std::string message;
};

// The trailing space lets each case append the kind of name: "урока", "предмета" or "теста".
const std::string kTooLongName = "Слишком короткое или длинное имя ";
const std::string kOutsideField =
    "строка текста не под полем «Текст:», «Задание:», «Ответ:» или «Подсказка:»";

// Each parameter starts from the base ImportTest builds, so limits such as lessons per topic count
// the lessons already stored.
class ImportBadFile : public ImportTest, public ::testing::WithParamInterface<BadFile> {};

// Refusal is checked three ways: the failure status, an empty stdout, and stderr holding exactly
// the error line followed by the "nothing written" line. The directory listing is also compared
// before and after the import.
TEST_P(ImportBadFile, IsRefusedOnItsLineWithNothingWritten) {
    const BadFile& c = GetParam();
    const auto before = filesOf(dir());
    const Captured run = importHere(c.text);
    EXPECT_EQ(run.status, kFailure);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "kliokb: f.md:" + std::to_string(c.line) + ": " + c.message +
                           "\nkliokb: f.md: ничего не записано\n");
    EXPECT_EQ(filesOf(dir()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Each, ImportBadFile,
    ::testing::Values(
        BadFile{"unknown line", kLenses + "Что-то\n", 4, "непонятная строка"},
        BadFile{"text line with no field", kLenses + "> текст\n", 4, kOutsideField},
        BadFile{"a blank line ends a text", kLenses + "Текст:\n> a\n\n> b\n", 7, kOutsideField},
        BadFile{"lesson name of 66",
                "# Предмет: Физика\n## Тема: Оптика\n### Урок: " + std::string(66, 'x') + "\n", 3,
                kTooLongName + "урока"},
        BadFile{"empty subject name", "# Предмет:\n", 1, kTooLongName + "предмета"},
        BadFile{"test name of 3", kLenses + "#### Тест: 123\n", 4, kTooLongName + "теста"},
        BadFile{"equal topics", "# Предмет: Физика\n## Тема: А\n## Тема: А\n", 3,
                "Больше фантазии! Тема с таким именем уже есть"},
        // Optics has 2 lessons: the 14th new one is the 16th.
        BadFile{"16 lessons in a topic",
                "# Предмет: Физика\n## Тема: Оптика\n" +
                    [] {
                        std::string s;
                        for (char c = 'a'; c < 'a' + 14; ++c)
                            s += "### Урок: " + std::string(1, c) + "\n";
                        return s;
                    }(),
                16, "Больше уроков добавить нельзя"},
        BadFile{"9 subjects",
                [] {
                    std::string s;
                    for (char c = 'a'; c < 'a' + 8; ++c)
                        s += "# Предмет: " + std::string(1, c) + "\n";
                    return s;
                }(),
                8, "Больше предметов добавить нельзя"},
        BadFile{"line of 80", kLenses + "Текст:\n> " + repeated("ж", 80) + "\n", 5,
                "строка длиннее 79 знаков"},
        BadFile{"65 536 lines", kLenses + "Текст:\n" + repeated(">\n", 65536), 4 + 65536,
                "в тексте больше 65535 строк"},
        BadFile{"time 32768", kLenses + "#### Тест: 1\nВремя: 32768\n", 5,
                "Время для теста задано не верно."},
        BadFile{"time not a number", kLenses + "#### Тест: 1\nВремя: 1.5\n", 5,
                "Время для теста задано не верно."},
        BadFile{"flag neither yes nor no", kLenses + "#### Тест: 1\nГотов: возможно\n", 5,
                "после «Готов:» должно стоять «да» или «нет»"},
        BadFile{"character outside 866", "# Предмет: Физика €\n", 1,
                "знак «€» (U+20AC) нельзя сохранить в базе знаний (кодировка 866)"},
        BadFile{"a zero character", kLenses + "Текст:\n> a␀\n", 5,
                "знак «␀» (U+2400) нельзя сохранить в базе знаний (кодировка 866)"},
        BadFile{"not UTF-8", kLenses + "Текст:\n> \xff\n", 5, "неверная последовательность UTF-8"},
        BadFile{"topic outside a subject", "## Тема: Оптика\n", 1,
                "тема вне предмета: перед ней нет строки «# Предмет: …»"},
        BadFile{"test outside a lesson", "# Предмет: Физика\n## Тема: Оптика\n#### Тест: 1\n", 3,
                "тест вне урока: перед ним нет строки «### Урок: …»"},
        BadFile{"field twice", kLenses + "#### Тест: 1\nЗадание:\n> a\nЗадание:\n", 7,
                "поле «Задание:» задано дважды"},
        BadFile{"field outside a test", kLenses + "Время: 5\n", 4,
                "поле «Время:» вне теста: перед ним нет строки «#### Тест: …»"},
        BadFile{"lesson text after its tests", kLenses + "#### Тест: 1\nТекст:\n", 5,
                "текст урока стоит после его тестов: он должен идти сразу за заголовком урока"},
        BadFile{"CR LF line ends", "# Предмет: Физика\r\n## Тема: Оптика\r\n\r\nЧто-то\r\n", 4,
                "непонятная строка"}),
    [](const auto& info) {
        // gtest instance names allow only letters, digits and '_', so every other character
        // becomes '_'; for example "lesson name of 66" becomes "lesson_name_of_66".
        std::string name;
        for (const char c : std::string(info.param.what)) name += std::isalnum(c) ? c : '_';
        return name;
    });

TEST_F(ImportTest, ShowsTheFirstTwentyErrorsAndCountsTheRest) {
    const Captured run = importHere(repeated("?\n", 25));
    EXPECT_EQ(run.status, kFailure);
    std::string expected;
    for (int line = 1; line <= 20; ++line)
        expected += "kliokb: f.md:" + std::to_string(line) + ": непонятная строка\n";
    expected += "kliokb: f.md: и ещё ошибок: 5\nkliokb: f.md: ничего не записано\n";
    EXPECT_EQ(run.err, expected);
}

// With no base yet, neither kind of refusal may create any file. This covers a reading error and a
// plan error: 16 lessons in one topic are too many even with nothing stored.
TEST(ImportIntoEmptyDirectory, AFileWithAnErrorLeavesItEmpty) {
    ScopedTempDir dir(ScopedTempDir::Enter);
    std::string sixteenLessons = "# Предмет: Физика\n## Тема: Оптика\n";
    for (int i = 0; i < 16; ++i) sixteenLessons += "### Урок: " + std::to_string(i) + "\n";
    for (const std::string& text : {std::string("# Предмет: Физика\nЧто-то\n"), sixteenLessons}) {
        EXPECT_EQ(importHere(text).status, kFailure);
        EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << text;
    }
}

// Returns the number of bytes the record takes when written with the identity codec, which is what
// a compacted store holds for each live record.
template <typename Record>
std::size_t recordSize(const Record& record) {
    std::string bytes;
    record.write(bytes, TextCodec::identity());
    return bytes.size();
}

// Against the SetUp base, the file changes the text of "Линзы" and makes test 1 hard, while test 2
// and the text of "Призмы" match what is stored. That gives one lesson and one test updated, and
// nothing added.
TEST_F(ImportTest, StoresOnlyWhatChangedAndASecondImportChangesNothing) {
    const std::string file = kLenses + "Текст:\n> Новый текст\n" + kTestsOfLenses +
                             "### Урок: Призмы\nТекст:\n> Тот же текст\n";

    Captured run = importHere(file);
    ASSERT_EQ(run.status, kSuccess) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out,
              "Добавлено: предметов 0, тем 0, уроков 0, тестов 0; обновлено: уроков 1, тестов 1\n");
    const TStringArray newText = textToLines(cp::utf8ToCp866("Новый текст"));
    SilentNotices notices;
    ProgramState state;
    // Fresh store objects read the files from disk, so the check sees what the import wrote rather
    // than any state held in memory.
    EXPECT_EQ(LessonStore(notices, state, TextCodec::identity(), kb::systemEnv(), testing::here())
                  .lessonText(0x000F),
              newText);
    const TestStore tests(notices, state, TextCodec::identity(), kb::systemEnv(), testing::here());
    const TSpravDict index = tests.loadIndex();
    // Two index entries remain, so the changed test was updated in place and not added as a third
    // test.
    EXPECT_EQ(index.count(), 2u);
    ASSERT_TRUE(index.lookup(testKey(0x0000, true, true)));

    // The second import must leave every file byte for byte as it was, so records equal to the
    // stored ones are not even appended again.
    const auto afterFirst = filesOf(dir());
    run = importHere(file);
    ASSERT_EQ(run.status, kSuccess) << run.err;
    EXPECT_EQ(run.out,
              "Добавлено: предметов 0, тем 0, уроков 0, тестов 0; обновлено: уроков 0, тестов 0\n");
    EXPECT_EQ(filesOf(dir()), afterFirst);
}

// Both the lesson store and the test store changed here. Each file's size must equal the sum of
// its live records' sizes, which means no superseded record is left in either file.
TEST_F(ImportTest, AloneWithTheBaseItCompactsTheStoresItChanged) {
    ASSERT_EQ(importHere(kLenses + "Текст:\n> Новый текст\n" + kTestsOfLenses).status, kSuccess);
    // One record per index entry is left in each store.
    const testing::StoreContent content = testing::storeContent();
    std::size_t liveLessons = 0, liveTests = 0;
    for (const auto& [key, text] : content.lessons) liveLessons += recordSize(text);
    for (const auto& [key, test] : content.tests) liveTests += recordSize(test);
    EXPECT_EQ(std::filesystem::file_size("urok.txt"), liveLessons);
    EXPECT_EQ(std::filesystem::file_size("test.txt"), liveTests);
}

// A stored text that does not read (its record cut off) is replaced by the file's, not kept as
// if another program had saved it.
TEST_F(ImportTest, ReplacesATextWhoseRecordIsDamaged) {
    // Cutting urok.txt to one byte truncates the stored records. The import must still succeed,
    // and the export must show the file's text.
    std::filesystem::resize_file("urok.txt", 1);
    const Captured run = importHere(kLenses + "Текст:\n> Из файла\n");
    EXPECT_EQ(run.status, kSuccess) << run.err;
    EXPECT_NE(testing::exportHere().out.find("> Из файла"), std::string::npos);
}

TEST_F(ImportTest, ReadsWhatEditorsMakeOfTheFileAndFillsFieldsLeftOut) {
    // Editors' habits tried in one file: a UTF-8 byte-order mark, an HTML comment line, CR LF
    // endings, text lines with no space or two spaces after '>', control-picture characters and a
    // trailing tab. The file also has a test that gives only "Готов:" and an empty "Задание:".
    const std::string file = "\xEF\xBB\xBF<!-- правлено вручную -->\r\n" + kLenses +
                             "Текст:\r\n>без пробела\r\n>  два пробела\r\n> упр.␁␟␡\t\r\n"
                             "#### Тест: 3\r\nГотов: да\r\nЗадание:\r\n";
    // In this run stderr holds only the progress line for the single lesson. Counts: the text of
    // "Линзы" changed (one lesson updated), and test 3 is new (one test added).
    const Captured run = importHere(file, true);
    ASSERT_EQ(run.status, kSuccess) << run.err;
    EXPECT_EQ(run.err, "\rУроков: 1 из 1\n");
    EXPECT_EQ(run.out,
              "Добавлено: предметов 0, тем 0, уроков 0, тестов 1; обновлено: уроков 1, тестов 0\n");
    SilentNotices notices;
    ProgramState state;
    TStringArray expected;
    // Only one space after '>' is dropped, so "  два пробела" keeps one leading space. The
    // pictures ␁, ␟ and ␡ are stored as bytes 0x01, 0x1f and 0x7f, and the tab survives while the
    // CR is stripped.
    for (const char* line : {"без пробела", " два пробела", "упр.\x01\x1f\x7f\t"})
        expected.add(cp::utf8ToCp866(line));
    EXPECT_EQ(LessonStore(notices, state, TextCodec::identity(), kb::systemEnv(), testing::here())
                  .lessonText(0x000F),
              expected);
    const auto test =
        TestStore(notices, state, TextCodec::identity(), kb::systemEnv(), testing::here())
            .test(0x0002);
    ASSERT_TRUE(test);
    // Fields left out take their defaults: the default time, not hard. "Готов: да" gives ready 1.
    EXPECT_EQ(test->time, kDefaultTestTime);
    EXPECT_EQ(test->hard, 0);
    EXPECT_EQ(test->ready, 1);
    EXPECT_EQ(test->task.count(), 0u) << "a text given with no lines has none";
    EXPECT_EQ(test->answer, textToLines(""));
    EXPECT_EQ(test->hint, textToLines(""));
}

// More records than one locked step of a store takes: every batch is stored.
TEST(ImportIntoEmptyDirectory, ALargeFileComesBackExactly) {
    ScopedTempDir dir(ScopedTempDir::Enter);
    const std::string file = testing::generatedTransferText(1, 3, 15, 15);
    const Captured run = importHere(file);
    ASSERT_EQ(run.status, kSuccess) << run.err;
    EXPECT_EQ(run.out,
              "Добавлено: предметов 1, тем 3, уроков 45, тестов 675; обновлено: уроков 0, тестов "
              "0\n");
    EXPECT_EQ(testing::exportHere().out, file);
}

// A store that cannot be written stops the import after the steps before it; the message says
// what was written and what was not, and the same import run again completes the base.
TEST(ImportIntoEmptyDirectory, AStoppedImportSaysWhatWasWrittenAndARerunCompletesIt) {
    // A directory named like a store cannot be written as a file. Blocking urok.txt shows the
    // names are written before the lesson texts; blocking test.txt shows the texts are written
    // before the tests.
    ScopedTempDir dir(ScopedTempDir::Enter);
    const std::string file = kLenses + "Текст:\n> a\n#### Тест: 1\nГотов: да\n";
    ASSERT_EQ(importHere(file).status, kSuccess);
    // This is the export of a base imported without interruption; after each stopped import and
    // its rerun, the export must match it.
    const std::string complete = testing::exportHere().out;
    const std::string again = "; повторный запуск той же загрузки допишет остальное\n";
    const struct {
        const char* blocked;
        std::string said;
    } cases[] = {
        {"urok.txt",
         "записаны только названия (предметов 1, тем 1, уроков 1, тестов 1); тексты уроков и "
         "тесты не записаны"},
        {"test.txt",
         "записаны названия (предметов 1, тем 1, уроков 1, тестов 1) и тексты уроков "
         "(обновлено 0); тесты не записаны"},
    };
    for (const auto& c : cases) {
        // Everything is removed, including the previous case's base, so each case starts from an
        // empty directory.
        for (const auto& entry : std::filesystem::directory_iterator("."))
            std::filesystem::remove_all(entry.path());
        std::filesystem::create_directory(c.blocked);  // cannot be written
        const Captured run = importHere(file);
        EXPECT_EQ(run.status, kFailure) << c.blocked;
        EXPECT_EQ(run.out, "") << c.blocked;
        EXPECT_EQ(run.err, std::string("kliokb: Не могу записать файл ") + c.blocked +
                               ": это каталог, а не файл\nkliokb: загрузка прервана: " + c.said +
                               again);
        // create_directory left the directory empty, so remove succeeds. Once it is gone, the
        // rerun must add whatever the stopped import did not write.
        std::filesystem::remove(c.blocked);
        const Captured rerun = importHere(file);
        EXPECT_EQ(rerun.status, kSuccess) << c.blocked << rerun.err;
        EXPECT_EQ(testing::exportHere().out, complete) << c.blocked;
    }
}

// Two authors, one lesson: a text and a test saved by another program after the import read
// them are left as that program saved them, and said so; the rest of the file is stored. A
// compaction after those saves changes none of that: it moves the other program's versions
// onto the very offsets the import read them at, and moves the text of "Призмы", which no one
// changed and which is still replaced.
class ImportMeanwhileTest : public ImportTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ImportMeanwhileTest, ATextSavedByAnotherProgramMeanwhileIsNotOverwritten) {
    const bool compacted = GetParam();
    const std::string file = kLenses + "Текст:\n> Из файла\n" + kTestsOfLenses +
                             "### Урок: Призмы\nТекст:\n> Призмы из файла\n";
    // The steps importHere runs together are done one by one here: read the file, load the stored
    // base, and plan. That way another program's saves can be placed between planning and
    // applying.
    const transfer::ParsedTransfer parsed = transfer::readTransfer(file);
    ASSERT_TRUE(parsed.errors.empty());
    StreamNotices planNotices(std::cerr);
    const auto base = transfer::StoredBase::load(planNotices, kb::systemEnv(), testing::here());
    ASSERT_TRUE(base);
    std::vector<transfer::TransferError> errors;
    const transfer::ImportPlan plan = transfer::planImport(parsed.base, *base, errors);
    ASSERT_TRUE(errors.empty());

    std::ostringstream err;
    StreamNotices notices(err);
    NoRefresh refresh;
    ProgramState state;
    app::KnowledgeBase kb(app::Edition::Text, notices, refresh, state, kb::systemEnv(),
                          testing::openHere());
    const CatalogueCode lenses = code::make(0, 0, 0);
    const CatalogueCode prisms = code::make(0, 0, 1);
    const CatalogueCode test1 = code::make(0, 0, 0, 0);
    TSpravDict index;
    const TStringArray theirs = textToLines(cp::utf8ToCp866("Текст другого автора"));
    ASSERT_TRUE(kb.lessonStore().appendLesson(index, lenses, theirs));
    // This copies stored test 1 and changes only its hint, then appends it with its own hard and
    // ready flags, as another program would.
    TypeTest test = *kb.testStore().test(test1);
    test.hint = textToLines(cp::utf8ToCp866("Другая подсказка"));
    ASSERT_TRUE(kb.testStore().appendTest(index, test, test.hard, test.ready));
    if (compacted) {
        ASSERT_EQ(compactStore(StoreKind::Lessons, kb::systemEnv(), kb.directory()),
                  CompactResult::Done);
        ASSERT_EQ(compactStore(StoreKind::Tests, kb::systemEnv(), kb.directory()),
                  CompactResult::Done);
        // Compaction must put the other program's versions at the offsets the plan read. That
        // shows the import does not tell versions apart by offset alone. The offset for "Призмы"
        // moves, and its text must still be replaced.
        const auto& planned = plan.subjects[0].topics[0].lessons;
        const TSpravDict lessonIndex = kb.lessonStore().loadIndex();
        ASSERT_EQ(LessonStore::lessonVersion(lessonIndex, lenses).offset, planned[0].readAt.offset);
        ASSERT_EQ(TestStore::testVersion(kb.testStore().loadIndex(), test1).offset,
                  planned[0].tests[0].readAt.offset);
        ASSERT_NE(LessonStore::lessonVersion(lessonIndex, prisms).offset, planned[1].readAt.offset);
    }

    transfer::ImportDone done;
    // `done` lists what was left as the other program saved it. It must hold exactly "Линзы" and
    // test 1, while "Призмы" gets the file's text.
    ASSERT_TRUE(transfer::applyImport(kb, notices, parsed.base, plan, {}, done)) << err.str();
    EXPECT_EQ(done.keptLessons, std::vector<CatalogueCode>{lenses});
    EXPECT_EQ(done.keptTests, std::vector<CatalogueCode>{test1});
    EXPECT_EQ(kb.lessonStore().lessonText(lenses), theirs);
    EXPECT_EQ(kb.testStore().test(test1)->hint, test.hint);
    EXPECT_EQ(kb.lessonStore().lessonText(prisms), textToLines(cp::utf8ToCp866("Призмы из файла")));
}

// Names the two instances after whether the stores were compacted between planning and applying.
INSTANTIATE_TEST_SUITE_P(Import, ImportMeanwhileTest, ::testing::Bool(), [](const auto& info) {
    return info.param ? "CompactedMeanwhile" : "NotCompacted";
});

}  // namespace
}  // namespace klio::kliokb
