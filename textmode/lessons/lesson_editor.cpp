#include "textmode/lessons/lesson_editor.h"

#include "textmode/lessons/texts.h"

namespace klio::textmode {

using namespace tui;

TLessonEditor::TLessonEditor(const TRect& bounds, std::string title, Session& session)
    : TDialog(bounds, std::move(title)),
      session_(session),
      store_(session.notices, session.state, TextCodec::identity()),
      index_(store_.loadIndex()),
      code_(session.state.currentCode) {
    flags = wfMove | wfClose;
    setState(sfShadow, false);

    TScrollBar* bar = standardScrollBar(sbVertical | sbHandleKeyboard);
    memo_ = insert(std::make_unique<TMemo>(TRect(1, 1, size.x - 1, size.y - 1), nullptr, bar,
                                           nullptr, kMemoSize));

    // A stored lesson goes in as an insertion, so it counts as a change and is saved again
    // on leaving, even untouched.
    if (const auto lines = store_.lessonText(index_, code_)) {
        loaded_ = memo_->insertText(linesToText(*lines));
        memo_->setCursorPtr(0);
        memo_->scrollTo(0, 0);
        if (!loaded_) indexOnDisk_ = true;  // the editor will not run: nothing to write back
    }
}

TLessonEditor::~TLessonEditor() {
    if (!indexOnDisk_) writeIndex();
}

bool TLessonEditor::writeIndex() {
    indexOnDisk_ = store_.saveIndex(index_);
    return indexOnDisk_;
}

bool TLessonEditor::save() {
    if (!memo_->modified()) return true;
    session_.state.lessonsTouched = true;
    const TStringArray lines = textToLines(memo_->getData());
    if (!store_.appendLesson(index_, code_, lines)) return false;
    indexOnDisk_ = false;
    return writeIndex();
}

void TLessonEditor::handleEvent(TEvent& event) {
    if (event.what == evCommand) {
        const TView* target = event.message.infoPtr;
        switch (event.message.command) {
            case cmClose:
                // The close icon saves once and then asks the question like Esc does. A save
                // that failed keeps the editor open with the author's text.
                if ((target == nullptr || target == this) && !save()) {
                    clearEvent(event);
                    return;
                }
                break;
            case cmCancel: {
                const std::uint16_t next = lessons::askLeave([this] { return save(); });
                if (next == 0) {
                    clearEvent(event);
                    return;
                }
                event.message.command = next;
                break;
            }
            default:
                break;
        }
    }
    TDialog::handleEvent(event);
}

}  // namespace klio::textmode
