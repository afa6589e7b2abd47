#include "kb/lessonstore.h"

namespace klio {

LessonStore::LessonStore(Notices& notices, ProgramState&, TextCodec codec)
    : files_(kb::StoreFiles::lessons(), notices), codec_(codec) {}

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
    if (!records || offset >= records->size()) return std::nullopt;
    le::Reader in(records->data() + offset, records->size() - offset);
    TStringArray lines;
    if (!lines.read(in, codec_)) return std::nullopt;
    return lines;
}

std::optional<TStringArray> LessonStore::lessonText(const TSpravDict& index,
                                                    CatalogueCode code) const {
    const auto entry = findLesson(index, code);
    if (!entry) return std::nullopt;
    return readLesson(index.value(*entry).value());
}

bool LessonStore::appendLesson(TSpravDict& index, CatalogueCode code, const TStringArray& lines) {
    std::string record;
    lines.write(record, codec_);
    const auto offset = files_.appendRecord(record);
    if (!offset) return false;
    if (const auto entry = findLesson(index, code)) {
        index.setValue(*entry, IntDWORD(*offset));
    } else {
        index.add(lessonKey(code), IntDWORD(*offset));
    }
    return true;
}

bool LessonStore::removeLesson(CatalogueCode code) {
    return files_.rewriteIndex([&](TSpravDict& index) {
        if (const auto entry = findLesson(index, code)) index.detach(*entry);
    });
}

}  // namespace klio
