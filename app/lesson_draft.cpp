#include "app/lesson_draft.h"

namespace klio::app {

LessonDraft::LessonDraft(KnowledgeBase& kb, CatalogueCode lesson)
    : kb_(kb), code_(lesson), index_(kb.lessonStore()) {
    // As stored now: the entry is looked up in the index on disk under the store's lock.
    stored_ = index_.store().lessonText(code_);
    if (kb_.rules().lessonTouchedOnOpen) touch();
}

// The one place that asks for the lesson store's compaction at the end of the run.
void LessonDraft::touch() {
    kb_.state().lessonsTouched = true;
}

std::string LessonDraft::text() const {
    return stored_ ? linesToText(*stored_) : std::string();
}

bool LessonDraft::save(std::string_view text) {
    if (!kb_.rules().lessonTouchedOnOpen) touch();
    TStringArray lines = textToLines(text);
    if (kb_.rules().lessonTabsToBlanks) replaceTabsWithSpaces(lines);
    if (!index_.store().appendLesson(index_.index(), code_, lines)) return false;
    stored_ = std::move(lines);
    index_.saved();
    return true;
}

}  // namespace klio::app
