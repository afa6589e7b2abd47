#include "textmode/lessons/lesson_editor.h"

#include "app/lesson_draft.h"
#include "fixture.h"

namespace klio::textmode::test {
namespace {

using LessonEditorTest = LessonsTest;

// The editor lies at (5,6) on the desktop, screen row 7; its close icon is at columns 7..9.
constexpr TPoint kCloseIcon{8, 7};

const std::string kEmptyIndex = bytes({0x00, 0x00});

// UTF-8 lines as the 866 line array the store holds.
TStringArray lesson(const std::vector<std::string>& lines) {
    TStringArray array;
    for (const std::string& line : lines) array.add(cp(line));
    return array;
}

std::string record(const TStringArray& lines) {
    std::string out;
    lines.write(out, TextCodec::identity());
    return out;
}

TEST_F(LessonEditorTest, EscYesOnANewLessonWritesOnlyAnEmptyIndex) {
    bool asked = false;
    h->key(kbEsc).then([&] { asked = onScreen("Вы хотите выйти без записи?"); });
    h->key(kbAltY);
    state.currentCode = kLesson02;
    runLessonEditor(*session);
    EXPECT_TRUE(asked);
    EXPECT_FALSE(exists("urok.txt"));
    EXPECT_EQ(slurp("urok.spr"), kEmptyIndex);
    EXPECT_FALSE(state.lessonsTouched);
    EXPECT_EQ(h->pending(), 0u);
}

TEST_F(LessonEditorTest, EscYesOnAStoredLessonRewritesTheIndexOnly) {
    storeLesson(kLesson00, {"один"});
    const std::string records = slurp("urok.txt");
    spit("urok.spr", slurp("urok.spr") + "junk");  // old tail: the rewrite drops it
    h->key(kbEsc).key(kbAltY);
    state.currentCode = kLesson00;
    runLessonEditor(*session);
    EXPECT_EQ(slurp("urok.txt"), records);
    EXPECT_EQ(slurp("urok.spr"), bytes({0x01, 0x00, 0x0F, 0x00, 0x00, 0x00, 0, 0, 0, 0}));
}

// The close icon and Alt-F3 ask first, exactly like Esc: Yes keeps the stored lesson, No saves
// it once.
TEST_F(LessonEditorTest, EscTheCloseIconAndAltF3AskBeforeSavingAndNoSavesOnce) {
    struct Case {
        const char* name;
        std::function<void(HeadlessBackend&)> leave;
        int records;
    };
    const Case cases[] = {
        {"Esc, No", [](HeadlessBackend& b) { b.key(kbEsc).key(kbAltN); }, 1},
        {"close icon, No", [](HeadlessBackend& b) { b.click(kCloseIcon).key(kbAltN); }, 1},
        {"Alt-F3, No", [](HeadlessBackend& b) { b.key(kbAltF3).key(kbAltN); }, 1},
        {"close icon, Yes", [](HeadlessBackend& b) { b.click(kCloseIcon).key(kbAltY); }, 0},
        {"Alt-F3, Yes", [](HeadlessBackend& b) { b.key(kbAltF3).key(kbAltY); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove("urok.txt");
        std::filesystem::remove("urok.spr");
        storeLesson(kLesson01, {"старый"});
        const std::string before = slurp("urok.txt");
        state.lessonsTouched = false;

        c.leave(*h);
        state.currentCode = kLesson01;
        runLessonEditor(*session);

        // Even untouched, a stored lesson is saved again: loading it counts as a change.
        const std::string one = record(lesson({"старый"}));
        std::string expected = before;
        for (int i = 0; i < c.records; ++i) expected += one;
        EXPECT_EQ(slurp("urok.txt"), expected);
        const TSpravDict idx = index("urok.spr");
        ASSERT_EQ(idx.count(), 1u);
        EXPECT_EQ(idx.entries()[0].value.value(), expected.size() - one.size());
        EXPECT_EQ(state.lessonsTouched, c.records > 0);
        EXPECT_EQ(h->pending(), 0u);
    }
}

// Two authors, one lesson: B saves it while A's editor is open; then A leaves with No (save).
// A is asked once, and each answer does what it says: Yes stores A's text over B's, No closes
// A's editor and keeps B's, Cancel goes back to A's editor with its text.
TEST_F(LessonEditorTest, ASaveOverAnotherAuthorsNewerVersionAsksFirst) {
    struct Case {
        const char* name;
        std::uint16_t answer;
        bool stays;
        const char* stored;
    };
    const Case cases[] = {
        {"Yes: overwrite", kbAltY, false, "A: исходный"},
        {"No: keep the other version", kbAltN, false, "текст B"},
        {"Cancel: back to the editor", kbAltC, true, "текст B"},
    };
    auto stored = [&] { return app::LessonDraft(*session, kLesson00).text(); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove("urok.txt");
        std::filesystem::remove("urok.spr");
        storeLesson(kLesson00, {"исходный"});
        bool asked = false;
        bool stays = false;
        // B's save, as another author's run makes it, once A's editor shows the lesson.
        h->then([&] {
            ASSERT_TRUE(onScreen("исходный"));
            app::LessonDraft b(*session, kLesson00);
            ASSERT_EQ(b.store(cp("текст B")), app::DraftSave::Saved);
        });
        h->type("A: ").key(kbEsc).key(kbAltN).then(
            [&] { asked = onScreen("Урок изменён в базе знаний"); });
        h->key(c.answer);
        if (c.stays) {
            h->then([&] {
                stays = onScreen("A: исходный") && !onScreen("Урок изменён");
                EXPECT_EQ(stored(), cp("текст B")) << "nothing written on Cancel";
            });
            h->key(kbEsc).key(kbAltY);  // then A leaves without saving
        }
        state.currentCode = kLesson00;
        notices.seen.clear();
        runLessonEditor(*session);

        EXPECT_TRUE(asked);
        EXPECT_EQ(stays, c.stays);
        EXPECT_EQ(stored(), cp(c.stored));
        EXPECT_TRUE(notices.seen.empty());
        EXPECT_EQ(h->pending(), 0u);
    }
}

TEST_F(LessonEditorTest, ATextEndingInALineBreakIsStoredWithAnEmptyLastLineAndReadsBack) {
    h->type("Привет").key(kbEnter).key(kbEsc).key(kbAltN);
    state.currentCode = 0x123F;
    runLessonEditor(*session);
    // Lesson 0x123F, the lines "Привет" and "": the first record of the store.
    EXPECT_EQ(slurp("urok.txt"),
              bytes({0x00, 0x00, 0x02, 0x00, 0x06}) + cp("Привет") + bytes({0x00}));
    EXPECT_EQ(slurp("urok.spr"),
              bytes({0x01, 0x00, 0x3F, 0x12, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}));

    TLessonEditor again(TRect(5, 6, 74, 19), "t", *session);
    EXPECT_EQ(again.memo()->getData(), cp("Привет") + "\r\n");
    EXPECT_TRUE(again.memo()->modified());
}

TEST_F(LessonEditorTest, LongLinesAreCutTo79Characters) {
    h->type(std::string(100, 'a')).key(kbEnter).type("b").key(kbEsc).key(kbAltN);
    state.currentCode = kLesson00;
    runLessonEditor(*session);
    EXPECT_EQ(slurp("urok.txt"), record(lesson({std::string(79, 'a'), "b"})));
}

TEST_F(LessonEditorTest, AnUntouchedNewLessonIsNotSaved) {
    h->key(kbEsc).key(kbAltN);
    state.currentCode = kLesson00;
    runLessonEditor(*session);
    EXPECT_FALSE(exists("urok.txt"));
    EXPECT_EQ(slurp("urok.spr"), kEmptyIndex);
    EXPECT_FALSE(state.lessonsTouched);
}

TEST_F(LessonEditorTest, AFailedWriteKeepsTheEditorAndItsText) {
    struct Case {
        const char* file;
        std::size_t notices;
    };
    for (const Case c : {Case{"urok.txt", 1}}) {
        SCOPED_TRACE(c.file);
        std::filesystem::remove("urok.txt");
        std::filesystem::remove("urok.spr");
        notices.seen.clear();
        makeFull(c.file);

        bool stillOpen = false;
        h->type("мой урок").key(kbEsc).key(kbAltN).then([&] {
            stillOpen = onScreen("мой урок") && !app->desktop()->children().empty();
            mend(c.file);
        });
        h->key(kbEsc).key(kbAltN);
        state.currentCode = kLesson00;
        runLessonEditor(*session);

        EXPECT_TRUE(stillOpen);
        ASSERT_EQ(notices.seen.size(), c.notices);
        for (const Notice& seen : notices.seen)
            EXPECT_NE(seen.tmText.find(c.file), std::string::npos);
        // The refused save wrote nothing; the one after the mend stored the text once.
        EXPECT_EQ(slurp("urok.txt"), record(lesson({"мой урок"})));
        const TSpravDict idx = index("urok.spr");
        ASSERT_EQ(idx.count(), 1u);
        EXPECT_EQ(idx.entries()[0].value.value(), 0u);
    }
}

// An index that cannot be read leaves no text to offer: the editor does not open (saving its
// empty text would replace the real lesson), and the failure is reported once.
TEST_F(LessonEditorTest, AnIndexThatCannotBeReadOpensNoEditor) {
    makeFull("urok.spr");
    state.currentCode = kLesson00;
    runLessonEditor(*session);
    ASSERT_EQ(notices.seen.size(), 1u);
    EXPECT_NE(notices.seen[0].tmText.find("urok.spr"), std::string::npos);
    EXPECT_TRUE(app->desktop()->children().empty());
}

TEST_F(LessonEditorTest, ALessonTooLongForTheMemoIsNotOpened) {
    // 400 lines of 79 characters with their line breaks are more than the memo's 30000.
    storeLesson(kLesson00, std::vector<std::string>(400, std::string(79, 'x')));
    const std::string records = slurp("urok.txt");
    const std::string idx = slurp("urok.spr");
    h->type("y").key(kbEsc).key(kbAltN);
    state.currentCode = kLesson00;
    runLessonEditor(*session);
    EXPECT_EQ(notices.texts(), (std::vector<std::string>{"Урок слишком велик для редактора."}));
    EXPECT_EQ(slurp("urok.txt"), records);
    EXPECT_EQ(slurp("urok.spr"), idx);
}

}  // namespace
}  // namespace klio::textmode::test
