// Odd files in a shared or damaged knowledge-base directory: a FIFO, a huge sparse file or a
// planted symlink at a data file's name is reported or read to its format's size, and never
// waited on, allocated whole or written through.

#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "kb/compaction.h"
#include "kb/lessonstore.h"
#include "kb/teststore.h"
#include "register/progress_report.h"
#include "register_fixture.h"

namespace klio {
namespace {

namespace fs = std::filesystem;

constexpr std::uintmax_t k64GiB = std::uintmax_t{64} << 30;

class DataFilesTest : public testing::RegisterTest {
  protected:
    LessonStore lessons{notices_, state_, TextCodec::identity(), kb::systemEnv(), here()};
    TestStore tests{notices_, state_, TextCodec::identity(), kb::systemEnv(), here()};

    void buildKnowledgeBase() {
        testing::CatalogueFile().testedLesson(0, 0, 0).save();
        auto index = lessons.loadIndex();
        ASSERT_TRUE(lessons.appendLesson(index, code::make(0, 0, 0), textToLines("text")));
        ASSERT_TRUE(lessons.appendLesson(index, code::make(0, 0, 0), textToLines("text 2")));
        TypeTest t(code::make(0, 0, 0, 0), 60, 0, 1);
        t.task = textToLines("task");
        auto testIndex = tests.loadIndex();
        ASSERT_TRUE(tests.appendTest(testIndex, t, 0, 0));
        ASSERT_EQ(journal().addGroup("G"), 0);
        ASSERT_EQ(journal().addStudent(student::make(0), "S"), 0);
        ASSERT_TRUE(journal().setMark(student::make(0, 0), code::make(0, 0, 0), 3));
        notices_.seen.clear();
    }

    // Each reader of one data file; true when it came back (whatever it found).
    struct Reader {
        const char* file;
        std::function<void()> read;
    };
    std::vector<Reader> readers() {
        return {
            {"predmets.txt", [this] { catalogue().load(); }},
            {"predmets.txt", [this] { catalogue().subjectName(code::make(0)); }},
            {"jurnal.txt", [this] { journal().groupName(student::make(0)); }},
            {"jurnal.txt",
             [this] {
                 ProgramState st;
                 st.currentStudent = student::make(0, 0);
                 st.currentCode = kNoCode;
                 buildProgressReport(journal(), catalogue(), st);
             }},
            {"urok.spr", [this] { lessons.loadIndex(); }},
            {"urok.txt", [this] { lessons.lessonText(code::make(0, 0, 0)); }},
            {"test.spr", [this] { tests.loadIndex(); }},
            {"test.txt", [this] { tests.test(code::make(0, 0, 0, 0)); }},
        };
    }
};

TEST_F(DataFilesTest, AFifoAtEveryDataFileNameIsReportedNotWaitedOn) {
    buildKnowledgeBase();
    for (const auto& reader : readers()) {
        SCOPED_TRACE(reader.file);
        const std::string keep = std::string(reader.file) + ".keep";
        fs::rename(reader.file, keep);
        ASSERT_EQ(::mkfifo(reader.file, 0666), 0);
        reader.read();  // a FIFO with no writer would block an open or a read forever
        EXPECT_TRUE(fs::is_fifo(reader.file));
        fs::remove(reader.file);
        fs::rename(keep, reader.file);
    }
    // The catalogue and the register are not replaced when they will not open.
    fs::remove("predmets.txt");
    ASSERT_EQ(::mkfifo("predmets.txt", 0666), 0);
    notices_.seen.clear();
    Catalogue again("predmets.txt", catalogue().context());
    EXPECT_TRUE(fs::is_fifo("predmets.txt"));
    EXPECT_EQ(again.subjectName(code::make(0)), "");
    EXPECT_EQ(notices_.seen.size(), 1u);
}

TEST_F(DataFilesTest, ASparse64GiBFileAtEveryDataFileNameIsReadToItsFormatSize) {
    buildKnowledgeBase();
    for (const auto& reader : readers()) {
        SCOPED_TRACE(reader.file);
        const std::string keep = std::string(reader.file) + ".keep";
        fs::copy_file(reader.file, keep, fs::copy_options::overwrite_existing);
        fs::resize_file(reader.file, k64GiB);  // sparse: takes no disk space
        reader.read();                         // must not try to allocate 64 GiB
        fs::rename(keep, reader.file);
    }
    // With a huge catalogue the progress report still reads its 179 320 bytes, once.
    fs::resize_file("predmets.txt", k64GiB);
    ProgramState st;
    st.currentStudent = student::make(0, 0);
    st.currentCode = code::make(0, 0, 0, 0);
    const auto report = buildProgressReport(journal(), catalogue(), st);
    ASSERT_TRUE(report);
    EXPECT_NE(report->back().find(" - 5"), std::string::npos);
}

// A symlink planted at a compaction's temporary name (a writable shared directory) must not
// make the compaction write through it, nor leave a data file that is a symlink.
TEST_F(DataFilesTest, ASymlinkAtEveryTemporaryNameLeavesItsTargetUntouched) {
    buildKnowledgeBase();
    const fs::path target = dir() / "victim";
    testing::writeBytes(target.string(), "precious");
    for (const char* temp : {"urok2.txt", "urok2.spr", "test2.txt", "test2.spr"}) {
        SCOPED_TRACE(temp);
        fs::create_symlink(target, temp);
        const auto kind =
            std::string(temp).starts_with("urok") ? StoreKind::Lessons : StoreKind::Tests;
        compactStore(kind, kb::systemEnv(), here());
        EXPECT_EQ(testing::readBytes(target.string()), "precious");
        for (const char* data : {"urok.txt", "urok.spr", "test.txt", "test.spr"})
            EXPECT_FALSE(fs::is_symlink(data)) << data;
        const auto lesson = lessons.lessonText(code::make(0, 0, 0));
        ASSERT_TRUE(lesson);
        EXPECT_EQ(lesson->at(0), "text 2");
        const auto test = tests.test(code::make(0, 0, 0, 0));
        ASSERT_TRUE(test);
        EXPECT_EQ(test->task.at(0), "task");
        fs::remove(temp);
    }
    // The same for the temporaries of an index save: each is a fresh name made with O_EXCL.
    auto index = lessons.loadIndex();
    EXPECT_TRUE(lessons.appendLesson(index, code::make(0, 0, 0), textToLines("text 3")));
    EXPECT_FALSE(fs::is_symlink("urok.spr"));
    EXPECT_EQ(testing::readBytes(target.string()), "precious");
}

}  // namespace
}  // namespace klio
