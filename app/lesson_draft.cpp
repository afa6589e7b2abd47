/*
 * Holds one lesson's stored lines and version, read once when the draft is made, and saves through
 * the index copy so that the lesson and its index entry reach disk together. An unreadable lesson
 * abandons the copy at once, and every later save is refused. A stored save moves the draft's
 * version and lines forward and tells the copy that the index is on disk.
 */
#include "app/lesson_draft.h"

#include <vector>

namespace klio::app {

LessonDraft::LessonDraft(KnowledgeBase& kb, CatalogueCode lesson)
    : kb_(kb), code_(lesson), index_(kb.lessonStore()) {
    // As stored now, with the version a save checks against.
    auto read = index_.store().lessonForEditing(code_);
    readable_ = read.status != LessonStore::ForEditing::Status::Unreadable;
    stored_ = std::move(read.record);
    version_ = std::move(read.version);
    if (!readable_) index_.abandon();
    if (kb_.rules().lessonTouchedOnOpen) touch();
}

// The one place that asks for the lesson store's compaction at the end of the run.
void LessonDraft::touch() {
    kb_.state().lessonsTouched = true;
}

std::string LessonDraft::text() const {
    return stored_ ? linesToText(*stored_) : std::string();
}

DraftSave LessonDraft::store(std::string_view text, bool overwrite) {
    if (!readable_) return DraftSave::NotStored;
    TStringArray lines = textToLines(text);
    if (kb_.rules().lessonTabsToBlanks) replaceTabsWithSpaces(lines);
    LessonStore::Save save{code_, lines};
    // Without overwrite, the store compares against the version this draft last saw and answers
    // Changed when another save came in between.
    if (!overwrite) save.expected = version_;
    std::vector<kb::Version> saved;
    switch (index_.store().appendLessonsIfUnchanged(index_.index(), {save}, &saved)) {
        case LessonStore::Commit::Changed:
            return DraftSave::Changed;
        case LessonStore::Commit::NotStored:
            return DraftSave::NotStored;
        case LessonStore::Commit::Stored:
            break;
    }
    // Reached only on Stored, so a refused save leaves the version, the lines and the touched mark
    // as they were.
    if (!kb_.rules().lessonTouchedOnOpen) touch();
    version_ = std::move(saved.front());
    stored_ = std::move(lines);
    index_.saved();
    return DraftSave::Saved;
}

}  // namespace klio::app
