#pragma once
// The lesson store: "urok.txt" holds lesson records (one line array per saved version) and
// "urok.spr" maps each lesson's key (its catalogue code, high 16 bits zero) to the offset of
// the current version. Records are only ever appended; a lesson is ready when its key is
// indexed and its record can be read.

#include <cstdint>
#include <optional>
#include <vector>

#include "common/notices.h"
#include "common/state.h"
#include "common/textcodec.h"
#include "kb/spravdict.h"
#include "kb/store_files.h"
#include "kb/stringarray.h"

namespace klio {

class LessonStore {
  public:
    LessonStore(Notices& notices, ProgramState& state, TextCodec codec,
                kb::Env& env = kb::systemEnv());

    // The lesson's key: its code with the test nibble set to none, high 16 bits zero.
    static IntDWORD lessonKey(CatalogueCode code);

    // Empty when "urok.spr" is missing, or (reported) unreadable.
    TSpravDict loadIndex() const;
    // Replaces the whole of "urok.spr" (tools that build a store); false (reported) when it
    // was not stored.
    bool saveIndex(const TSpravDict& index) const;
    // Writes the index on disk back as it is now (see kb::RecordFiles::writeBack).
    bool writeBackIndex() const { return files_.writeBack(); }

    static std::optional<TSpravDict::Handle> findLesson(const TSpravDict& index,
                                                        CatalogueCode code);
    // The record at `offset`, or nullopt when "urok.txt" is missing or the record is damaged.
    std::optional<TStringArray> readLesson(std::uint32_t offset) const;
    // The lesson as stored now: its entry is looked up in the index on disk under the store's
    // lock, so a save by another window or program is seen. nullopt: the lesson is not ready.
    std::optional<TStringArray> lessonText(CatalogueCode code) const;

    // In one locked step appends the lines as a new record and points the lesson's entry in
    // the index on disk at it; `index` then holds that index. False (reported, `index`
    // unchanged) when the save was not stored. Asking for the compaction that the new record
    // calls for is the caller's (the lesson draft).
    bool appendLesson(TSpravDict& index, CatalogueCode code, const TStringArray& lines);
    // Many lessons in one locked step (a tool that loads a whole knowledge base), each as
    // appendLesson does; all are stored or none.
    struct Save {
        CatalogueCode code;
        TStringArray lines;
        // For a save that must not overwrite a change made since its text was read: where the
        // lesson's entry pointed then (the inner nullopt: it had none).
        std::optional<std::optional<std::uint32_t>> ifUnchangedFrom = std::nullopt;
    };
    // A guarded save whose entry has moved on is left out (its record stays as dead bytes
    // that compaction drops) and its code goes to `leftOut`.
    bool appendLessons(TSpravDict& index, const std::vector<Save>& saves,
                       std::vector<CatalogueCode>* leftOut = nullptr);
    // Drops the lesson's entry from "urok.spr" on disk. False (reported) on a failed write.
    bool removeLesson(CatalogueCode code);

  private:
    kb::RecordFiles files_;
    TextCodec codec_;
};

}  // namespace klio
