// The import list without a screen: display texts and commands, the add refusals, delete keeping
// the current item, the file round trip in code page 866, and starting the current command.

#include "app/import_list.h"

#include <sys/stat.h>
#include <unistd.h>

#include "common/codepage.h"
#include "fixture.h"

namespace klio::app::test {
namespace {

namespace fs = std::filesystem;
using Refusal = ImportList::Refusal;

// Records every program it is asked to start and answers with `startable`, so a test can make a
// start fail without running anything.
class RecordingLauncher final : public ProgramLauncher {
  public:
    bool start(const std::string& program) override {
        started.push_back(program);
        return startable;
    }
    std::vector<std::string> started;
    bool startable = true;
};

class ImportListTest : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        // The base is reopened as Desktop before the list is built; the optional delays
        // construction because the list binds to *kb, and open destroys the earlier base.
        open(Edition::Desktop);
        list.emplace(*kb);
    }
    // The list holds items in the edition's in-memory code page, so the UTF-8 test text is
    // converted first.
    std::optional<Refusal> add(const std::string& utf8) { return list->add(mem(utf8)); }
    std::vector<std::string> itemsUtf8() const {
        std::vector<std::string> out;
        for (std::size_t i = 0; i < list->size(); ++i) out.push_back(utf8(list->item(i)));
        return out;
    }
    std::optional<ImportList> list;
};

TEST_F(ImportListTest, TheCommandFollowsTheLastBlank) {
    struct Case {
        const char* item;
        const char* shown;
        const char* command;
    };
    // The item splits at its last blank, and the shown text keeps that blank: "calc" has no blank,
    // so it is both the text and the command, while "конец " leaves an empty command.
    for (const Case& c : {Case{"Редактор notepad.exe", "Редактор ", "notepad.exe"},
                          Case{"Мой текстовый редактор kate", "Мой текстовый редактор ", "kate"},
                          Case{"calc", "calc", "calc"}, Case{"конец ", "конец ", ""}}) {
        EXPECT_EQ(utf8(ImportList::displayText(mem(c.item))), c.shown);
        EXPECT_EQ(utf8(ImportList::command(mem(c.item))), c.command);
    }
}

TEST_F(ImportListTest, AddRefusesEmptyTooLongAndDuplicatesByLatinCaseOfTheNameOnly) {
    EXPECT_EQ(add(""), Refusal::Empty);
    // A successful add chooses the new item, so the import index becomes 0 for the first item and
    // 5 after six accepted adds.
    EXPECT_EQ(add("Check ./run_me.sh"), std::nullopt);
    EXPECT_EQ(state.importIndex, 0);
    // The name folds Latin case; the command is a file name and must be the very same.
    EXPECT_EQ(add("CHECK ./run_me.sh"), Refusal::Duplicate);
    // The name matches the first item ignoring Latin case, but the command differs in case, so
    // this is not a duplicate.
    EXPECT_EQ(add("Check ./RUN_ME.sh"), std::nullopt);
    EXPECT_EQ(add("./run_me.sh"), std::nullopt);
    EXPECT_EQ(add("./RUN_ME.sh"), std::nullopt);
    // Cyrillic case counts: both are kept.
    EXPECT_EQ(add("КАЛЬКУЛЯТОР calc"), std::nullopt);
    EXPECT_EQ(add("Калькулятор calc"), std::nullopt);
    EXPECT_EQ(state.importIndex, 5);
    // 81 characters are refused and 80 are taken, so 80 is the largest length; the notice for this
    // refusal must mention 80.
    EXPECT_EQ(add(std::string(81, 'x')), Refusal::TooLong);
    EXPECT_EQ(add(std::string(80, 'x')), std::nullopt);
    EXPECT_EQ(add("Кавычки «ёлочки» prog"), Refusal::Unstorable);
    // Only the four refusals raise notices; the seven accepted adds raise none.
    ASSERT_EQ(notices.seen.size(), 4u);
    EXPECT_EQ(notices.seen[0].winText, "Слишком короткое имя");
    EXPECT_EQ(notices.seen[1].winText, "Элемент импорта с таким именем уже есть");
    EXPECT_EQ(notices.seen[1].winIcon, WinIcon::Information);
    EXPECT_FALSE(notices.seen[1].winCaption.has_value());
    EXPECT_NE(notices.seen[2].winText.find("80"), std::string::npos);
    EXPECT_EQ(list->size(), 7u);
}

