/*
 * Checks the lesson store and the test store as their readers see them. StoreCheck::run goes in a
 * fixed order: pick the index (the temporary one of a pending compaction), read it, keep the first
 * entry of each key, for tests make sure each test has one entry, map the records file whole,
 * check each live entry's key, name and record while fetching later records ahead, report what a
 * compaction would free, and finally list catalogue nodes with a name but no entry. Every finding
 * goes to the store's Place, ordered through orderOf so the findings of one code sit together.
 */
#include "kliokb/check_stores.h"

#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "common/endian.h"
#include "kb/fetch_ahead.h"
#include "kb/lessonstore.h"
#include "kb/store_files.h"
#include "kb/stringarray.h"
#include "kb/teststore.h"
#include "kliokb/check_catalogue.h"

namespace klio::kliokb::check {
namespace {

enum class Kind { Lessons, Tests };

// A test record ends with four 16-bit words: time, hard, ready, code.
constexpr std::size_t kTestTrailer = 8;
// The low 16 bits of a key hold the catalogue code; in a test key only the kReadyBit and kHardBit
// flags may sit above them.
constexpr std::uint32_t kCodeBits = 0xFFFF;
// An index entry on disk: the key and the offset, 4 bytes each.
constexpr std::size_t kEntryBytes = 8;

// Why the nibbles of `code` cannot name a node of `level`; nullopt when they can.
std::optional<std::string> slotFault(CatalogueCode code, Level level) {
    // Checked from the top down and stopping at the first fault, so a code lacking both topic and
    // lesson numbers reports only the topic; the test nibble is looked at only for Level::Test.
    const int subject = code::subject(code);
    if (subject == code::kNone) return "нет номера предмета";
    if (subject >= kSubjectSlots) return "номер предмета " + std::to_string(subject) + " больше 7";
    if (code::topic(code) == code::kNone) return "нет номера темы";
    if (code::lesson(code) == code::kNone) return "нет номера урока";
    if (level == Level::Test && code::test(code) == code::kNone) return "нет номера теста";
    return std::nullopt;
}

std::optional<std::string> lessonKeyFault(std::uint32_t key) {
    // A lesson key is a bare code: any bit above 15 is damage, and its test part must be
    // code::kNone.
    if ((key >> 16) != 0) return "старшие 16 бит не нули";
    if (code::test(static_cast<CatalogueCode>(key)) != code::kNone)
        return "номер теста в ключе урока не F";
    return slotFault(static_cast<CatalogueCode>(key), Level::Lesson);
}

std::optional<std::string> testKeyFault(std::uint32_t key) {
    // Any bit other than the code and the two flags fails here, before the code is looked at.
    if ((key & ~(kReadyBit | kHardBit | kCodeBits)) != 0) return "лишние биты кроме 30 и 31";
    return slotFault(static_cast<CatalogueCode>(key), Level::Test);
}

// Why a stored line array at `data` does not read back (the readers refuse it): a line length
// above what they accept, or the data ending inside the array.
bool hasOverlongLine(const unsigned char* data, std::size_t size) {
    // The array starts with a 4-byte header whose last two bytes are the line count; each line is
    // a length byte followed by that many bytes. The scan stops at the count or the end of data,
    // so a merely cut-off array gives false.
    if (size < 4) return false;
    const std::uint16_t lines = le::read16(data + 2);
    std::size_t pos = 4;
    for (std::uint16_t i = 0; i < lines && pos < size; ++i) {
        if (data[pos] > TStringArray::kMaxReadLine) return true;
        pos += 1 + data[pos];
    }
    return false;
}

const char* unreadableReason(Kind kind, const unsigned char* data, std::size_t size) {
    std::size_t pos = 0;
    // A test record is three arrays: the fault is in the first that does not read.
    const int arrays = kind == Kind::Tests ? 3 : 1;
    for (int i = 0; i < arrays; ++i) {
        const std::size_t length = storedArrayLength(data + pos, size - pos);
        if (length == 0)
            return hasOverlongLine(data + pos, size - pos) ? "строка длиннее 80 знаков"
                                                           : "обрывается на конце файла";
        pos += length;
    }
    return "обрывается на конце файла";
}

class StoreCheck {
  public:
    // indexName_ starts as the store's index file; run may switch it to the temporary index before
    // anything is read.
    StoreCheck(Kind kind, const CatalogueImage& names, kb::Env& env, const kb::Directory& dir,
               Findings& findings)
        : kind_(kind),
          files_(kind == Kind::Tests ? kb::StoreFiles::tests() : kb::StoreFiles::lessons()),
          place_(kind == Kind::Tests ? Place::Tests : Place::Lessons),
          names_(names),
          env_(env),
          dir_(dir),
          findings_(findings),
          indexName_(files_.index) {}

