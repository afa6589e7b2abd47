// The generated demo knowledge base reads back through the data layer as a usable base.

#include <gtest/gtest.h>

#include <filesystem>

#include "common/codepage.h"
#include "data/demo/demo_content.h"
#include "kb/catalogue.h"
#include "kb/directory.h"
#include "kb/env.h"
#include "kb/lessonstore.h"
#include "kb/teststore.h"
#include "register/register.h"

namespace klio {
namespace {

// Keeps each notice's text, so a test can fail on any notice the data layer reports.
class RecordingNotices final : public Notices {
  public:
    void report(const Notice& n) override { texts.push_back(n.tmText); }
    std::vector<std::string> texts;
};

class DemoKb : public ::testing::Test {
  protected:
    // Any notice fails the test. The message with front() is streamed only when the expectation
    // fails, so it never reads an empty vector.
    void TearDown() override { EXPECT_TRUE(notices.texts.empty()) << notices.texts.front(); }
    // Builds paths inside the directory named by KLIO_DEMO_DIR, the same directory that dir opens.
    static std::filesystem::path demo(const char* name) {
        return std::filesystem::path(KLIO_DEMO_DIR) / name;
    }
    RecordingNotices notices;
    NoRefresh refresh;
    ProgramState state;
    TextCodec codec = TextCodec::identity();
    const kb::Directory dir = *kb::Directory::open(KLIO_DEMO_DIR);
};

TEST_F(DemoKb, FilesHaveTheirFixedSizesAndTheGuide) {
    // The catalogue and register files must have exactly the fixed sizes their classes declare.
    EXPECT_EQ(std::filesystem::file_size(demo("predmets.txt")), Catalogue::kFileSize);
    EXPECT_EQ(std::filesystem::file_size(demo("jurnal.txt")), Register::kFileSize);
    EXPECT_TRUE(std::filesystem::exists(demo("help.txt")));
}

TEST_F(DemoKb, EveryLessonIsReadyAndFitsTheLessonWindow) {
    Catalogue catalogue("predmets.txt", {notices, refresh, state, codec, kb::systemEnv(), dir});
    LessonStore lessons(notices, state, codec, kb::systemEnv(), dir);
    const TSpravDict index = lessons.loadIndex();
    const auto& subjects = demo::demoSubjects();
    ASSERT_GE(subjects.size(), 2u);
    for (std::size_t s = 0; s < subjects.size(); ++s) {
        // The base stores names in 866, so each demo UTF-8 name is converted before comparing.
        EXPECT_EQ(catalogue.subjectName(code::make(s)), cp::utf8ToCp866(subjects[s].name));
        for (std::size_t t = 0; t < subjects[s].topics.size(); ++t) {
            for (std::size_t l = 0; l < subjects[s].topics[t].lessons.size(); ++l) {
                const auto text = lessons.lessonText(code::make(s, t, l));
                ASSERT_TRUE(text) << subjects[s].topics[t].lessons[l].name;
                // Every lesson text has more than five lines, and none is longer than 64 bytes.
                EXPECT_GT(text->count(), 5u);
                for (const auto& line : text->lines()) EXPECT_LE(line.size(), 64u) << line;
            }
        }
    }
}

TEST_F(DemoKb, TheFirstLessonCarriesAFullTestSet) {
    TestStore tests(notices, state, codec, kb::systemEnv(), dir);
    const TSpravDict index = tests.loadIndex();
    const CatalogueCode lesson = code::make(0, 0, 0);
    // The same index gives four ready tests when asked with false and three when asked with true.
    EXPECT_EQ(tests.readyTests(index, lesson, false).size(), 4u);
    EXPECT_EQ(tests.readyTests(index, lesson, true).size(), 3u);
    int unready = 0;
    // Codes 0 to 14 are probed and empty slots skipped. Of the tests present, exactly one is not
    // ready, and each has a positive time and a single non-empty answer line.
    for (int k = 0; k < 15; ++k) {
        const auto test = tests.test(code::make(0, 0, 0, k));
        if (!test) continue;
        if (!test->ready) ++unready;
        EXPECT_GT(test->time, 0);
        ASSERT_EQ(test->answer.count(), 1u);
        EXPECT_FALSE(test->answer.at(0).empty());
    }
    EXPECT_EQ(unready, 1);
}

TEST_F(DemoKb, TheRegisterHoldsGroupsStudentsAndMarks) {
    Catalogue catalogue("predmets.txt", {notices, refresh, state, codec, kb::systemEnv(), dir});
    Register journal("jurnal.txt", {notices, refresh, state, codec, kb::systemEnv(), dir});
    const auto& groups = demo::demoGroups();
    EXPECT_EQ(journal.groupName(student::make(0)), cp::utf8ToCp866(groups[0].name));
    EXPECT_EQ(journal.studentName(student::make(0, 0)),
              cp::utf8ToCp866(groups[0].students[0].name));
    const auto& first = groups[0].students[0].marks[0];
    // markOf returns the stored demo mark less 2, so a demo mark of 5 reads back as 3.
    EXPECT_EQ(journal.markOf(student::make(0, 0),
                             code::make(first.subject, first.topic, first.lesson), catalogue),
              first.mark - 2);
}

}  // namespace
}  // namespace klio
