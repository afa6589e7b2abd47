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
#include "kb/entries_by_code.h"
#include "kb/spravdict.h"
#include "kb/store_files.h"
#include "kb/stringarray.h"

namespace klio {

class LessonStore {
  public:
    LessonStore(Notices& notices, ProgramState& state, TextCodec codec, kb::Env& env,
                const kb::Directory& dir);
    // In the context's directory, with its notices and code page.
    explicit LessonStore(const KbContext& context)
        : LessonStore(context.notices, context.state, context.codec, context.env, context.dir) {}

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
    // The entry findLesson finds, for every lesson's code (its test nibble none) at once.
    static kb::EntriesByCode entriesByCode(const TSpravDict& index);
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
        // When set: store only if the lesson's entry on disk still names this version.
        std::optional<kb::Version> expected = std::nullopt;
    };
    // Saves whose `expected` version is no longer the one on disk are left out (their
    // records stay as dead bytes that compaction drops) and their codes go to `leftOut`.
    bool appendLessons(TSpravDict& index, const std::vector<Save>& saves,
                       std::vector<CatalogueCode>* leftOut = nullptr);
    // appendLessons, checked under the lock against each save's `expected` version: Changed
    // (nothing written) when any lesson was stored by someone else since it was read.
    using Commit = kb::RecordFiles::Commit;
    // `saved`, when given, gets the version each save now is.
    Commit appendLessonsIfUnchanged(TSpravDict& index, const std::vector<Save>& saves,
                                    std::vector<kb::Version>* saved = nullptr);

    // Where the lesson's entry in `index` points (no bytes: what a reader of the record
    // file found there is in ForEditing).
    static kb::Version lessonVersion(const TSpravDict& index, CatalogueCode code);
    // The lesson as an editor opens it, read from the index on disk now, with its version.
    using ForEditing = kb::RecordFiles::ForEditing<TStringArray>;
    ForEditing lessonForEditing(CatalogueCode code) const;
    // Drops the lesson's entry from "urok.spr" on disk. False (reported) on a failed write.
    bool removeLesson(CatalogueCode code);

  private:
    // Under the store's lock: the save expects no version, or its entry on disk still names
    // the one it expects.
    static bool stillStored(const TSpravDict& onDisk, const Save& save,
                            const kb::VersionCheck& check);
    // Points the lesson's entry in `index` at `offset`, adding the entry where there is none.
    static void pointAt(TSpravDict& index, CatalogueCode code, IntDWORD offset);

    kb::RecordFiles files_;
    TextCodec codec_;
};

}  // namespace klio