TEST_F(ImportListTest, DeleteKeepsTheCurrentItemOrChoosesNothing) {
    for (const char* item : {"a one", "b two", "c three"}) add(item);
    // Index 2 is "c three"; removing index 0 shifts it down to 1, and the current index follows
    // it.
    ASSERT_TRUE(list->pick(2));
    EXPECT_TRUE(list->remove(0));
    EXPECT_EQ(itemsUtf8(), (std::vector<std::string>{"b two", "c three"}));
    EXPECT_EQ(list->current(), 1u);  // still "c three"
    EXPECT_TRUE(list->remove(1));
    // Removing the chosen item leaves nothing chosen, and the shared program state drops to
    // kNoImport.
    EXPECT_EQ(list->current(), std::nullopt);
    EXPECT_EQ(state.importIndex, kNoImport);
    // Indices past the end and negative indices change nothing and return false.
    EXPECT_FALSE(list->remove(5));
    EXPECT_FALSE(list->remove(-1));
    EXPECT_FALSE(list->pick(1));
    EXPECT_EQ(list->size(), 1u);
}

TEST_F(ImportListTest, SaveAndLoadRoundTripInCodePage866) {
    add("Редактор notepad.exe");
    add(std::string(80, 'x'));
    ASSERT_TRUE(list->save());
    const std::string item866 = cp::utf8ToCp866("Редактор notepad.exe");
    // The file is a four-byte header, whose third byte here matches the item count (2), followed
    // by each item as one length byte and its bytes in code page 866.
    EXPECT_EQ(readBytes("import.txt"), std::string("\0\0\2\0", 4) + char(item866.size()) + item866 +
                                           char(80) + std::string(80, 'x'));

    ImportList again(*kb);
    again.load();
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(utf8(again.item(0)), "Редактор notepad.exe");
    // The x item is plain ASCII, so its memory form is compared directly without conversion.
    EXPECT_EQ(again.item(1), std::string(80, 'x'));
}

TEST_F(ImportListTest, OneItemMakesFourPlusOnePlusLengthBytes) {
    add("calc");
    ASSERT_TRUE(list->save());
    // Four bytes of header, one length byte, and the four bytes of "calc".
    EXPECT_EQ(fs::file_size("import.txt"), 4u + 1u + 4u);
}

TEST_F(ImportListTest, AnUntouchedEmptyListWritesNothingButDeletingEverythingSticks) {
    ASSERT_TRUE(list->save());
    // Saving a list that was never changed and is empty creates no file.
    EXPECT_FALSE(fs::exists("import.txt"));
    add("calc");
    list->save();
    list->load();
    ASSERT_TRUE(list->remove(0));
    ASSERT_TRUE(list->save());
    // Once an item has been removed, an empty list is written as the four zero bytes of the header
    // alone.
    EXPECT_EQ(readBytes("import.txt"), std::string(4, '\0'));
}

TEST_F(ImportListTest, DamagedOrMissingFilesLoadEmptyAndSymlinksAreNeitherReadNorFollowed) {
    // The header promises more than follows: the first item claims three bytes, but only "ab" is
    // there, and the whole list loads as empty.
    writeBytes("import.txt", std::string("\0\0\5\0\3ab", 7));  // ends early
    list->load();
    EXPECT_EQ(list->size(), 0u);

    writeBytes("elsewhere.txt", "keep");
    fs::remove("import.txt");
    fs::create_symlink("elsewhere.txt", "import.txt");
    // With import.txt as a link, load does not read the target, so the list stays empty and
    // elsewhere.txt keeps its content.
    list->load();
    EXPECT_EQ(list->size(), 0u);
    add("calc");
    ASSERT_TRUE(list->save());
    EXPECT_EQ(readBytes("elsewhere.txt"), "keep");
    // Save replaces the link with a regular file rather than writing through it; neither step
    // raises a notice.
    EXPECT_FALSE(fs::is_symlink("import.txt"));
    EXPECT_TRUE(notices.seen.empty());
}

