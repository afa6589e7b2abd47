#include "textmode/lessons/test_editor.h"

#include "fixture.h"

namespace klio::textmode::test {
namespace {

const std::string kEmptyText = bytes({0x00, 0x00, 0x01, 0x00, 0x00});

// UTF-8 lines as the 866 line array the store holds.
TStringArray lines(std::vector<std::string> text) {
    TStringArray array;
    for (const std::string& line : text) array.add(cp(line));
    return array;
}

TypeTest storedTest(CatalogueCode code, std::uint16_t time, std::uint16_t hard,
                    std::uint16_t ready) {
    TypeTest t(code, time, hard, ready);
    t.task = lines({"Сколько будет", "2+2?"});
    t.answer = lines({"4"});
    t.hint = lines({"чётное"});
    return t;
}

// The one entry of the index and the record it points at.
struct Stored {
    std::uint32_t key;
    TypeTest record;
};

class TestEditorTest : public LessonsTest {
  protected:
    Stored onlyTest() {
        const TSpravDict idx = index("test.spr");
        EXPECT_EQ(idx.count(), 1u);
        if (idx.count() != 1) return {0, {}};
        TestStore store = session->testStore();
        const SpravEntry e = idx.entries()[0];
        auto record = store.readTest(e.value.value());
        EXPECT_TRUE(record.has_value());
        return {e.key.value(), record.value_or(TypeTest{})};
    }
};

TEST_F(TestEditorTest, ANewTestStartsEmptyAndOkStoresTheDefaults) {
    bool checked = false;
    h->then([&] {
        checked = true;
        EXPECT_TRUE(onScreen("Тест : T2"));
        EXPECT_NE(h->line(3).find("Предмет:Физика"), std::string::npos) << h->line(3);
        EXPECT_NE(h->line(4).find("Тема:Механика"), std::string::npos);
        EXPECT_NE(h->line(5).find("Урок:Первый"), std::string::npos);
        EXPECT_NE(h->line(21).find("300"), std::string::npos) << h->line(21);
        for (const char* frame : {"Тест-задание", "Эталонный ответ", "Подсказка"})
            EXPECT_TRUE(onScreen(frame)) << frame;
    });
    h->key(kbEnter);
    state.currentCode = kTest1;
    runTestEditor(*session);

    EXPECT_TRUE(checked);
    EXPECT_TRUE(state.testsTouched);
    EXPECT_EQ(slurp("test.txt"), kEmptyText + kEmptyText + kEmptyText +
                                     bytes({0x2C, 0x01, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00}));
    EXPECT_EQ(slurp("test.spr"), bytes({0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0, 0, 0, 0}));
    EXPECT_TRUE(notices.seen.empty());
}

TEST_F(TestEditorTest, AStoredTestOpensAsStoredAndUncheckingReadyReKeysItsOneEntry) {
    storeTest(storedTest(kTest0, 45, 1, 1));
    const std::size_t firstSize = slurp("test.txt").size();
    state.currentCode = kTest0;
    {
        TTestEditor editor(TRect(0, 0, 80, 23), "t", *session);
        EXPECT_EQ(editor.flagBoxes()->getData(), 3);
        EXPECT_EQ(editor.timeLine()->getData(), "45");
        EXPECT_EQ(editor.taskMemo()->getData(), cp("Сколько будет") + "\r\n2+2?");
        EXPECT_EQ(editor.answerMemo()->getData(), "4");
        EXPECT_EQ(editor.hintMemo()->getData(), cp("чётное"));
    }
    h->key(kbDown).key(kbSpace).key(kbEnter);  // item 1, "Готовность", unchecked; then OK
    runTestEditor(*session);

    const Stored s = onlyTest();
    EXPECT_EQ(s.key, kHardBit | kTest0);
    EXPECT_EQ(s.record, storedTest(kTest0, 45, 1, 0));
    EXPECT_EQ(index("test.spr").entries()[0].value.value(), firstSize);
}

TEST_F(TestEditorTest, ABadTimeKeepsTheWindowOpenWithEverythingAsTyped) {
    bool stillOpen = false;
    // Into the task memo (screen row 9), then into the time line (screen row 21).
    h->click({10, 9}).type("задание").click({60, 21});
    h->key(kbEnd).key(kbBack).key(kbBack).key(kbBack).type("abc");
    h->key(kbEsc).key(kbAltN).then([&] {
        stillOpen = !app->desktop()->children().empty() && onScreen("задание") && onScreen("abc");
    });
    h->key(kbBack).key(kbBack).key(kbBack).type("60").key(kbEnter);
    state.currentCode = kTest0;
    runTestEditor(*session);

    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(notices.texts(), (std::vector<std::string>{"Время для теста задано не верно."}));
    const Stored s = onlyTest();
    EXPECT_EQ(s.record.time, 60);
    EXPECT_EQ(s.record.task, lines({"задание"}));
}

TEST_F(TestEditorTest, EscYesAppendsNothingButRewritesTheIndex) {
    storeTest(storedTest(kTest0, 45, 0, 1));
    const std::string records = slurp("test.txt");
    spit("test.spr", slurp("test.spr") + "tail");
    h->key(kbEsc).key(kbAltY);
    state.currentCode = kTest0;
    runTestEditor(*session);
    EXPECT_EQ(slurp("test.txt"), records);
    EXPECT_EQ(slurp("test.spr"), bytes({0x01, 0x00, 0x00, 0x00, 0x00, 0x80, 0, 0, 0, 0}));
    EXPECT_TRUE(state.testsTouched);
}

TEST_F(TestEditorTest, AFailedWriteKeepsTheWindowAndTheEntryItsOldFlags) {
    storeTest(storedTest(kTest0, 45, 0, 1));
    bool stillOpen = false;
    h->then([&] { makeFull("test.txt"); });  // once the window has read the test
    h->key(kbDown).key(kbSpace).key(kbEnter).then([&] {
        stillOpen = !app->desktop()->children().empty();
        EXPECT_TRUE(onScreen("Сколько будет"));
        mend("test.txt");
    });
    h->key(kbEnter);
    state.currentCode = kTest0;
    runTestEditor(*session);

    EXPECT_TRUE(stillOpen);
    ASSERT_EQ(notices.seen.size(), 1u);
    EXPECT_NE(notices.seen[0].tmText.find("test.txt"), std::string::npos);
    // The retry found the entry under its old flags: still one entry, now not ready.
    const Stored s = onlyTest();
    EXPECT_EQ(s.key, kTest0);
    EXPECT_EQ(s.record, storedTest(kTest0, 45, 0, 0));
}

// A test whose record cannot be read opens no window: saving its empty fields would replace the
// real test. The entry stays as it was.
TEST_F(TestEditorTest, AnUnreadableRecordOpensNoWindow) {
    storeTest(storedTest(kTest0, 45, 1, 1));
    const std::string spr = slurp("test.spr");
    std::filesystem::remove("test.txt");
    state.currentCode = kTest0;
    runTestEditor(*session);
    ASSERT_EQ(notices.seen.size(), 1u);
    EXPECT_NE(notices.seen[0].tmText.find("test.txt"), std::string::npos);
    EXPECT_EQ(slurp("test.spr"), spr);
    EXPECT_FALSE(exists("test.txt"));
}

// The time line takes the focus with its text selected, so typing replaces "300" instead of
// making it "30020" (an eight-hour limit that passes the range check).
TEST_F(TestEditorTest, TypingIntoTheTimeLineReachedByTabReplacesItsText) {
    h->key(kbTab).type("20").key(kbEnter);
    state.currentCode = kTest1;
    runTestEditor(*session);
    EXPECT_EQ(onlyTest().record.time, 20);
}

// With the control panel behind it, the editor stays in front under the refusal.
TEST_F(TestEditorTest, TheEditorStaysInFrontAfterEscNoWithABadTime) {
    app->desktop()->insert(std::make_unique<TDialog>(TRect(0, 0, 80, 23), cp("Пульт")));
    bool inFront = false;
    h->key(kbTab).type("0").key(kbEsc).key(kbAltN).then(
        [&] { inFront = onScreen("Тест : T2") && !onScreen("Пульт"); });
    h->key(kbBack).type("60").key(kbEnter);  // the time line keeps the focus
    state.currentCode = kTest1;
    runTestEditor(*session);
    EXPECT_TRUE(inFront) << screen();
    EXPECT_EQ(notices.texts(), (std::vector<std::string>{"Время для теста задано не верно."}));
    EXPECT_EQ(onlyTest().record.time, 60);
}

}  // namespace
}  // namespace klio::textmode::test