    void run() {
        // Readers take the index of a compaction stopped between its renames: check that one.
        if (kb::compactionPending(files_, env_, dir_)) {
            // Every later finding names the temporary index, since it is the one the readers would
            // take.
            indexName_ = files_.tempIndex;
            note(Weight::Suspicious,
                 indexName_ + ": сжатие прервано после замены " + files_.records +
                     "; следующий запуск сам поставит этот индекс на место " + files_.index);
        }
        const auto entries = readIndex();
        if (!entries) return;
        // Duplicates are reported and dropped here, so every later step sees one entry per key, as
        // the readers do.
        const std::vector<SpravEntry> live = firstOfEachKey(*entries);
        if (kind_ == Kind::Tests) checkOneEntryPerTest(live);

        std::optional<kb::MappedFile> records;
        // The records file is opened when there are entries to check or it exists; an empty index
        // with no records file needs neither, and gives no finding.
        if (!live.empty() || env_.exists(dir_, files_.records)) {
            records = kb::MappedFile::open(env_, dir_, files_.records, kb::kMaxRecordsBytes,
                                           kb::MappedFile::Pages::Whole);
            // A failed open is told apart by whether the file exists. With no mapping the entries
            // still get their key and name checks, but no record checks.
            if (!records && !env_.exists(dir_, files_.records))
                note(Weight::Damage, indexName_ + ": записей " + std::to_string(live.size()) +
                                         ", а файла " + files_.records + " нет");
            else if (!records)
                note(Weight::Damage, files_.records + ": не читается");
        }
        std::uint64_t kept = 0;
        const std::size_t reach = kind_ == Kind::Tests ? kb::kTestReach : kb::kLessonReach;
        for (std::size_t i = 0; i < live.size(); ++i) {
            // While entry i is checked, fetchRecord is given the offset of the entry kFetchAhead
            // places later, with the store's reach, so that record's pages are asked for before
            // they are needed.
            if (records && i + kb::kFetchAhead < live.size())
                kb::fetchRecord(records->data(), records->size(),
                                live[i + kb::kFetchAhead].value.value(), reach);
            // `kept` sums the lengths of records that read back; an entry whose record fails adds
            // nothing.
            kept += checkEntry(live[i], records ? &*records : nullptr);
        }
        // Only when an index file was really read. For example a 10 000-byte records file with 7
        // 000 bytes kept reports 3 000 to free; kLast puts this after every finding about a key.
        if (records && indexFound_ && records->size() > kept)
            findings_.add(Weight::Information, place_,
                          files_.records + ": сжатие освободит " +
                              groupedNumber(records->size() - kept) + " байт из " +
                              groupedNumber(records->size()),
                          kLast);
        checkNamedWithoutRecord(live);
    }

  private:
    // Information closes the findings of its store.
    static constexpr std::uint64_t kLast = ~std::uint64_t{0} - 1;

    // Puts the 16-bit code above the whole key so findings sort by code first and the flag
    // variants of one test sit together: key 0x80002140 gives 0x0000214080002140.
    static std::uint64_t orderOf(std::uint32_t key) {
        return (std::uint64_t{key & kCodeBits} << 32) | key;
    }
    void note(Weight weight, std::string text, std::optional<std::uint64_t> order = {}) {
        findings_.add(weight, place_, std::move(text), order);
    }
    Level level() const { return kind_ == Kind::Tests ? Level::Test : Level::Lesson; }
    std::optional<std::string> keyFault(std::uint32_t key) const {
        return kind_ == Kind::Tests ? testKeyFault(key) : lessonKeyFault(key);
    }
    std::string label(CatalogueCode code) const { return nodeLabel(names_, level(), code); }
    bool named(CatalogueCode code) const { return names_.hasName(level(), code); }

    // Every entry in file order; nullopt (reported) when the index cannot be read.
    std::optional<std::vector<SpravEntry>> readIndex() {
        // A missing index reads as empty with no finding; run then opens the records file only if
        // it exists.
        const kb::ReadResult file = kb::readFile(env_, dir_, indexName_, kb::kMaxIndexBytes);
        if (file.status == kb::ReadResult::Status::Missing) return std::vector<SpravEntry>{};
        if (!file.read()) {
            note(Weight::Damage, indexName_ + ": не читается");
            return std::nullopt;
        }
        // Set only for an index that was read, so the compaction summary never speaks of a store
        // without one.
        indexFound_ = true;
        le::Reader in(file.bytes);
        // The index is a 16-bit entry count followed by entries of kEntryBytes each, key first and
        // offset second.
        const std::uint16_t count = in.u16();
        if (!in.ok()) {
            note(Weight::Damage, indexName_ + ": файл короче двух байт, в нём нет числа записей");
            return std::nullopt;
        }
        // Bytes after the last entry are the old tail of a shrunken index: no finding.
        if (in.remaining() / kEntryBytes < count) {
            // For example a count of 5 with 36 bytes after it leaves room for 4 entries: damage,
            // and this store's checks stop.
            note(Weight::Damage, indexName_ + ": записей " + std::to_string(count) +
                                     ", а в файле места на " +
                                     std::to_string(in.remaining() / kEntryBytes));
            return std::nullopt;
        }
        // Entries stay in file order, which firstOfEachKey relies on to keep the first of a
        // repeated key.
        std::vector<SpravEntry> entries(count);
        for (SpravEntry& entry : entries) {
            entry.key = IntDWORD(in.u32());
            entry.value = IntDWORD(in.u32());
        }
        return entries;
    }

