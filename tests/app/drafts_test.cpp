// The authoring drafts without a screen: what they load, the rules each edition saves by, the
// flags they re-key, the index they write back and the compaction they ask for.

#include "app/lesson_draft.h"
#include "app/test_draft.h"
#include "fixture.h"
#include "kb/compaction.h"

namespace klio::app::test {
namespace {

class DraftTest : public AppTest, public ::testing::WithParamInterface<Edition> {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        open(GetParam());
        lesson = makeLesson(*kb);
        state.currentCode = lesson;
    }
    std::optional<TStringArray> storedLesson() { return kb->lessonStore().lessonText(lesson); }
    void writeLessonAndTest() {
        ASSERT_TRUE(LessonDraft(*kb, lesson).save("first"));
        ASSERT_EQ(TestDraft(*kb, lesson | 0x0001).save({.time = "30"}), TestDraft::Save::Saved);
    }
    CatalogueCode lesson = kNoCode;
};

TEST_P(DraftTest, ALessonIsStoredLineByLineAndTheTouchedFlagSetOnce) {
    const bool desktop = GetParam() == Edition::Desktop;
    {
        LessonDraft draft(*kb, lesson);
        EXPECT_FALSE(draft.stored());
        EXPECT_EQ(draft.text(), "");
        // The desktop edition asks for the compaction as soon as the editor opens.
        EXPECT_EQ(state.lessonsTouched, desktop);
        ASSERT_TRUE(draft.save(mem("один\tдва\r\n") + std::string(100, 'x') + "\n"));
        EXPECT_TRUE(state.lessonsTouched);
    }
    const auto lines = storedLesson();
    ASSERT_TRUE(lines.has_value());
    TStringArray expected;
    expected.add(mem(desktop ? "один два" : "один\tдва"));
    expected.add(std::string(79, 'x'));
    expected.add("");
    EXPECT_EQ(*lines, expected);

    LessonDraft again(*kb, lesson);
    EXPECT_TRUE(again.stored());
    EXPECT_EQ(again.text(), expected.at(0) + "\r\n" + std::string(79, 'x') + "\r\n");
}

TEST_P(DraftTest, ALessonDraftLeftUnsavedStillWritesTheIndexUnlessAbandoned) {
    { LessonDraft draft(*kb, lesson); }
    EXPECT_EQ(readBytes("urok.spr"), std::string(2, '\0'));
    std::filesystem::remove("urok.spr");
    {
        LessonDraft draft(*kb, lesson);
        draft.abandon();
    }
    EXPECT_FALSE(std::filesystem::exists("urok.spr"));
}

// Two authors (two windows, or two programs) on one store: each save merges into the index on
// disk, and a draft left unsaved writes back that index, never its own stale copy.
TEST_P(DraftTest, DraftsOpenAtOnceKeepEachOthersSaves) {
    const CatalogueCode other =
        code::make(code::subject(lesson), code::topic(lesson), code::lesson(lesson) + 1);
    {
        LessonDraft left(*kb, lesson);
        LessonDraft saving(*kb, other);
        ASSERT_TRUE(saving.save("b1"));
    }
    ASSERT_TRUE(kb->lessonStore().lessonText(other).has_value());
    {
        LessonDraft first(*kb, lesson);
        LessonDraft second(*kb, other);
        ASSERT_TRUE(first.save("a1"));
        ASSERT_TRUE(second.save("b2"));
        // A draft opened now sees the other's save.
        EXPECT_EQ(LessonDraft(*kb, lesson).text(), "a1");
    }
    EXPECT_EQ(kb->lessonStore().loadIndex().count(), 2u);
    EXPECT_EQ(kb->lessonStore().lessonText(lesson)->at(0), "a1");
    EXPECT_EQ(kb->lessonStore().lessonText(other)->at(0), "b2");

    const CatalogueCode t1 = addTest(*kb, lesson, {.name = "T1"});
    const CatalogueCode t2 = addTest(*kb, lesson, {.name = "T2"});
    {
        TestDraft first(*kb, t1);
        TestDraft second(*kb, t2);
        ASSERT_EQ(second.save({.time = "20", .ready = true}), TestDraft::Save::Saved);
        ASSERT_EQ(first.save({.time = "10", .hard = true}), TestDraft::Save::Saved);
    }
    EXPECT_EQ(kb->testStore().loadIndex().count(), 2u);
    EXPECT_EQ(kb->testStore().test(t1)->time, 10);
    EXPECT_EQ(kb->testStore().test(t2)->time, 20);
}

TEST_P(DraftTest, AnIndexThatCannotBeReadBlocksEverySaveAndIsNotWrittenBack) {
    const std::string damaged("\x05\x00\x0F\x00\x00", 5);  // five entries announced, none there
    writeBytes("urok.spr", damaged);
    writeBytes("test.spr", damaged);
    {
        LessonDraft draft(*kb, lesson);
        EXPECT_FALSE(draft.save("text"));
        TestDraft test(*kb, lesson | 0x0001);
        EXPECT_EQ(test.save({.time = "10"}), TestDraft::Save::NotStored);
    }
    EXPECT_FALSE(notices.seen.empty());
    for (const Notice& seen : notices.seen)
        EXPECT_TRUE(seen.tmText.find("urok.spr") != std::string::npos ||
                    seen.tmText.find("test.spr") != std::string::npos)
            << seen.tmText;
    EXPECT_EQ(readBytes("urok.spr"), damaged);
    EXPECT_EQ(readBytes("test.spr"), damaged);
    EXPECT_FALSE(std::filesystem::exists("urok.txt") && !readBytes("urok.txt").empty());
    EXPECT_FALSE(std::filesystem::exists("test.txt") && !readBytes("test.txt").empty());
}

TEST_P(DraftTest, ANewTestIsProposedWithTheDefaultTime) {
    const CatalogueCode code = lesson | 0x0002;
    TestDraft draft(*kb, code);
    EXPECT_TRUE(state.testsTouched);  // opening is enough
    EXPECT_EQ(draft.timeText(), "300");
    EXPECT_EQ(draft.record(), TypeTest(code));
}

TEST_P(DraftTest, SavingReKeysTheOneEntryOfTheTestToItsNewFlags) {
    const CatalogueCode code = addTest(*kb, lesson, {.name = "T1", .time = 45, .hard = true});
    TestDraft draft(*kb, code);
    EXPECT_EQ(draft.timeText(), "45");
    EXPECT_EQ(draft.record().hard, 1);
    EXPECT_EQ(draft.record().ready, 1);
    const std::string task = mem("Сколько будет\r\n2+2?");
    ASSERT_EQ(
        draft.save(
            {.time = "60", .hard = false, .ready = true, .task = task, .answer = "4", .hint = ""}),
        TestDraft::Save::Saved);
    const TSpravDict index = kb->testStore().loadIndex();
    ASSERT_EQ(index.count(), 1u);
    EXPECT_EQ(index.entries()[0].key.value(), kReadyBit | code);
    const auto stored = kb->testStore().test(code);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->time, 60);
    EXPECT_EQ(stored->task.count(), 2u);
    EXPECT_EQ(stored->answer.at(0), "4");
    // A second save finds the entry under the flags the first one gave it.
    ASSERT_EQ(draft.save({.time = "60", .hard = true, .ready = false}), TestDraft::Save::Saved);
    const TSpravDict again = kb->testStore().loadIndex();
    ASSERT_EQ(again.count(), 1u);
    EXPECT_EQ(again.entries()[0].key.value(), kHardBit | code);
}

