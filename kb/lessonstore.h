#pragma once
// The lesson store: "urok.txt" holds lesson records (one line array per saved version) and
// "urok.spr" maps each lesson's key (its catalogue code, high 16 bits zero) to the offset of
// the current version. Records are only ever appended; a lesson is ready when its key is
// indexed and its record can be read.

#include <cstdint>
#include <optional>

#include "common/notices.h"
#include "common/state.h"
#include "common/textcodec.h"
#include "kb/recordfiles.h"
#include "kb/spravdict.h"
#include "kb/stringarray.h"

namespace klio {

class LessonStore {
  public:
    LessonStore(Notices& notices, ProgramState& state, TextCodec codec);

    // The lesson's key: its code with the test nibble set to none, high 16 bits zero.
    static IntDWORD lessonKey(CatalogueCode code);

    // Empty when "urok.spr" is missing or unreadable.
    TSpravDict loadIndex() const;
    // Writes the whole index to "urok.spr"; false (reported) when it was not stored.
    bool saveIndex(const TSpravDict& index) const;

    std::optional<TSpravDict::Handle> findLesson(const TSpravDict& index, CatalogueCode code) const;
    // The record at `offset`, or nullopt when "urok.txt" is missing or the record is damaged.
    std::optional<TStringArray> readLesson(std::uint32_t offset) const;
    // findLesson and readLesson together: nullopt means the lesson is not ready.
    std::optional<TStringArray> lessonText(const TSpravDict& index, CatalogueCode code) const;

    // Appends the lines as a new record and points the lesson's entry in `index` at it. False
    // (reported, index unchanged) when the record was not stored. Asking for the compaction
    // that the new record calls for is the caller's (the lesson draft).
    bool appendLesson(TSpravDict& index, CatalogueCode code, const TStringArray& lines);
    // Drops the lesson's entry from "urok.spr" on disk. False (reported) on a failed write.
    bool removeLesson(CatalogueCode code);

  private:
    kb::RecordFiles files_;
    TextCodec codec_;
};

}  // namespace klio
