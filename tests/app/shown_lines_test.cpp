// The soft-wrap rule of the desktop authoring dialogs: every displayed row is a stored line, cut
// at 79 characters, tabs as blanks in lessons only.

#include "app/shown_lines.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/lesson_draft.h"
#include "app/test_draft.h"
#include "fixture.h"

namespace klio::app::test {
namespace {

TEST(RowsAsLines, EachContinuedRowStartsALine) {
    struct Case {
        const char* text;
        std::vector<std::size_t> starts;
        const char* lines;
    };
    const Case cases[] = {
        {"", {}, ""},
        {"one two three", {}, "one two three"},
        {"one two three", {4, 8}, "one \ntwo \nthree"},
        // A new line of the text starts its row itself; offsets there add nothing.
        {"ab\ncd", {3}, "ab\ncd"},
        {"ab\ncdef", {3, 5}, "ab\ncd\nef"},
        // Nonsense offsets are ignored rather than cutting the text.
        {"abcd", {0, 9, 2, 1}, "ab\ncd"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rowsAsLines(c.text, c.starts), c.lines) << c.text;
    }
}

class ShownLinesDraft : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        open(Edition::Desktop);
        lesson = makeLesson(*kb);
    }
    CatalogueCode lesson = kNoCode;
};

TEST_F(ShownLinesDraft, WrappedRowsAreStoredAsLinesCutAt79TabsBlankInLessonsOnly) {
    const std::string row80(80, 'x');
    const std::string text = "a\tb wrapped here\n" + row80;
    const std::size_t starts[] = {4};
    const std::string shown = rowsAsLines(text, starts);

    LessonDraft lessonDraft(*kb, lesson);
    ASSERT_TRUE(lessonDraft.save(shown));
    EXPECT_EQ(lessonDraft.text(), "a b \r\nwrapped here\r\n" + std::string(79, 'x'));

    const CatalogueCode test = addTest(*kb, lesson, {.name = "T1"});
    TestDraft testDraft(*kb, test);
    ASSERT_EQ(testDraft.save({.time = "60", .task = shown, .answer = shown, .hint = shown}),
              TestDraft::Save::Saved);
    const TStringArray& task = testDraft.record().task;
    ASSERT_EQ(task.count(), 3u);
    EXPECT_EQ(task.at(0), "a\tb ");
    EXPECT_EQ(task.at(2), std::string(79, 'x'));
}

}  // namespace
}  // namespace klio::app::test
