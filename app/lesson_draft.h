#pragma once
// The lesson an author is writing: the current version from the lesson store, and each save as a
// new version stored with its index entry in one locked step. The editors only move text in and
// out.

#include <optional>
#include <string>
#include <string_view>

#include "app/draft_save.h"
#include "app/index_copy.h"
#include "app/knowledge_base.h"
#include "kb/lessonstore.h"

namespace klio::app {

class LessonDraft {
  public:
    // The lesson named by `lesson`. The desktop edition marks the lesson store for compaction
    // here; the text edition when a version is saved.
    LessonDraft(KnowledgeBase& kb, CatalogueCode lesson);

    bool stored() const { return stored_.has_value(); }
    // False when the lesson is there but its text could not be read (reported): an editor must
    // not open then, since saving would replace the real text with what it shows.
    bool readable() const { return readable_; }
    // The stored lines as editor text (CR LF between lines, none after the last); "" when the
    // lesson has no text yet.
    std::string text() const;

    // Stores `text` as a new version (line feeds end lines, each line at most 79 characters; the
    // desktop edition stores tabs as blanks) together with its index entry. False, with everything
    // as it was, when it could not be stored.
    // Changed (nothing written) when someone else stored the lesson since this draft read or
    // last saved it, unless `overwrite`.
    DraftSave store(std::string_view text, bool overwrite = false);
    bool save(std::string_view text) { return store(text) == DraftSave::Saved; }
    // The editor will not run (the stored text does not fit it): nothing is written back.
    void abandon() { index_.abandon(); }

  private:
    void touch();

    KnowledgeBase& kb_;
    CatalogueCode code_;
    IndexCopy<LessonStore> index_;
    std::optional<TStringArray> stored_;
    kb::Version version_;
    bool readable_ = true;
};

}  // namespace klio::app
