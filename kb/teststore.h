#pragma once
// The test store: "test.txt" holds test records and "test.spr" maps each test's key to the
// offset of its current record. A test key is the test's catalogue code with the ready flag
// in bit 31 and the increased-difficulty flag in bit 30, so the index alone tells which tests
// a rating test may draw.

#include <cstdint>
#include <optional>
#include <vector>

#include "common/notices.h"
#include "common/state.h"
#include "common/textcodec.h"
#include "kb/entries_by_code.h"
#include "kb/spravdict.h"
#include "kb/store_files.h"
#include "kb/stringarray.h"

namespace klio {

constexpr std::uint32_t kReadyBit = 0x80000000u;
constexpr std::uint32_t kHardBit = 0x40000000u;

IntDWORD testKey(CatalogueCode code, bool hard, bool ready);

// The time limit, in seconds, of a test that has not been written yet.
constexpr std::uint16_t kDefaultTestTime = 300;

// One test record. On disk: task, answer and hint line arrays, then time, hard, ready and
// code as 16-bit words (the code last, although it comes first in memory).
struct TypeTest {
    TypeTest(CatalogueCode code = kNoCode, std::uint16_t time = kDefaultTestTime,
             std::uint16_t hard = 0, std::uint16_t ready = 0)
        : code(code), time(time), hard(hard), ready(ready) {}

    TStringArray task;
    TStringArray answer;
    TStringArray hint;
    CatalogueCode code;
    std::uint16_t time;
    std::uint16_t hard;
    std::uint16_t ready;

    IntDWORD key() const { return testKey(code, hard != 0, ready != 0); }
    void write(std::string& out, const TextCodec& codec) const;
    // Replaces every field; false when the record is damaged or ends early.
    bool read(le::Reader& in, const TextCodec& codec);

    bool operator==(const TypeTest&) const = default;
};

// A stored test record read in place (see StoredLines); the code is not kept.
struct StoredTestFields {
    StoredLines task;
    StoredLines answer;
    StoredLines hint;
    std::uint16_t time = 0;
    std::uint16_t hard = 0;
    std::uint16_t ready = 0;

    // False when the record is damaged or ends early, as TypeTest::read.
    bool read(le::Reader& in);
};

// The length in bytes of one stored test record at `data`, or 0 when it is damaged.
std::size_t storedTestLength(const unsigned char* data, std::size_t size);

class TestStore {
  public:
    TestStore(Notices& notices, ProgramState& state, TextCodec codec, kb::Env& env,
              const kb::Directory& dir);
    // In the context's directory, with its notices and code page.
    explicit TestStore(const KbContext& context)
        : TestStore(context.notices, context.state, context.codec, context.env, context.dir) {}

    TSpravDict loadIndex() const;
    bool saveIndex(const TSpravDict& index) const;
    // Writes the index on disk back as it is now (see kb::RecordFiles::writeBack).
    bool writeBackIndex() const { return files_.writeBack(); }

    // The test's entry whatever its flags, looked up as (ready, hard) = (0,0), (0,1), (1,0),
    // (1,1).
    static std::optional<TSpravDict::Handle> findTest(const TSpravDict& index, CatalogueCode code);
    // The entry findTest finds, for every code at once.
    static kb::EntriesByCode entriesByCode(const TSpravDict& index);
    // nullopt when "test.txt" is missing or the record is damaged: the test is not found.
    std::optional<TypeTest> readTest(std::uint32_t offset) const;
    // The test as stored now: its entry is looked up in the index on disk under the store's
    // lock, so a save by another window or program is seen.
    std::optional<TypeTest> test(CatalogueCode code) const;

    // In one locked step appends the record, then points the test's entry in the index on
    // disk at it and re-keys it to the record's flags in place (the entry is found under the
    // old flags); `index` then holds that index. Afterwards the test has exactly one entry.
    // False (reported, `index` unchanged) when the save was not stored.
    bool appendTest(TSpravDict& index, const TypeTest& record, std::uint16_t oldHard,
                    std::uint16_t oldReady);
    // Many tests in one locked step (a tool that loads a whole knowledge base), each as
    // appendTest does; all are stored or none.
    struct Save {
        TypeTest record;
        std::uint16_t oldHard = 0;
        std::uint16_t oldReady = 0;
        // When set: store only if the test's entry on disk (under any flags) still names this
        // version.
        std::optional<kb::Version> expected = std::nullopt;
    };
    // Saves whose `expected` version is no longer the one on disk are left out (their
    // records stay as dead bytes) and their codes go to `leftOut`.
    bool appendTests(TSpravDict& index, const std::vector<Save>& saves,
                     std::vector<CatalogueCode>* leftOut = nullptr);
    // appendTests, checked under the lock against each save's `expected` version: Changed
    // (nothing written) when any test was stored by someone else since it was read.
    using Commit = kb::RecordFiles::Commit;
    // `saved`, when given, gets the version each save now is.
    Commit appendTestsIfUnchanged(TSpravDict& index, const std::vector<Save>& saves,
                                  std::vector<kb::Version>* saved = nullptr);

    // Where the test's entry in `index` (under any flags) points (no bytes: what a reader of
    // the record file found there is in ForEditing).
    static kb::Version testVersion(const TSpravDict& index, CatalogueCode code);
    // The test as an editor opens it, read from the index on disk now, with its version.
    using ForEditing = kb::RecordFiles::ForEditing<TypeTest>;
    ForEditing testForEditing(CatalogueCode code) const;
    // Drops every entry of the test from "test.spr" on disk. False (reported) on a failed write.
    bool removeTest(CatalogueCode code);

    // The ready tests of a lesson with the asked difficulty, in slot order: what a rating test
    // or a self-test draws from.
    std::vector<CatalogueCode> readyTests(const TSpravDict& index, CatalogueCode lesson,
                                          bool hard) const;

  private:
    // Under the store's lock: the save expects no version, or its entry on disk still names
    // the one it expects.
    static bool stillStored(const TSpravDict& onDisk, const Save& save,
                            const kb::VersionCheck& check);
    kb::RecordFiles files_;
    TextCodec codec_;
};

}  // namespace klio