    // The readers keep the first entry of a key stored twice; the others are damage.
    std::vector<SpravEntry> firstOfEachKey(const std::vector<SpravEntry>& entries) {
        std::vector<SpravEntry> live;
        live.reserve(entries.size());
        // A key of a code and the two flags (every key but a damaged one) is a bit of this map;
        // only damaged keys go to the set.
        std::vector<bool> seenPlain(std::size_t{1} << 18);
        std::unordered_set<std::uint32_t> seenOther;
        for (const SpravEntry& entry : entries) {
            const std::uint32_t key = entry.key.value();
            bool first = false;
            // The code's 16 bits with the two flags moved down from bits 30-31 to bits 16-17 index
            // a table of 2^18: key 0xC0002140 maps to 0x32140. `auto` here is vector<bool>'s
            // reference proxy, so setting it marks the table.
            if ((key & ~(kReadyBit | kHardBit | kCodeBits)) == 0) {
                auto seen = seenPlain[(key & kCodeBits) | (key >> 30) << 16];
                first = !seen;
                seen = true;
            } else {
                // insert gives false for a key already in the set.
                first = seenOther.insert(key).second;
            }
            if (first) {
                live.push_back(entry);
                continue;
            }
            // Each later copy of a key is its own finding, with its own offset.
            note(Weight::Damage,
                 indexName_ + ": ключ " + hex(key, 8) + " записан повторно (смещение " +
                     std::to_string(entry.value.value()) + "), читается только первая запись",
                 orderOf(key));
        }
        return live;
    }

    // A test has one entry; under two flag combinations the readers see only one of them.
    void checkOneEntryPerTest(const std::vector<SpravEntry>& live) {
        // Counts live entries per key hashValue(), used here as the catalogue code, capped at 2
        // since only whether there is more than one matters.
        std::vector<std::uint8_t> entriesOf(std::size_t{kCodeBits} + 1);
        for (const SpravEntry& entry : live) {
            std::uint8_t& n = entriesOf[entry.key.hashValue()];
            if (n < 2) ++n;
        }
        // The std::map gives one finding per code in code order, each listing its keys in index
        // order.
        std::map<CatalogueCode, std::vector<std::uint32_t>> keysOf;
        for (const SpravEntry& entry : live)
            if (entriesOf[entry.key.hashValue()] > 1)
                keysOf[entry.key.hashValue()].push_back(entry.key.value());
        for (const auto& [code, keys] : keysOf) {
            std::string list;
            for (const std::uint32_t key : keys) list += (list.empty() ? "" : ", ") + hex(key, 8);
            note(Weight::Damage,
                 indexName_ + ": " + label(code) + ": записан под разными флагами, ключи " + list,
                 orderOf(code));
        }
    }

    // The bytes a compaction would copy for the entry (0 when none).
    std::uint64_t checkEntry(const SpravEntry& entry, const kb::MappedFile* records) {
        const std::uint32_t key = entry.key.value();
        // The code is taken from the low 16 bits even for a faulty key, but only a fault-free key
        // prints its label.
        const auto code = static_cast<CatalogueCode>(key & kCodeBits);
        const auto fault = keyFault(key);
        // The entry's label is built only for a finding that prints it: most entries have none.
        const auto what = [&] {
            return indexName_ + ": " + (fault ? "ключ " + hex(key, 8) : label(code));
        };
        // A key fault and a missing name exclude each other; either way the record is still
        // checked below.
        if (fault)
            note(Weight::Damage, what() + ": недопустимый ключ: " + *fault, orderOf(key));
        else if (!named(code))
            note(Weight::Suspicious, what() + ": нет имени в каталоге", orderOf(key));
        // Without a mapped records file only the key checks run and the entry counts nothing as
        // kept.
        if (records == nullptr) return 0;

        const std::uint32_t offset = entry.value.value();
        // An offset equal to the size is also past the end: no byte of the record would be there.
        if (offset >= records->size()) {
            note(Weight::Damage,
                 what() + ": смещение " + std::to_string(offset) + " за концом " + files_.records +
                     " (" + groupedNumber(records->size()) + " байт)",
                 orderOf(key));
            return 0;
        }
        const unsigned char* data = records->data() + offset;
        const std::size_t size = records->size() - offset;
        const std::size_t length =
            kind_ == Kind::Tests ? storedTestLength(data, size) : storedArrayLength(data, size);
        // A length of 0 means the record does not read back whole between `offset` and the end of
        // the file.
        if (length == 0) {
            note(Weight::Damage,
                 what() + ": запись по смещению " + std::to_string(offset) +
                     " не читается: " + unreadableReason(kind_, data, size),
                 orderOf(key));
            return 0;
        }
        // The trailer is the last kTestTrailer bytes, reached through the record's full length.
        if (kind_ == Kind::Tests) checkTestRecord(key, what, data + length - kTestTrailer);
        return length;
    }