TEST_F(ImportListTest, AFailedSaveIsReportedAndLeavesTheOldFile) {
    // A directory of that name cannot be replaced by the file.
    fs::create_directory("import.txt");
    writeBytes("import.txt/inside", "kept");
    add("calc");
    // A directory named import.txt cannot be replaced by the file, so save returns false with a
    // single notice naming the file.
    EXPECT_FALSE(list->save());
    ASSERT_EQ(notices.seen.size(), 1u);
    EXPECT_NE(notices.seen[0].winText.find("import.txt"), std::string::npos);
    EXPECT_EQ(readBytes("import.txt/inside"), "kept");
    // The count checks that the failed save leaves no extra file beside what the directory already
    // held.
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 3);
}

TEST_F(ImportListTest, RunStartsTheCurrentCommandAndReportsWhatCannotStart) {
    RecordingLauncher launcher;
    // With nothing chosen the launcher is never called; this call's notice is the first of the two
    // counted below.
    EXPECT_FALSE(list->runCurrent(launcher));  // nothing chosen
    EXPECT_TRUE(launcher.started.empty());
    add("Мой скрипт /opt/скрипты/run.sh");
    EXPECT_TRUE(list->runCurrent(launcher));
    // Only the command part after the last blank is started, and a path with Cyrillic letters
    // passes through unchanged.
    EXPECT_EQ(launcher.started, std::vector<std::string>{"/opt/скрипты/run.sh"});
    launcher.startable = false;
    // When the launcher refuses, runCurrent returns false and a notice names the command.
    EXPECT_FALSE(list->runCurrent(launcher));
    ASSERT_EQ(notices.seen.size(), 2u);
    EXPECT_NE(notices.seen[1].winText.find("/opt/скрипты/run.sh"), std::string::npos);
    list->clearChoice();
    // After clearChoice nothing starts, so the launcher still holds its two earlier calls.
    EXPECT_FALSE(list->runCurrent(launcher));
    EXPECT_EQ(launcher.started.size(), 2u);
}

// A command with a "/" that is not absolute would run a file planted in the knowledge base's
// folder; a bare name is looked up only in PATH's absolute directories.
TEST_F(ImportListTest, OnlyAbsolutePathsAndNamesInPathAreRun) {
    fs::create_directories("bin");
    fs::create_directories("dir");
    for (const char* file : {"bin/tool", "dir/prog.sh", "prog.sh"}) {
        writeBytes(file, "#!/bin/sh\n");
        // owner_all makes the scripts executable, so only the path rules decide the cases below.
        fs::permissions(file, fs::perms::owner_all);
    }
    const std::string bin = (fs::current_path() / "bin").string();
    struct Case {
        const char* command;
        std::string path;
        std::optional<std::string> runs;
    };
    // An absolute path is returned as it stands, even if no file is there; a bare name is looked
    // up in PATH, skipping missing directories; a relative path with a slash is never run;
    // relative or empty PATH entries ("", ".", "dir") are not searched.
    const Case cases[] = {
        {"/opt/run.sh", "", "/opt/run.sh"},         {"tool", "/nonexistent:" + bin, bin + "/tool"},
        {"dir/prog.sh", bin, std::nullopt},         {"./prog.sh", bin, std::nullopt},
        {"prog.sh", ":.:dir:" + bin, std::nullopt}, {"missing", bin, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ImportList::programToRun(c.command, c.path.c_str()), c.runs) << c.command;

    RecordingLauncher launcher;
    add("My dir/prog.sh");
    // The command "dir/prog.sh" is refused before the launcher is reached, and the user gets the
    // could-not-start notice.
    EXPECT_FALSE(list->runCurrent(launcher));
    EXPECT_TRUE(launcher.started.empty());
    ASSERT_EQ(notices.seen.size(), 1u);
    EXPECT_NE(notices.seen[0].winText.find("Не удалось запустить программу"), std::string::npos);
}

}  // namespace
}  // namespace klio::app::test