TEST_P(DraftTest, EachEditionReadsTheTimeLimitByItsOwnRule) {
    const CatalogueCode code = addTest(*kb, lesson, {.name = "T1", .time = 45});
    TestDraft draft(*kb, code);
    const auto save = draft.save({.time = "1200"});
    if (GetParam() == Edition::Text) {
        EXPECT_EQ(save, TestDraft::Save::Saved);
        EXPECT_EQ(draft.record().time, 1200);
        EXPECT_EQ(draft.save({.time = "abc"}), TestDraft::Save::BadTime);
        EXPECT_EQ(draft.record().time, 1200);  // a refused save changes nothing
    } else {
        // Only the first three characters count.
        EXPECT_EQ(save, TestDraft::Save::Saved);
        EXPECT_EQ(draft.record().time, 120);
        // A limit below one second is refused: no digits, or only zeros.
        for (const char* zero : {"abc", "0", "000", "0001"}) {
            EXPECT_EQ(draft.save({.time = zero}), TestDraft::Save::BadTime) << zero;
            EXPECT_EQ(draft.record().time, 120);
        }
    }
}

// Two authors on one lesson or test: the second save of a text that changed in the store since
// its editor read it is refused unless the author chooses to overwrite; no save is lost silently.
TEST_P(DraftTest, ASaveOverAVersionStoredSinceTheReadIsRefusedUnlessOverwriting) {
    writeLessonAndTest();
    LessonDraft a(*kb, lesson);
    LessonDraft b(*kb, lesson);
    ASSERT_EQ(b.store("B's text"), DraftSave::Saved);
    EXPECT_EQ(a.store("A's text"), DraftSave::Changed);
    EXPECT_EQ(linesToText(*storedLesson()), "B's text");
    EXPECT_EQ(a.store("A's text", true), DraftSave::Saved);
    EXPECT_EQ(linesToText(*storedLesson()), "A's text");
    // A's own save is the version A's editor holds now; B's is out of date.
    EXPECT_EQ(a.store("A again"), DraftSave::Saved);
    EXPECT_EQ(b.store("B again"), DraftSave::Changed);
    EXPECT_EQ(linesToText(*storedLesson()), "A again");

    const CatalogueCode test = lesson | 0x0001;
    TestDraft ta(*kb, test);
    TestDraft tb(*kb, test);
    ASSERT_EQ(tb.save({.time = "20", .hard = true}), TestDraft::Save::Saved);
    EXPECT_EQ(ta.save({.time = "10"}), TestDraft::Save::Changed);
    EXPECT_EQ(kb->testStore().test(test)->time, 20);
    EXPECT_EQ(ta.save({.time = "10"}, true), TestDraft::Save::Saved);
    EXPECT_EQ(kb->testStore().test(test)->time, 10);
    EXPECT_EQ(kb->testStore().loadIndex().count(), 1u) << "one entry for the test";
}

