// Choosing the knowledge base without a screen: the rows of a directory, the files made in a new
// one at their sizes, and directories that cannot be entered or written. The process's current
// directory never changes.

#include "app/base_choice.h"

#include <sys/stat.h>
#include <unistd.h>

#include "fixture.h"
#include "tests/support/unprivileged.h"

namespace klio::app::test {
namespace {

namespace fs = std::filesystem;

// Opens the desktop edition for every test here; each helper lists the rows of the directory the
// knowledge base uses at the moment, not of the process's current directory.
class BaseChoiceTest : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        open(Edition::Desktop);
    }
    std::vector<std::string> texts() {
        std::vector<std::string> out;
        for (const BaseRow& r : baseRows(kb->directory())) out.push_back(r.text);
        return out;
    }
    // Keeps the list in the member `rows` so the returned reference outlives the call; the next
    // call reassigns `rows`, so a reference taken earlier must not be used after it.
    const BaseRow& row(const std::string& text) {
        rows = baseRows(kb->directory());
        for (const BaseRow& r : rows)
            if (r.text == text) return r;
        ADD_FAILURE() << "no row " << text;
        return rows.front();
    }
    // Where the knowledge base is now.
    fs::path where() const { return kb->directory().path(); }
    // Canonical form, so that comparing with where() does not depend on links or relative
    // spellings of the same directory.
    fs::path at(const std::string& sub = {}) const {
        return sub.empty() ? fs::canonical(dir()) : fs::canonical(dir() / sub);
    }
    std::vector<BaseRow> rows;
};

// Expected order: the current base, the parent, then subdirectories by bytes, so "Zlink" precedes
// "beta" and the Cyrillic name comes last. Hidden directories, EXPORT and plain files get no row;
// a link to a directory does.
TEST_F(BaseChoiceTest, RowsAreTheCurrentBaseTheParentAndSubdirectoriesInNameOrder) {
    // EXPORT is the export's own directory, no knowledge base.
    for (const char* d : {"Физика", "Alpha", "beta", ".hidden", "EXPORT"}) fs::create_directory(d);
    writeBytes("NOEXT", "a file");
    fs::create_symlink("Alpha", "Zlink");
    EXPECT_EQ(texts(), (std::vector<std::string>{"Текущая база знаний", "[..]", "[Alpha]",
                                                 "[Zlink]", "[beta]", "[Физика]"}));
    // At the filesystem root there is no parent, so the row after the current base is not "[..]";
    // the ternary covers a root that yields only one row.
    const auto atRoot = baseRows(*kb::Directory::open("/"));
    ASSERT_FALSE(atRoot.empty());
    EXPECT_EQ(atRoot[0].text, "Текущая база знаний");
    EXPECT_NE(atRoot.size() > 1 ? atRoot[1].text : "", "[..]");
}

// Choosing a fresh subdirectory moves the base there and creates a zero-filled catalogue and a
// register at their fixed sizes, while the process stays in the test directory.
TEST_F(BaseChoiceTest, ChoosingANewSubdirectoryMakesItsTwoFiles) {
    fs::create_directory("Физика");
    EXPECT_EQ(chooseBase(*kb, row("[Физика]")), BaseChange::Changed);
    EXPECT_EQ(where(), at("Физика"));
    EXPECT_EQ(fs::current_path(), dir());
    EXPECT_EQ(fs::file_size("Физика/predmets.txt"), Catalogue::kFileSize);
    EXPECT_EQ(fs::file_size("Физика/jurnal.txt"), Register::kFileSize);
    EXPECT_EQ(readBytes("Физика/predmets.txt"), std::string(Catalogue::kFileSize, '\0'));
    // The program's catalogue now works on the new files.
    EXPECT_EQ(kb->catalogue().addSubject(mem("Механика")), 0);
    EXPECT_EQ(kb->catalogue().subjectName(code::make(0)), mem("Механика"));
    EXPECT_EQ(fs::file_size(dir() / "predmets.txt"), Catalogue::kFileSize);
    EXPECT_TRUE(kb->catalogue().subjectName(code::make(0)) != "");

    // Back in the parent, subject 0 reads as empty, which shows the catalogue really switched
    // files.
    EXPECT_EQ(chooseBase(*kb, row("[..]")), BaseChange::Changed);
    EXPECT_EQ(where(), at());
    EXPECT_EQ(kb->catalogue().subjectName(code::make(0)), "");
    // The first row is the base already in use, so nothing changes and no notice appears.
    EXPECT_EQ(chooseBase(*kb, row("Текущая база знаний")), BaseChange::Unchanged);
    EXPECT_EQ(where(), at());
    EXPECT_EQ(fs::current_path(), dir());
    EXPECT_TRUE(notices.seen.empty());
}

