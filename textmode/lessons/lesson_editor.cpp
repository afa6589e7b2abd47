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
    if (const auto lines = store_.lessonText(code_)) {
        const bool fits = memo_->insertText(linesToText(*lines));
        memo_->setCursorPtr(0);
        memo_->scrollTo(0, 0);
        if (!fits) refuseToRun();
    }
}

bool TLessonEditor::save() {
    if (!memo_->modified()) return true;
    session_.state.lessonsTouched = true;
    const TStringArray lines = textToLines(memo_->getData());
    if (!store_.appendLesson(index_, code_, lines)) return false;
    indexSaved();
    return true;
}

void TLessonEditor::handleEvent(TEvent& event) {
    // The close icon saves once and then asks the question like Esc does. A save that failed
    // keeps the editor open with the author's text.
    if (event.what == evCommand && event.message.command == cmClose) {
        const TView* target = event.message.infoPtr;
        if ((target == nullptr || target == this) && !save()) {
            clearEvent(event);
            return;
        }
    }
    TAuthoringDialog::handleEvent(event);
}

}  // namespace klio::textmode
