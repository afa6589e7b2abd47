/*
 * Stores tests: it encodes TypeTest records, measures stored records, and keeps each test's single
 * index entry keyed by its flags. TestStore passes the file and lock work to files_. It gives
 * files_ callbacks for commitIfUnchanged: one checks the index on disk, and one, after the records
 * are appended, points entries at their offsets through pointAt. A test may be keyed under any of
 * four flag combinations, so lookups and removals try all four keys from allKeys.
 */
#include "kb/teststore.h"

#include <algorithm>
#include <array>

namespace klio {
namespace {

// The four keys of one test, in the order findTest tries them.
std::array<IntDWORD, 4> allKeys(CatalogueCode code) {
    return {testKey(code, false, false), testKey(code, true, false), testKey(code, false, true),
            testKey(code, true, true)};
}

// Points the test's entry at `value`, re-keyed to the record's flags; the entry is found under
// the old flags.
void pointAt(TSpravDict& index, const TypeTest& record, IntDWORD value, std::uint16_t oldHard,
             std::uint16_t oldReady) {
    // The key under the record's current flags, which is where the entry must end up.
    const IntDWORD newKey = record.key();
    // Any other entry of this test (never produced by the store, but a damaged index may hold
    // one) would shadow the new record or keep a stale one alive: only one entry may remain.
    auto dropOthers = [&](IntDWORD keep) {
        for (const IntDWORD key : allKeys(record.code)) {
            if (key == keep) continue;
            if (const auto other = index.lookup(key)) index.detach(*other);
        }
    };
    // For example, with code 0x0123 saved from ready=0 to ready=1, oldKey is 0x00000123 and newKey
    // is 0x80000123.
    const IntDWORD oldKey = testKey(record.code, oldHard != 0, oldReady != 0);
    if (const auto entry = index.lookup(oldKey)) {
        // Another entry already under the new key would become a second entry with the same key
        // after setKey. When the flags did not change, clash and entry are the same entry and
        // nothing is detached.
        if (const auto clash = index.lookup(newKey); clash && *clash != *entry) {
            index.detach(*clash);
        }
        // Re-find: a detach may have moved the handles.
        const auto again = index.lookup(oldKey);
        index.setValue(*again, value);
        index.setKey(*again, newKey);
    } else if (const auto existing = index.lookup(newKey)) {
        // The caller's old flags did not match the index: re-point the entry that is there
        // instead of losing the save.
        index.setValue(*existing, value);
    } else {
        // Neither key is in the index, as for a test saved for the first time.
        index.add(newKey, value);
    }
    // This runs after the re-key, so the entry kept is the one under newKey.
    dropOthers(newKey);
}

}  // namespace

IntDWORD testKey(CatalogueCode code, bool hard, bool ready) {
    // For example, code 0x0123 that is hard and ready gives 0xC0000123.
    return IntDWORD(code | (hard ? kHardBit : 0u) | (ready ? kReadyBit : 0u));
}

// The field order must match read and storedTestLength: three arrays, then four 16-bit words,
// which is 8 bytes.
void TypeTest::write(std::string& out, const TextCodec& codec) const {
    task.write(out, codec);
    answer.write(out, codec);
    hint.write(out, codec);
    le::append16(out, time);
    le::append16(out, hard);
    le::append16(out, ready);
    le::append16(out, code);
}

bool TypeTest::read(le::Reader& in, const TextCodec& codec) {
    // TStringArray::read appends, so without these flushes a reused record would keep its old
    // lines.
    task.flush();
    answer.flush();
    hint.flush();
    if (!task.read(in, codec) || !answer.read(in, codec) || !hint.read(in, codec)) return false;
    time = in.u16();
    hard = in.u16();
    ready = in.u16();
    code = in.u16();
    // Checked once, after all four words are read.
    return in.ok();
}

bool StoredTestFields::read(le::Reader& in) {
    if (!task.read(in) || !answer.read(in) || !hint.read(in)) return false;
    time = in.u16();
    hard = in.u16();
    ready = in.u16();
    // Read only to move past the code, so the reader ends after the record.
    in.u16();  // the code
    return in.ok();
}

std::size_t storedTestLength(const unsigned char* data, std::size_t size) {
    std::size_t pos = 0;
    for (int i = 0; i < 3; ++i) {
        const std::size_t n = storedArrayLength(data + pos, size - pos);
        if (n == 0) return 0;
        pos += n;
    }
    // For example, three empty arrays take 4 bytes each, so pos is 12 and a size of at least 20
    // gives 20.
    return size - pos < 8 ? 0 : pos + 8;
}

TestStore::TestStore(Notices& notices, ProgramState&, TextCodec codec, kb::Env& env,
                     const kb::Directory& dir)
    : files_(kb::StoreFiles::tests(), notices, env, dir), codec_(codec) {}

TSpravDict TestStore::loadIndex() const {
    return files_.loadIndex();
}

bool TestStore::saveIndex(const TSpravDict& index) const {
    return files_.saveIndex(index);
}

std::optional<TSpravDict::Handle> TestStore::findTest(const TSpravDict& index, CatalogueCode code) {
    for (const IntDWORD key : allKeys(code))
        if (const auto entry = index.lookup(key)) return entry;
    return std::nullopt;
}

kb::EntriesByCode TestStore::entriesByCode(const TSpravDict& index) {
    return kb::EntriesByCode(index, [](IntDWORD key) -> std::optional<kb::EntriesByCode::Place> {
        // Ranked by the order findTest tries the keys in; a key it never tries has no place.
        const auto code = static_cast<CatalogueCode>(key.hashValue());
        const auto keys = allKeys(code);
        const auto at = std::find(keys.begin(), keys.end(), key);
        if (at == keys.end()) return std::nullopt;
        return kb::EntriesByCode::Place{code, static_cast<int>(at - keys.begin())};
    });
}

std::optional<TypeTest> TestStore::readTest(std::uint32_t offset) const {
    return files_.readAt<TypeTest>(offset, codec_);
}

std::optional<TypeTest> TestStore::test(CatalogueCode code) const {
    return files_.current<TypeTest>([&](const TSpravDict& index) { return findTest(index, code); },
                                    codec_);
}

bool TestStore::appendTest(TSpravDict& index, const TypeTest& record, std::uint16_t oldHard,
                           std::uint16_t oldReady) {
    // A single save has no expected version, so the check in appendTests always keeps it.
    return appendTests(index, {Save{record, oldHard, oldReady}});
}

bool TestStore::appendTests(TSpravDict& index, const std::vector<Save>& saves,
                            std::vector<CatalogueCode>* leftOut) {
    std::vector<std::string> records(saves.size());
    // The records are encoded before the commit, so under the lock only bytes are appended.
    for (std::size_t i = 0; i < saves.size(); ++i) saves[i].record.write(records[i], codec_);
    // Set by the check callback and read by the update callback, so a save left out by one is
    // skipped by the other.
    std::vector<bool> keep(saves.size(), true);
    const Commit result = files_.commitIfUnchanged(
        records,
        [&](const TSpravDict& onDisk, const kb::VersionCheck& check) {
            // Checked under the store's lock, which every save holds: an entry that names
            // another version than the one read is another program's newer save.
            for (std::size_t i = 0; i < saves.size(); ++i)
                keep[i] = stillStored(onDisk, saves[i], check);
            // Always true: a stale save is only skipped, and the others are still committed.
            return true;
        },
        [&](TSpravDict& onDisk, const std::vector<std::uint32_t>& offsets) {
            for (std::size_t i = 0; i < saves.size(); ++i) {
                if (!keep[i]) {
                    // Its record was already appended. Only its entry is left alone.
                    if (leftOut) leftOut->push_back(saves[i].record.code);
                    continue;
                }
                // offsets[i] is where records[i] was appended.
                pointAt(onDisk, saves[i].record, IntDWORD(offsets[i]), saves[i].oldHard,
                        saves[i].oldReady);
            }
        },
        index);
    return result == Commit::Stored;
}

TestStore::Commit TestStore::appendTestsIfUnchanged(TSpravDict& index,
                                                    const std::vector<Save>& saves,
                                                    std::vector<kb::Version>* saved) {
    std::vector<std::string> records(saves.size());
    for (std::size_t i = 0; i < saves.size(); ++i) saves[i].record.write(records[i], codec_);
    return files_.commitIfUnchanged(
        records,
        [&](const TSpravDict& onDisk, const kb::VersionCheck& check) {
            // Any stale save rejects the whole batch.
            return std::all_of(saves.begin(), saves.end(),
                               [&](const Save& save) { return stillStored(onDisk, save, check); });
        },
        [&](TSpravDict& onDisk, const std::vector<std::uint32_t>& offsets) {
            for (std::size_t i = 0; i < saves.size(); ++i)
                pointAt(onDisk, saves[i].record, IntDWORD(offsets[i]), saves[i].oldHard,
                        saves[i].oldReady);
        },
        index, saved);
}

bool TestStore::stillStored(const TSpravDict& onDisk, const Save& save,
                            const kb::VersionCheck& check) {
    return !save.expected ||
           check.stillNames(*save.expected, testVersion(onDisk, save.record.code).offset);
}

kb::Version TestStore::testVersion(const TSpravDict& index, CatalogueCode code) {
    const auto entry = findTest(index, code);
    if (!entry) return {};
    // The entry's value is the record offset, and the second member is left empty.
    return {index.value(*entry).value(), {}};
}

TestStore::ForEditing TestStore::testForEditing(CatalogueCode code) const {
    return files_.forEditing<TypeTest>(
        [&](const TSpravDict& index) { return findTest(index, code); }, codec_);
}

bool TestStore::removeTest(CatalogueCode code) {
    return files_.rewriteIndex([&](TSpravDict& index) {
        for (const IntDWORD key : allKeys(code))
            if (const auto entry = index.lookup(key)) index.detach(*entry);
    });
}

std::vector<CatalogueCode> TestStore::readyTests(const TSpravDict& index, CatalogueCode lesson,
                                                 bool hard) const {
    std::vector<CatalogueCode> out;
    for (int slot = 0; slot < kSlots; ++slot) {
        // Clearing the low four bits of the lesson code and putting the slot there gives the test
        // code. For example, lesson 0x0120 and slot 3 give 0x0123.
        const auto code = static_cast<CatalogueCode>((lesson & 0xFFF0u) | slot);
        // Only the key with the ready bit and exactly the asked hard flag counts. A ready test of
        // the other difficulty is not listed.
        if (index.lookup(testKey(code, hard, true))) out.push_back(code);
    }
    return out;
}

}  // namespace klio