// Two Latin-1 bytes that are not UTF-8 show as one U+FFFD each, but the row keeps the raw bytes
// and the files are made under them.
TEST_F(BaseChoiceTest, ANameThatIsNoUtf8ShowsReplacementsAndIsUsedAsItIs) {
    const std::string latin1 =
        "Gr\xFC\xDF"
        "e";  // "Grüße" in Latin-1
    fs::create_directory(latin1);
    const BaseRow& r = row("[Gr\uFFFD\uFFFDe]");
    EXPECT_EQ(r.name, latin1);
    EXPECT_EQ(chooseBase(*kb, r), BaseChange::Changed);
    EXPECT_EQ(where(), at(latin1));
    EXPECT_EQ(fs::file_size(latin1 + "/jurnal.txt"), Register::kFileSize);
}

// A catalogue that is already there is kept byte for byte; only the missing register is created.
TEST_F(BaseChoiceTest, ExistingFilesAreKept) {
    fs::create_directory("kb");
    writeBytes("kb/predmets.txt", std::string(Catalogue::kFileSize, 'x'));
    EXPECT_EQ(chooseBase(*kb, row("[kb]")), BaseChange::Changed);
    EXPECT_EQ(readBytes("kb/predmets.txt"), std::string(Catalogue::kFileSize, 'x'));
    EXPECT_EQ(fs::file_size("kb/jurnal.txt"), Register::kFileSize);
}

// "gone" is a plain file, so its row is built by hand; "odd" can be entered, but its catalogue
// path is taken by a directory.
TEST_F(BaseChoiceTest, ADirectoryThatCannotBeEnteredOrUsedLeavesTheBaseWhereItWas) {
    writeBytes("gone", "");
    fs::create_directories("odd/predmets.txt");  // a directory where the catalogue should be
    EXPECT_EQ(chooseBase(*kb, {"[gone]", "gone"}), BaseChange::CannotEnter);
    EXPECT_EQ(chooseBase(*kb, row("[odd]")), BaseChange::CannotCreate);
    EXPECT_EQ(where(), at());
    std::vector<std::string> texts;
    for (const Notice& n : notices.seen) texts.push_back(n.winText);
    // One notice per failed choice: the first quotes the name, the second says the base stayed
    // where it was.
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_NE(texts[0].find("\"gone\""), std::string::npos);
    EXPECT_NE(texts[1].find("осталась прежней"), std::string::npos);
}

// As a user who may not write there (nobody, under root).
TEST_F(BaseChoiceTest, ADirectoryThatCannotBeWrittenGetsTheRegistersMessage) {
    // The parent stays open to everyone while "readonly" takes no writes, so the unprivileged user
    // can list it but not create the files in it.
    fs::create_directory("readonly");
    ::chmod("readonly", 0555);
    ::chmod(".", 0755);
    // Clearing first leaves only the notices of this choice to count.
    notices.seen.clear();
    EXPECT_TRUE(klio::testing::asUnprivileged([&] {
        return chooseBase(*kb, row("[readonly]")) == BaseChange::CannotCreate && where() == at() &&
               notices.seen.size() == 2u &&
               notices.seen[0].winText == "Невозможно открыть файл журнала";
    }));
    ::chmod("readonly", 0755);
    // The refused choice leaves no file behind in the directory.
    EXPECT_TRUE(fs::is_empty("readonly"));
}

}  // namespace
}  // namespace klio::app::test