    // Label is the lazy `what` lambda, taken as a template so the label is built only when a note
    // is made.
    template <typename Label>
    void checkTestRecord(std::uint32_t key, const Label& what, const unsigned char* trailer) {
        // Trailer words at offsets 2, 4 and 6 are hard, ready and code; the time word at 0 is not
        // checked.
        const std::uint16_t hard = le::read16(trailer + 2);
        const std::uint16_t ready = le::read16(trailer + 4);
        const std::uint16_t recordCode = le::read16(trailer + 6);
        if (recordCode != (key & kCodeBits))
            note(Weight::Damage, what() + ": в записи код " + hex(recordCode, 4), orderOf(key));
        auto flag = [&](const char* name, std::uint16_t stored, std::uint32_t bit) {
            const int inKey = (key & bit) != 0 ? 1 : 0;
            // Stored flags compare only as zero or non-zero: a stored 5 matches a key with the bit
            // set.
            if ((stored != 0 ? 1 : 0) != inKey)
                note(Weight::Damage,
                     what() + ": в записи " + name + " " + std::to_string(stored) + ", а в ключе " +
                         std::to_string(inKey),
                     orderOf(key));
        };
        flag("сложность", hard, kHardBit);
        flag("готовность", ready, kReadyBit);
        // Not being ready is a suspicion, not damage, and is reported even when the key's flag
        // agrees.
        if (ready == 0)
            note(Weight::Suspicious, what() + ": не готов: в рейтинг и самоконтроль не попадает",
                 orderOf(key));
    }

    // Named nodes the readers find no entry for.
    void checkNamedWithoutRecord(const std::vector<SpravEntry>& live) {
        // Entries with a faulty key do not count as indexed, so their node, if named, is reported
        // here as well.
        std::vector<bool> indexed(std::size_t{kCodeBits} + 1);
        for (const SpravEntry& entry : live)
            if (!keyFault(entry.key.value())) indexed[entry.key.hashValue()] = true;
        const char* missing = kind_ == Kind::Tests ? ": есть в каталоге, но записи нет"
                                                   : ": есть в каталоге, но текста нет";
        for (int s = 0; s < kSubjectSlots; ++s)
            for (int t = 0; t < kSlots; ++t)
                for (int l = 0; l < kSlots; ++l) {
                    // A lesson store looks at each lesson slot once; a test store walks one level
                    // further into every test slot.
                    if (kind_ == Kind::Lessons) {
                        const CatalogueCode lesson = code::make(s, t, l);
                        if (!indexed[lesson] && named(lesson))
                            note(Weight::Suspicious, indexName_ + ": " + label(lesson) + missing,
                                 orderOf(lesson));
                        continue;
                    }
                    for (int k = 0; k < kSlots; ++k) {
                        const CatalogueCode test = code::make(s, t, l, k);
                        if (!indexed[test] && named(test))
                            note(Weight::Suspicious, indexName_ + ": " + label(test) + missing,
                                 orderOf(test));
                    }
                }
    }

    Kind kind_;
    kb::StoreFiles files_;
    Place place_;
    const CatalogueImage& names_;
    kb::Env& env_;
    const kb::Directory& dir_;
    Findings& findings_;
    std::string indexName_;
    bool indexFound_ = false;
};

}  // namespace

void checkLessonStore(const CatalogueImage& names, kb::Env& env, const kb::Directory& dir,
                      Findings& findings) {
    // Each call builds a fresh StoreCheck, so indexName_ and indexFound_ never carry over from one
    // store to the other.
    StoreCheck(Kind::Lessons, names, env, dir, findings).run();
}

void checkTestStore(const CatalogueImage& names, kb::Env& env, const kb::Directory& dir,
                    Findings& findings) {
    StoreCheck(Kind::Tests, names, env, dir, findings).run();
}

}  // namespace klio::kliokb::check
