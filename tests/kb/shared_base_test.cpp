// Several users on one knowledge base: what one writer's umask, a planted symlink, a catalogue
// that cannot be read or a disk that fills up at the first start must not do to the others.

#include <sys/stat.h>

#include <filesystem>

#include "kb/catalogue.h"
#include "kb/compaction.h"
#include "kb/lessonstore.h"
#include "kb/store_files.h"
#include "kb/writers_lock.h"
#include "kb_fixture.h"

namespace klio {
namespace {

namespace fs = std::filesystem;

class SharedBaseTest : public testing::KbTest {
  protected:
    Catalogue catalogue(kb::Env& env = kb::systemEnv()) {
        return Catalogue("predmets.txt",
                         {notices, refresh, state, TextCodec::identity(), env, here()});
    }
    bool saveLesson(CatalogueCode code, const std::string& text) {
        LessonStore lessons(notices, state, TextCodec::identity(), kb::systemEnv(), here());
        auto index = lessons.loadIndex();
        return lessons.appendLesson(index, code, textToLines(text));
    }
    static unsigned modeOf(const std::string& name) {
        struct stat st {};
        return ::stat(name.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
    }
};

// Sets the umask for one test.
class Umask {
  public:
    explicit Umask(mode_t mask) : old_(::umask(mask)) {}
    ~Umask() { ::umask(old_); }

  private:
    mode_t old_;
};

// A writer with umask 077 must leave every file as readable to the others as it was: an index
// save, a record file made anew and a compaction keep the mode of the file they replace (or,
// for a file made anew, the catalogue's).
TEST_F(SharedBaseTest, AWritersUmaskIsNotCarriedIntoTheFilesItReplaces) {
    catalogue();
    fs::permissions("predmets.txt", static_cast<fs::perms>(0664));
    {
        Umask strict(077);
        ASSERT_TRUE(saveLesson(0x000F, "first"));
        EXPECT_EQ(modeOf("urok.txt"), 0664u);
        EXPECT_EQ(modeOf("urok.spr"), 0664u);
        fs::permissions("urok.spr", static_cast<fs::perms>(0644));
        ASSERT_TRUE(saveLesson(0x000F, "second"));
        EXPECT_EQ(modeOf("urok.spr"), 0644u);
        ASSERT_FALSE(compactStores({StoreKind::Lessons}, kb::systemEnv(), here()).failed());
        EXPECT_EQ(modeOf("urok.spr"), 0644u);
        EXPECT_EQ(modeOf("urok.txt"), 0664u);
    }
    EXPECT_EQ(
        linesToText(*LessonStore(notices, state, TextCodec::identity(), kb::systemEnv(), here())
                         .lessonText(0x000F)),
        "second");
}

// Whoever may create files in the base's folder must not be able to point a data file at a
// file the teacher may write: a symlink at a data file's name is refused, never written through.
TEST_F(SharedBaseTest, ASymlinkWhereADataFileShouldBeIsNeverWrittenThrough) {
    catalogue();
    spit("victim", "keep");
    for (const char* file : {"predmets.txt", "urok.spr", "urok.txt"}) {
        SCOPED_TRACE(file);
        fs::rename(file, std::string(file) + ".real");
        fs::create_symlink("victim", file);
        notices.seen.clear();
        if (std::string(file) == "predmets.txt") {
            EXPECT_EQ(catalogue().addSubject("s"), -1);
        } else {
            EXPECT_FALSE(saveLesson(0x000F, "through the link"));
        }
        EXPECT_FALSE(notices.seen.empty());
        EXPECT_EQ(slurp("victim"), "keep");
        fs::remove(file);
        fs::rename(std::string(file) + ".real", file);
        if (std::string(file) == "predmets.txt") {
            ASSERT_TRUE(saveLesson(0x000F, "real"));
        }
    }
}

// Reads of the catalogue fail (EIO): the names are reported, never taken as empty, and no add
// may take a slot a real name holds.
TEST_F(SharedBaseTest, ACatalogueThatCannotBeReadIsReportedAndBlocksAdds) {
    ASSERT_EQ(catalogue().addSubject("Физика"), 0);
    class FailingReads final : public kb::Env {
      public:
        long long readAt(int, std::uint64_t, void*, std::size_t) override {
            errno = EIO;
            return -1;
        }
    } failing;
    const std::string before = slurp("predmets.txt");
    notices.seen.clear();
    Catalogue cat = catalogue(failing);
    cat.subjectName(code::make(0));
    EXPECT_EQ(notices.seen.size(), 1u);
    EXPECT_EQ(cat.addSubject("Химия"), -1);
    EXPECT_EQ(notices.seen.size(), 2u);
    EXPECT_EQ(slurp("predmets.txt"), before);
}

// The first start on a nearly full disk: the catalogue is made whole or not at all, and said so.
TEST_F(SharedBaseTest, ACatalogueIsMadeWholeOrNotAtAll) {
    class FullDisk final : public kb::Env {
      public:
        bool writeAt(int fd, std::uint64_t off, const void* d, std::size_t n) override {
            Env::writeAt(fd, off, d, n / 2);
            errno = ENOSPC;
            return false;
        }
    } full;
    catalogue(full);
    EXPECT_FALSE(exists("predmets.txt"));
    EXPECT_EQ(notices.seen.size(), 1u);
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 0);
    catalogue();
    EXPECT_EQ(fs::file_size("predmets.txt"), Catalogue::kFileSize);
}

}  // namespace
}  // namespace klio
