/*
 * Turns lesson operations into calls on kb::RecordFiles. Saves encode each lesson's lines with the
 * codec into one record, and commitIfUnchanged appends the records. It then passes two callbacks
 * the index read from disk: the first decides whether the commit goes ahead, the second points
 * entries at the new offsets. Reads look the lesson up by lessonKey in the index on disk through
 * current or forEditing.
 */
#include "kb/lessonstore.h"

#include <algorithm>

namespace klio {

LessonStore::LessonStore(Notices& notices, ProgramState&, TextCodec codec, kb::Env& env,
                         const kb::Directory& dir)
    : files_(kb::StoreFiles::lessons(), notices, env, dir), codec_(codec) {}

// Sets the low nibble to all ones. For example, codes 0x1230 and 0x123F both give key 0x123F.
IntDWORD LessonStore::lessonKey(CatalogueCode code) {
    return IntDWORD(code | 0x000Fu);
}

TSpravDict LessonStore::loadIndex() const {
    return files_.loadIndex();
}

bool LessonStore::saveIndex(const TSpravDict& index) const {
    return files_.saveIndex(index);
}

std::optional<TSpravDict::Handle> LessonStore::findLesson(const TSpravDict& index,
                                                          CatalogueCode code) {
    return index.lookup(lessonKey(code));
}

kb::EntriesByCode LessonStore::entriesByCode(const TSpravDict& index) {
    // A key counts as a lesson entry only if lessonKey leaves it unchanged, meaning its low nibble
    // is already 0xF. Key 0x1234 is skipped; 0x123F yields place {0x123F, 0}.
    return kb::EntriesByCode(index, [](IntDWORD key) -> std::optional<kb::EntriesByCode::Place> {
        const std::uint32_t k = key.value();
        if (k != lessonKey(static_cast<CatalogueCode>(k)).value()) return std::nullopt;
        return kb::EntriesByCode::Place{static_cast<CatalogueCode>(k), 0};
    });
}

std::optional<TStringArray> LessonStore::readLesson(std::uint32_t offset) const {
    return files_.readAt<TStringArray>(offset, codec_);
}

std::optional<TStringArray> LessonStore::lessonText(CatalogueCode code) const {
    return files_.current<TStringArray>(
        [&](const TSpravDict& index) { return findLesson(index, code); }, codec_);
}

bool LessonStore::appendLesson(TSpravDict& index, CatalogueCode code, const TStringArray& lines) {
    return appendLessons(index, {Save{code, lines}});
}

bool LessonStore::appendLessons(TSpravDict& index, const std::vector<Save>& saves,
                                std::vector<CatalogueCode>* leftOut) {
    // Records are encoded before the commit and kept in save order, so records[i], keep[i] and
    // offsets[i] all refer to saves[i].
    std::vector<std::string> records(saves.size());
    for (std::size_t i = 0; i < saves.size(); ++i) saves[i].lines.write(records[i], codec_);
    std::vector<bool> keep(saves.size(), true);
    const Commit result = files_.commitIfUnchanged(
        records,
        [&](const TSpravDict& onDisk, const kb::VersionCheck& check) {
            // Checked under the store's lock, which every save holds: an entry that names
            // another version than the one read is another program's newer save.
            for (std::size_t i = 0; i < saves.size(); ++i)
                keep[i] = stillStored(onDisk, saves[i], check);
            // The check always agrees to commit, so every record is appended. Saves that are out
            // of date are only marked in keep and are then not pointed at.
            return true;
        },
        [&](TSpravDict& onDisk, const std::vector<std::uint32_t>& offsets) {
            for (std::size_t i = 0; i < saves.size(); ++i) {
                // A left-out save's entry on disk keeps naming the other program's version.
                if (!keep[i]) {
                    if (leftOut) leftOut->push_back(saves[i].code);
                    continue;
                }
                pointAt(onDisk, saves[i].code, IntDWORD(offsets[i]));
            }
        },
        index);
    // Only Commit::Stored counts as success.
    return result == Commit::Stored;
}

LessonStore::Commit LessonStore::appendLessonsIfUnchanged(TSpravDict& index,
                                                          const std::vector<Save>& saves,
                                                          std::vector<kb::Version>* saved) {
    std::vector<std::string> records(saves.size());
    for (std::size_t i = 0; i < saves.size(); ++i) saves[i].lines.write(records[i], codec_);
    // Here a single out-of-date save makes the check return false; all_of stops at the first
    // mismatch.
    return files_.commitIfUnchanged(
        records,
        [&](const TSpravDict& onDisk, const kb::VersionCheck& check) {
            return std::all_of(saves.begin(), saves.end(),
                               [&](const Save& save) { return stillStored(onDisk, save, check); });
        },
        [&](TSpravDict& onDisk, const std::vector<std::uint32_t>& offsets) {
            for (std::size_t i = 0; i < saves.size(); ++i)
                pointAt(onDisk, saves[i].code, IntDWORD(offsets[i]));
        },
        index, saved);
}

bool LessonStore::stillStored(const TSpravDict& onDisk, const Save& save,
                              const kb::VersionCheck& check) {
    // A save without an expected version is always stored. A lesson with no entry compares against
    // a default Version's offset.
    return !save.expected ||
           check.stillNames(*save.expected, lessonVersion(onDisk, save.code).offset);
}

void LessonStore::pointAt(TSpravDict& index, CatalogueCode code, IntDWORD offset) {
    // An existing entry is updated in place; otherwise a new key is added.
    if (const auto entry = findLesson(index, code)) {
        index.setValue(*entry, offset);
    } else {
        index.add(lessonKey(code), offset);
    }
}

kb::Version LessonStore::lessonVersion(const TSpravDict& index, CatalogueCode code) {
    const auto entry = findLesson(index, code);
    // The version carries only the offset stored in the index, with empty bytes.
    if (!entry) return {};
    return {index.value(*entry).value(), {}};
}

LessonStore::ForEditing LessonStore::lessonForEditing(CatalogueCode code) const {
    return files_.forEditing<TStringArray>(
        [&](const TSpravDict& index) { return findLesson(index, code); }, codec_);
}

bool LessonStore::removeLesson(CatalogueCode code) {
    // A lesson with no entry leaves the index unchanged. The result is whatever rewriteIndex
    // reports.
    return files_.rewriteIndex([&](TSpravDict& index) {
        if (const auto entry = findLesson(index, code)) index.detach(*entry);
    });
}

}  // namespace klio