// A compaction between an editor's read and its save moves every record. Another author's
// version that it moves to the very offset the editor read is not taken for the one read.
TEST_P(DraftTest, AVersionACompactionMovedOntoTheOffsetReadIsNotTakenForTheOneRead) {
    writeLessonAndTest();  // each at offset 0 of its record file
    const CatalogueCode test = lesson | 0x0001;
    LessonDraft lessonAuthor(*kb, lesson);
    TestDraft testAuthor(*kb, test);
    ASSERT_TRUE(LessonDraft(*kb, lesson).save("the other's"));
    ASSERT_EQ(TestDraft(*kb, test).save({.time = "20"}), TestDraft::Save::Saved);
    ASSERT_EQ(compactStore(StoreKind::Lessons, kb::systemEnv(), kb->directory()),
              CompactResult::Done);
    ASSERT_EQ(compactStore(StoreKind::Tests, kb::systemEnv(), kb->directory()),
              CompactResult::Done);
    ASSERT_EQ(LessonStore::lessonVersion(kb->lessonStore().loadIndex(), lesson).offset, 0u);
    ASSERT_EQ(TestStore::testVersion(kb->testStore().loadIndex(), test).offset, 0u);

    EXPECT_EQ(lessonAuthor.store("the author's"), DraftSave::Changed);
    EXPECT_EQ(testAuthor.save({.time = "10"}), TestDraft::Save::Changed);
    EXPECT_EQ(linesToText(*storedLesson()), "the other's");
    EXPECT_EQ(kb->testStore().test(test)->time, 20);
}

