/*
 * Exercises LessonStore and TestStore on record files (urok.txt, test.txt) and index files
 * (urok.spr, test.spr) in the fixture's directory. It checks exact bytes, appending on re-save
 * with the entry moved or rekeyed, batch saves, lookup by code whatever the flag bits, reported
 * write failures, and fault-free reads of damaged or random files. Both stores use the identity
 * codec, so stored text bytes equal the given ones. The expected bytes show an index as a 16-bit
 * count followed by 8-byte entries, each a 32-bit key and a 32-bit record offset.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "common/codepage.h"
#include "kb/lessonstore.h"
#include "kb/teststore.h"
#include "kb_fixture.h"

namespace klio {
namespace {

using testing::bytes;

class StoreTest : public testing::KbTest {
  protected:
    // Both stores report to the fixture's one notice recorder, so a test sees every notice either
    // of them raises.
    LessonStore lessons{notices, state, TextCodec::identity(), kb::systemEnv(), here()};
    TestStore tests{notices, state, TextCodec::identity(), kb::systemEnv(), here()};

    // Time is fixed at 300 and the answer at "42", so records with the same task have equal
    // length; the offset arithmetic in the rekey test relies on this.
    static TypeTest makeTest(CatalogueCode code, std::uint16_t hard, std::uint16_t ready,
                             const std::string& task = "task") {
        TypeTest t(code, 300, hard, ready);
        t.task = textToLines(task);
        t.answer = textToLines("42");
        t.hint = textToLines("");
        return t;
    }
};

// ---- lesson store ----

TEST_F(StoreTest, ANewKnowledgeBaseHasNoReadyLesson) {
    const auto index = lessons.loadIndex();
    EXPECT_TRUE(index.empty());
    EXPECT_FALSE(lessons.lessonText(0x123F));
    EXPECT_TRUE(lessons.saveIndex(index));
    // An empty index is saved as just its zero count, two bytes.
    EXPECT_EQ(slurp("urok.spr"), bytes({0x00, 0x00}));
}

TEST_F(StoreTest, FirstLessonRecordIsByteExactAndSavingAgainAppends) {
    auto index = lessons.loadIndex();
    // The text ends with a line break, so the record holds two lines, the word and an empty line,
    // as the count 2 below shows.
    const auto text = textToLines(cp::utf8ToCp866("Привет") + "\r\n");
    ASSERT_TRUE(lessons.appendLesson(index, 0x123F, text));
    // The record is a 16-bit zero word, count 2, length 6 with its six bytes, then length 0 for
    // the empty line: 12 bytes in all.
    const std::string first =
        bytes({0x00, 0x00, 0x02, 0x00, 0x06, 0x8F, 0xE0, 0xA8, 0xA2, 0xA5, 0xE2, 0x00});
    EXPECT_EQ(slurp("urok.txt"), first);
    ASSERT_TRUE(lessons.saveIndex(index));
    // The index holds count 1, then key 0x123F and offset 0, both little-endian.
    EXPECT_EQ(slurp("urok.spr"), bytes({0x01, 0x00, 0x3F, 0x12, 0, 0, 0, 0, 0, 0}));

    ASSERT_TRUE(lessons.appendLesson(index, 0x123F, textToLines("second")));
    // The second save appends after the first record and leaves it untouched; the single entry now
    // points at offset 12.
    EXPECT_EQ(slurp("urok.txt").substr(0, first.size()), first);
    EXPECT_EQ(index.count(), 1u);
    EXPECT_EQ(index.value(*lessons.findLesson(index, 0x123F)).value(), first.size());
    EXPECT_EQ(lessons.lessonText(0x123F)->lines(), std::vector<std::string>{"second"});
}

TEST_F(StoreTest, RemovingALessonKeepsTheIndexFileLength) {
    auto index = lessons.loadIndex();
    lessons.appendLesson(index, 0x123F, textToLines("a"));
    lessons.appendLesson(index, 0x124F, textToLines("b"));
    lessons.saveIndex(index);
    const std::string records = slurp("urok.txt");
    ASSERT_TRUE(lessons.removeLesson(0x123F));
    const std::string spr = slurp("urok.spr");
    // The count drops to 1, but the file keeps its 2 + 2 × 8 = 18 bytes, and the stale slot lies
    // past the count. The record file is not touched.
    EXPECT_EQ(spr.size(), 18u);
    EXPECT_EQ(spr.substr(0, 2), bytes({0x01, 0x00}));
    const auto after = lessons.loadIndex();
    EXPECT_FALSE(lessons.lessonText(0x123F));
    EXPECT_EQ(lessons.lessonText(0x124F)->at(0), "b");
    EXPECT_EQ(slurp("urok.txt"), records);
}

TEST_F(StoreTest, LessonsCrossBetweenEditions) {
    // The text is written through the ANSI codec and read back through the identity store; it is
    // expected in its CP866 form.
    LessonStore windows(notices, state, TextCodec::ansi(), kb::systemEnv(), here());
    auto index = windows.loadIndex();
    ASSERT_TRUE(windows.appendLesson(index, 0x000F, textToLines(cp::utf8ToCp1251("Щука\nЁж"))));
    const auto dos = lessons.lessonText(0x000F);
    ASSERT_TRUE(dos);
    EXPECT_EQ(dos->lines(),
              (std::vector<std::string>{cp::utf8ToCp866("Щука"), cp::utf8ToCp866("Ёж")}));
}

// ---- test store ----

TEST_F(StoreTest, TestKeysAreStoredWithTheirFlagsAndRekeyedInPlace) {
    auto index = tests.loadIndex();
    ASSERT_TRUE(tests.appendTest(index, makeTest(0x1235, 0, 1), 0, 0));
    ASSERT_TRUE(tests.saveIndex(index));
    // Flags sit in the key's top bits. Hard 0 and ready 1 store 0x80001235, with bit 31 set.
    EXPECT_EQ(slurp("test.spr"), bytes({0x01, 0x00, 0x35, 0x12, 0x00, 0x80, 0, 0, 0, 0}));

    const auto firstSize = slurp("test.txt").size();
    auto reopened = tests.loadIndex();
    const auto stored = tests.test(0x1235);
    ASSERT_TRUE(stored);
    // Passing the stored flags as the old ones lets the store find the entry and rekey it. With
    // hard 1 and ready 0 the key becomes 0x40001235, and its offset is firstSize, where the second
    // record begins.
    ASSERT_TRUE(tests.appendTest(reopened, makeTest(0x1235, 1, 0), stored->hard, stored->ready));
    ASSERT_TRUE(tests.saveIndex(reopened));
    EXPECT_EQ(slurp("test.spr"), bytes({0x01, 0x00, 0x35, 0x12, 0x00, 0x40}) +
                                     bytes({static_cast<int>(firstSize), 0, 0, 0}));
    // The old key is replaced, not kept beside the new one.
    EXPECT_FALSE(reopened.lookup(testKey(0x1235, false, true)));

    // Unchanged flags keep the key and only move the offset.
    ASSERT_TRUE(tests.appendTest(reopened, makeTest(0x1235, 1, 0), 1, 0));
    EXPECT_EQ(reopened.count(), 1u);
    // The third record starts at 2 × firstSize because all three records have the same length.
    EXPECT_EQ(reopened.value(*reopened.lookup(testKey(0x1235, true, false))).value(),
              2 * firstSize);
}

// A batch is what a sequence of single saves would leave, indexed in one write; a batch that
// cannot be written leaves both files as they were.
TEST_F(StoreTest, ABatchOfSavesStoresEveryRecordOrNone) {
    auto index = tests.loadIndex();
    ASSERT_TRUE(tests.appendTest(index, makeTest(0x1235, 0, 1), 0, 0));
    // Each batch item names the flags the earlier item left. 0x1236 is first saved with (hard 0,
    // ready 1), then saved again from those flags to (0, 0).
    ASSERT_TRUE(tests.appendTests(index, {{makeTest(0x1235, 1, 0, "v2"), 0, 1},
                                          {makeTest(0x1236, 0, 1, "new"), 0, 0},
                                          {makeTest(0x1236, 0, 0, "again"), 0, 1}}));
    EXPECT_EQ(index.count(), 2u);
    // The index on disk equals the one in memory, so the single write took in the whole batch.
    EXPECT_EQ(tests.loadIndex().bytes(), index.bytes());
    EXPECT_TRUE(index.lookup(testKey(0x1235, true, false)));
    EXPECT_TRUE(index.lookup(testKey(0x1236, false, false)));
    EXPECT_EQ(tests.test(0x1235)->task.at(0), "v2");
    EXPECT_EQ(tests.test(0x1236)->task.at(0), "again");

    auto lessonIndex = lessons.loadIndex();
    ASSERT_TRUE(lessons.appendLessons(lessonIndex,
                                      {{0x123F, textToLines("a")}, {0x124F, textToLines("b\nc")}}));
    EXPECT_EQ(lessons.lessonText(0x124F), textToLines("b\nc"));
    // Records follow each other with no gap: "a" takes 6 bytes.
    EXPECT_EQ(lessonIndex.value(*lessons.findLesson(lessonIndex, 0x124F)).value(), 6u);

    const std::string indexBefore = slurp("urok.spr");
    // makeFull makes urok.txt refuse writes, so the whole batch fails. The index file stays
    // byte-identical and the index in memory gains neither code.
    makeFull("urok.txt");
    EXPECT_FALSE(lessons.appendLessons(lessonIndex,
                                       {{0x125F, textToLines("x")}, {0x126F, textToLines("y")}}));
    EXPECT_EQ(slurp("urok.spr"), indexBefore);
    EXPECT_FALSE(lessons.findLesson(lessonIndex, 0x125F));
}

TEST_F(StoreTest, TestRecordIsByteExactWithTheCodeLast) {
    TypeTest t(0x1235, 300, 1, 1);
    t.task = textToLines("ab");
    t.answer = textToLines("");
    t.hint = textToLines("h");
    std::string out;
    t.write(out, TextCodec::identity());
    // The record is three arrays (each a zero word, count 1, a length byte and the bytes), then
    // time 300 = 0x012C, hard 1, ready 1 and code 0x1235, all as little-endian 16-bit words.
    EXPECT_EQ(out, bytes({0,    0,    1,    0,    2,    'a',  'b',  // task
                          0,    0,    1,    0,    0,                // empty answer
                          0,    0,    1,    0,    1,    'h',        // hint
                          0x2C, 0x01, 0x01, 0x00, 0x01, 0x00, 0x35, 0x12}));
    le::Reader in(out);
    TypeTest back;
    ASSERT_TRUE(back.read(in, TextCodec::identity()));
    EXPECT_EQ(back, t);
    // storedTestLength measures a record from its bytes alone and must span exactly the written
    // record.
    EXPECT_EQ(storedTestLength(reinterpret_cast<const unsigned char*>(out.data()), out.size()),
              out.size());
}

TEST_F(StoreTest, FindTestFindsEveryFlagCombination) {
    for (int flags = 0; flags < 4; ++flags) {
        TSpravDict index;
        // flags & 2 converts to true, so the four rounds cover every hard/ready pair.
        index.add(testKey(0x1235, flags & 1, flags & 2), IntDWORD(7));
        const auto entry = tests.findTest(index, 0x1235);
        ASSERT_TRUE(entry) << flags;
        EXPECT_EQ(index.value(*entry).value(), 7u);
    }
}

// The table a whole-base walk looks entries up in finds, for every code, what the stores' own
// lookups find: also in a damaged index that holds one test under several flags, or keys no
// lookup by code produces.
TEST_F(StoreTest, EntriesByCodeFindWhatTheStoresFind) {
    TSpravDict testIndex, lessonIndex;
    std::uint32_t value = 0;
    // 0x1235 is keyed twice under different flags, 0x1236 likewise, and 0x20001238 carries bit 29,
    // which neither flag sets.
    for (const std::uint32_t key :
         {testKey(0x1235, false, true).value(), testKey(0x1235, true, false).value(),
          testKey(0x1236, true, true).value(), testKey(0x1236, false, true).value(),
          testKey(0x1237, true, true).value(), 0x20001238u, 0x1239u})
        testIndex.add(IntDWORD(key), IntDWORD(value++));
    // 0x1240 and 0x1250 do not end in F, and 0x1000124F has a high bit set.
    for (const std::uint32_t key : {0x123Fu, 0x124Fu, 0x1240u, 0x1000124Fu, 0x1250u})
        lessonIndex.add(IntDWORD(key), IntDWORD(value++));
    const auto testEntries = TestStore::entriesByCode(testIndex);
    const auto lessonEntries = LessonStore::entriesByCode(lessonIndex);
    // Every 16-bit code is tried. Where a code is keyed more than once, the table must return the
    // same entry findTest picks, not just some entry.
    for (std::uint32_t c = 0; c <= 0xFFFF; ++c) {
        const auto code = static_cast<CatalogueCode>(c);
        ASSERT_EQ(testEntries.find(code), TestStore::findTest(testIndex, code)) << std::hex << c;
        if ((c & 0xF) == 0xF) {  // a lesson's code has no test in it
            ASSERT_EQ(lessonEntries.find(code), LessonStore::findLesson(lessonIndex, code))
                << std::hex << c;
        }
    }
}

TEST_F(StoreTest, RemoveTestDropsTheEntryWhateverItsFlags) {
    for (int flags = 0; flags < 4; ++flags) {
        auto index = tests.loadIndex();
        tests.appendTest(index, makeTest(0x1230, 0, 0), 0, 0);
        tests.appendTest(index, makeTest(0x1235, flags & 1, flags & 2), 0, 0);
        tests.saveIndex(index);
        ASSERT_TRUE(tests.removeTest(0x1235));
        const std::string spr = slurp("test.spr");
        EXPECT_EQ(spr.size(), 18u);
        EXPECT_EQ(spr[0], 1);
        EXPECT_FALSE(tests.findTest(tests.loadIndex(), 0x1235)) << flags;
        EXPECT_TRUE(tests.findTest(tests.loadIndex(), 0x1230));
        std::filesystem::remove("test.spr");
    }
}

TEST_F(StoreTest, ReadyTestsAreDrawnFromTheIndexByDifficulty) {
    auto index = tests.loadIndex();
    // Slots 0, 1 and 4 give codes 0x1230, 0x1231 and 0x1234, all ready and not hard.
    for (const int slot : {0, 1, 4}) tests.appendTest(index, makeTest(0x1230 | slot, 0, 1), 0, 0);
    tests.appendTest(index, makeTest(0x1236, 1, 1), 0, 0);
    tests.appendTest(index, makeTest(0x1237, 0, 0), 0, 0);
    // 0x1236 is hard, so it appears only in the hard list; 0x1237 is not ready, so it appears in
    // neither.
    EXPECT_EQ(tests.readyTests(index, 0x123F, false),
              (std::vector<CatalogueCode>{0x1230, 0x1231, 0x1234}));
    EXPECT_EQ(tests.readyTests(index, 0x123F, true), (std::vector<CatalogueCode>{0x1236}));
}

TEST_F(StoreTest, AStaleOldFlagDoesNotLoseTheSave) {
    auto index = tests.loadIndex();
    tests.appendTest(index, makeTest(0x1235, 0, 1, "v1"), 0, 0);
    // The caller claims the old flags were (hard 1, ready 1): no such entry exists.
    ASSERT_TRUE(tests.appendTest(index, makeTest(0x1235, 0, 1, "v2"), 1, 1));
    // The wrong old flags still end with a single entry for 0x1235, not two.
    EXPECT_EQ(index.count(), 1u);
    EXPECT_EQ(tests.test(0x1235)->task.at(0), "v2");
}

// ---- failed writes are reported and returned ----

// A record file that cannot be written, and an index that is there but cannot be read (which
// blocks every write to its store, so that what a person may still recover is not overwritten).
TEST_F(StoreTest, AFailedWriteNamesTheFileAndIsReturned) {
    struct Row {
        const char* file;
        std::function<bool()> save;
    };
    // Each row names the file made unusable and a save that must touch it.
    const Row rows[] = {
        {"urok.txt",
         [this] {
             auto index = lessons.loadIndex();
             const bool ok = lessons.appendLesson(index, 0x000F, textToLines("x"));
             // A failed record write adds nothing to the index in memory.
             EXPECT_TRUE(index.empty());
             return ok;
         }},
        {"urok.spr",
         [this] {
             TSpravDict index;
             index.add(IntDWORD(0x000F), IntDWORD(0));
             return lessons.saveIndex(index);
         }},
        {"urok.spr", [this] { return lessons.removeLesson(0x000F); }},
        {"test.txt",
         [this] {
             auto index = tests.loadIndex();
             const bool ok = tests.appendTest(index, makeTest(0x0000, 0, 1), 0, 0);
             EXPECT_TRUE(index.empty());
             return ok;
         }},
        {"test.spr", [this] { return tests.saveIndex(TSpravDict{}); }},
        {"test.spr", [this] { return tests.removeTest(0x0000); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.file);
        // Each file is made unusable two ways, as a directory and as the link makeFull creates,
        // and each must give exactly one notice.
        for (const bool asDirectory : {false, true}) {
            std::filesystem::remove_all(row.file);
            if (asDirectory) {
                std::filesystem::create_directory(row.file);  // cannot be opened for writing
            } else {
                makeFull(row.file);  // a symlink to /dev/full: refused, never written through
            }
            notices.seen.clear();
            EXPECT_FALSE(row.save());
            // Index rows expect the read-failure text even for saves and removals, since an index
            // that cannot be read blocks the write.
            const bool isIndex = std::string(row.file).ends_with(".spr");
            const std::string text =
                std::string(isIndex ? "Не могу прочитать файл " : "Не могу записать файл ") +
                row.file;
            ASSERT_EQ(notices.seen.size(), 1u);
            // Where the step that failed was an open, its cause follows ("...: причина").
            Notice seen = notices.seen[0];
            EXPECT_TRUE(seen.tmText == text || seen.tmText.starts_with(text + ": ")) << seen.tmText;
            // Once the optional cause is stripped, the rest must match exactly: caption, both
            // texts, no further field and the stop icon.
            seen.tmText = seen.winText = text;
            EXPECT_EQ(seen, (Notice{"Сообщение", text, text, std::nullopt, WinIcon::Stop}));
        }
        std::filesystem::remove_all(row.file);
    }
}

TEST_F(StoreTest, ARecordPastA32BitOffsetIsRefused) {
    auto index = lessons.loadIndex();
    ASSERT_TRUE(lessons.appendLesson(index, 0x000F, textToLines("a")));
    const std::string before = slurp("urok.txt");
    // A record that would not fit a 32-bit offset is refused before anything is written.
    std::filesystem::resize_file("urok.txt", 0xFFFFFFF0ull);
    EXPECT_FALSE(lessons.appendLesson(index, 0x001F, textToLines(std::string(40, 'x'))));
    EXPECT_EQ(std::filesystem::file_size("urok.txt"), 0xFFFFFFF0ull);
    EXPECT_FALSE(lessons.findLesson(index, 0x001F));
    // Restoring the length shows that the earlier record and its entry survived the refusal.
    std::filesystem::resize_file("urok.txt", before.size());
    EXPECT_EQ(lessons.lessonText(0x000F)->at(0), "a");
}

// ---- robustness: no file content crashes a reader ----

TEST_F(StoreTest, DamagedFilesGiveAnEmptyIndexOrANotReadyRecord) {
    auto index = lessons.loadIndex();
    lessons.appendLesson(index, 0x000F, textToLines("hello\nworld"));
    auto testIndex = tests.loadIndex();
    tests.appendTest(testIndex, makeTest(0x0000, 0, 1), 0, 0);
    const std::string lessonRecord = slurp("urok.txt");
    const std::string testRecord = slurp("test.txt");

    // Every truncation of a record reads as not ready / not found.
    for (std::size_t n = 0; n < lessonRecord.size(); ++n) {
        spit("urok.txt", lessonRecord.substr(0, n));
        EXPECT_FALSE(lessons.lessonText(0x000F)) << n;
    }
    for (std::size_t n = 0; n < testRecord.size(); ++n) {
        spit("test.txt", testRecord.substr(0, n));
        EXPECT_FALSE(tests.test(0x0000)) << n;
    }
    // Missing record files and offsets past the end.
    std::filesystem::remove("urok.txt");
    EXPECT_FALSE(lessons.lessonText(0x000F));
    spit("test.txt", testRecord);
    // Neither 0xFFFFFFFF nor the file size has a record byte at it.
    EXPECT_FALSE(tests.readTest(0xFFFFFFFFu));
    EXPECT_FALSE(tests.readTest(static_cast<std::uint32_t>(testRecord.size())));
    // A line length above 80 ends the read.
    spit("urok.txt", bytes({0, 0, 2, 0, 1, 'a', 200}) + std::string(200, 'b'));
    EXPECT_FALSE(lessons.readLesson(0));

    // Failed record reads raise no notice; only an unreadable index does.
    EXPECT_TRUE(notices.seen.empty());

    // Truncated and garbage index files read as empty, reported.
    spit("urok.spr", bytes({0x05, 0x00, 0x0F, 0x00}));
    EXPECT_TRUE(lessons.loadIndex().empty());
    spit("test.spr", "\xff");
    EXPECT_TRUE(tests.loadIndex().empty());
    // Removing from an unparsable index is refused and leaves it for a person to look at.
    EXPECT_FALSE(lessons.removeLesson(0x000F));
    EXPECT_EQ(slurp("urok.spr"), bytes({0x05, 0x00, 0x0F, 0x00}));
    const Notice unreadable{"Сообщение", "Не могу прочитать файл urok.spr",
                            "Не могу прочитать файл urok.spr", std::nullopt, WinIcon::Stop};
    // The three notices come from the two loadIndex calls and the refused removal.
    EXPECT_EQ(notices.seen.size(), 3u);
    EXPECT_EQ(notices.seen.back(), unreadable);
    notices.seen.clear();

    // Pseudo-random garbage: whatever is found must read without fault.
    std::uint32_t seed = 12345;
    for (int round = 0; round < 200; ++round) {
        // Lengths are 1 + (round × 7 mod 600), so they run from 1 to 600.
        std::string junk(1 + round * 7 % 600, '\0');
        for (auto& c : junk) {
            // The generator has a fixed seed, so every run sees the same garbage; each byte is
            // taken from bits 16 and up of the state.
            seed = seed * 1103515245u + 12345u;
            c = static_cast<char>(seed >> 16);
        }
        spit("urok.txt", junk);
        spit("test.txt", junk);
        spit("urok.spr", junk);
        const auto garbageIndex = lessons.loadIndex();
        // Offsets are taken both from whatever the garbage index holds and from every 13th
        // position of the files, read from both record files.
        garbageIndex.forEach([&](const SpravEntry& e) { lessons.readLesson(e.value.value()); });
        for (std::uint32_t off = 0; off < junk.size(); off += 13) {
            lessons.readLesson(off);
            tests.readTest(off);
        }
    }
    // An index that does not parse is reported; nothing else is.
    for (const Notice& seen : notices.seen) EXPECT_EQ(seen, unreadable);
}

}  // namespace
}  // namespace klio
