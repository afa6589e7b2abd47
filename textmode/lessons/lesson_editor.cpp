#include "textmode/lessons/lesson_editor.h"

#include "textmode/lessons/texts.h"

namespace klio::textmode {

using namespace tui;

TLessonEditor::TLessonEditor(const TRect& bounds, std::string title, Session& session)
    : TAuthoringDialog(bounds, std::move(title), session) {
    flags = wfMove | wfClose;
    setState(sfShadow, false);

    TScrollBar* bar = standardScrollBar(sbVertical | sbHandleKeyboard);
    memo_ = insert(std::make_unique<TMemo>(TRect(1, 1, size.x - 1, size.y - 1), nullptr, bar,
                                           nullptr, kMemoSize));

    // A stored lesson goes in as an insertion, so it counts as a change and is saved again
    // on leaving, even untouched.
    if (draft_.stored()) {
        const bool fits = memo_->insertText(draft_.text());
        memo_->setCursorPtr(0);
        memo_->scrollTo(0, 0);
        if (!fits) refuseToRun();
    }
}

bool TLessonEditor::save() {
    if (!memo_->modified()) return true;
    const std::string text = memo_->getData();
    const app::DraftSave saved = draft_.store(text);
    if (saved != app::DraftSave::Changed) return saved == app::DraftSave::Saved;
    return lessons::settleChanged(false, [&] { return draft_.store(text, true); });
}

}  // namespace klio::textmode