// The version an editor read, moved by a compaction and changed by no one, is still the one
// read: the save goes through without asking.
TEST_P(DraftTest, AnUnchangedVersionMovedByACompactionIsSavedWithoutAsking) {
    writeLessonAndTest();
    const CatalogueCode test = lesson | 0x0001;
    // The versions read lie past a dead record, so the compaction moves them to offset 0.
    ASSERT_TRUE(LessonDraft(*kb, lesson).save("second"));
    ASSERT_EQ(TestDraft(*kb, test).save({.time = "20"}), TestDraft::Save::Saved);
    LessonDraft lessonAuthor(*kb, lesson);
    TestDraft testAuthor(*kb, test);
    ASSERT_EQ(compactStore(StoreKind::Lessons, kb::systemEnv(), kb->directory()),
              CompactResult::Done);
    ASSERT_EQ(compactStore(StoreKind::Tests, kb::systemEnv(), kb->directory()),
              CompactResult::Done);
    ASSERT_EQ(LessonStore::lessonVersion(kb->lessonStore().loadIndex(), lesson).offset, 0u);

    EXPECT_EQ(lessonAuthor.store("third"), DraftSave::Saved);
    EXPECT_EQ(testAuthor.save({.time = "30"}), TestDraft::Save::Saved);
    EXPECT_EQ(linesToText(*storedLesson()), "third");
    EXPECT_EQ(kb->testStore().test(test)->time, 30);
    // The next save checks against the version just saved.
    EXPECT_EQ(testAuthor.save({.time = "40"}), TestDraft::Save::Saved);
    EXPECT_TRUE(notices.seen.empty());
}

// A lesson or test whose record cannot be read offers no empty text to save over it.
TEST_P(DraftTest, ARecordThatCannotBeReadOpensNoEditorAndIsNotOverwritten) {
    writeLessonAndTest();
    const std::string records = readBytes("urok.txt");
    const std::string tests = readBytes("test.txt");
    writeBytes("urok.txt", "");
    writeBytes("test.txt", "");
    notices.seen.clear();
    {
        LessonDraft draft(*kb, lesson);
        EXPECT_FALSE(draft.readable());
        EXPECT_EQ(draft.store("one line"), DraftSave::NotStored);
        TestDraft test(*kb, lesson | 0x0001);
        EXPECT_FALSE(test.readable());
        EXPECT_EQ(test.save({.time = "10"}), TestDraft::Save::NotStored);
    }
    EXPECT_EQ(notices.seen.size(), 2u);
    EXPECT_EQ(readBytes("urok.txt"), "");
    EXPECT_EQ(readBytes("test.txt"), "");
    writeBytes("urok.txt", records);
    writeBytes("test.txt", tests);
    EXPECT_TRUE(LessonDraft(*kb, lesson).readable());
    EXPECT_TRUE(LessonDraft(*kb, lesson + 0x0010).readable()) << "a new lesson opens empty";
}

INSTANTIATE_TEST_SUITE_P(Editions, DraftTest, ::testing::Values(Edition::Text, Edition::Desktop),
                         [](const auto& info) {
                             return info.param == Edition::Text ? "Text" : "Desktop";
                         });

TEST(TimeLimit, TheTextEditionTakesWholeSecondsFrom1To32767) {
    struct Case {
        const char* text;
        std::optional<std::uint16_t> seconds;
    };
    const Case cases[] = {
        {"300", 300},        {"1", 1}, {"32767", 32767}, {" 60 ", 60}, {"0", {}},
        {"32768", {}},       {"", {}}, {"abc", {}},      {"12a", {}},  {"-5", {}},
        {"99999999999", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(TestDraft::parseTimeStrict(c.text), c.seconds) << c.text;
}

TEST(TimeLimit, TheDesktopEditionTakesTheLeadingDigitsOfThreeCharacters) {
    struct Case {
        const char* text;
        std::uint16_t seconds;
    };
    for (const Case c : {Case{"300", 300}, Case{"1200", 120}, Case{"12a", 12}, Case{"a12", 0},
                         Case{"", 0}, Case{" 60", 0}})
        EXPECT_EQ(TestDraft::parseTimeLeading(c.text), c.seconds) << c.text;
}

}  // namespace
}  // namespace klio::app::test
