#include "kb/lessonstore.h"

namespace klio {

LessonStore::LessonStore(Notices& notices, ProgramState& state, TextCodec codec, kb::Env& env)
    : files_(kb::StoreFiles::lessons(), notices, env), state_(state), codec_(codec) {}

namespace {
std::optional<TStringArray> lessonAt(const kb::MappedFile& records, std::uint32_t offset,
                                     const TextCodec& codec) {
    if (offset >= records.size()) return std::nullopt;
    le::Reader in(records.data() + offset, records.size() - offset);
    TStringArray lines;
    if (!lines.read(in, codec)) return std::nullopt;
    return lines;
}
}  // namespace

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
                                                          CatalogueCode code) const {
    return index.lookup(lessonKey(code));
}

std::optional<TStringArray> LessonStore::readLesson(std::uint32_t offset) const {
    const auto records = files_.openRecords();
    if (!records) return std::nullopt;
    return lessonAt(*records, offset, codec_);
}

std::optional<TStringArray> LessonStore::lessonText(CatalogueCode code) const {
    const auto now = files_.snapshot();
    if (!now) return std::nullopt;
    const auto entry = findLesson(now->index, code);
    if (!entry) return std::nullopt;
    return lessonAt(now->records, now->index.value(*entry).value(), codec_);
}

bool LessonStore::appendLesson(TSpravDict& index, CatalogueCode code, const TStringArray& lines) {
    std::string record;
    lines.write(record, codec_);
    const bool saved = files_.commit(
        record,
        [&](TSpravDict& onDisk, std::uint32_t offset) {
            if (const auto entry = findLesson(onDisk, code)) {
                onDisk.setValue(*entry, IntDWORD(offset));
            } else {
                onDisk.add(lessonKey(code), IntDWORD(offset));
            }
        },
        index);
    if (saved) state_.lessonsTouched = true;
    return saved;
}

bool LessonStore::removeLesson(CatalogueCode code) {
    return files_.rewriteIndex([&](TSpravDict& index) {
        if (const auto entry = findLesson(index, code)) index.detach(*entry);
    });
}

}  // namespace klio
