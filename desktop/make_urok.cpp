/*
 * Runs the lesson authoring dialog over an app::LessonDraft for the session's current code,
 * following the same flow as the test dialog but with a single text editor. The constructor shows
 * the draft's text and snapshots it. save stores the editor's rows; a Changed result asks whether
 * to overwrite, keep the stored version or go back. reject compares the editor with the snapshot.
 */
#include "desktop/make_urok.h"

#include <QPlainTextEdit>

#include "desktop/dialog_text.h"
#include "desktop/ids.h"
#include "desktop/test_ids.h"
#include "desktop/test_resources.h"
#include "desktop/when_changed.h"
#include "gui/codec.h"

namespace klio::desktop {

MakeUrok::MakeUrok(Session& session, QWidget* parent)
    : Dialog(kMakeUrokDialog, parent),
      session_(session),
      draft_(session.kb, session.state.currentCode) {
    popUpOver(*this, parent, kMakeUrokOffset);
    respond(id::kOk, &MakeUrok::save);
    const CatalogueCode lesson = session_.state.currentCode;
    wrapAtWidth(controlAs<QPlainTextEdit>(id::kLessonText));
    setText(id::kLessonOrigin, originText(session_.kb.catalogue(), lesson, false));
    setWindowTitle(QStringLiteral("Урок : ") +
                   gui::fromAnsi(session_.kb.catalogue().lessonName(lesson)));
    // The snapshot is taken right after the text is set, so only the author's edits make reject
    // ask.
    setText(id::kLessonText, editorText(draft_.text()));
    original_ = shown();
    control(id::kLessonText)->setFocus();
}

QString MakeUrok::shown() const {
    return text(id::kLessonText);
}

// Closes when the text is unchanged or the author chooses to leave without saving; otherwise it
// saves, and a refused save keeps the window open.
void MakeUrok::reject() {
    if (shown() == original_ || askLeave(session_.messages, this) == Leave::WithoutSaving) {
        Dialog::reject();
        return;
    }
    save();
}

void MakeUrok::save() {
    const std::string text = shownText(controlAs<QPlainTextEdit>(id::kLessonText));
    // The first store never overwrites; Changed leads to the question below. askWhenChanged gets
    // false here, where the test dialog passes true.
    app::DraftSave saved = draft_.store(text);
    if (saved == app::DraftSave::Changed) {
        switch (askWhenChanged(session_, false, this)) {
            case app::WhenChanged::Overwrite:
                // The forced store's result decides below whether the window closes.
                saved = draft_.store(text, true);
                break;
            case app::WhenChanged::KeepStored:
                // The author chose to drop this text: the window closes without asking
                // whether to leave unsaved.
                Dialog::reject();
                return;
            case app::WhenChanged::BackToEditor:
                return;
        }
    }
    // Only Saved accepts; Changed after going back, or a refused store, keeps the editor open.
    if (saved == app::DraftSave::Saved) accept();
}

}  // namespace klio::desktop
