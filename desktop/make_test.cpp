/*
 * Runs the test authoring dialog over an app::TestDraft for the session's current catalogue code.
 * The constructor fills the time field, the three wrapping editors and the two flags from the
 * draft's record, then snapshots them through shown(). save gathers the fields into a TestForm and
 * passes it to the draft: a Changed result asks whether to overwrite, keep the stored version or
 * go back to editing; BadTime reports a refusal and returns focus to the time field; only Saved
 * accepts. reject compares the fields with the snapshot to decide whether to ask before leaving.
 */
#include "desktop/make_test.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>

#include "app/refusals.h"
#include "desktop/desktop_notices.h"
#include "desktop/dialog_text.h"
#include "desktop/ids.h"
#include "desktop/test_ids.h"
#include "desktop/test_resources.h"
#include "desktop/when_changed.h"
#include "gui/codec.h"

namespace klio::desktop {
namespace {

// The three multi-line editors; the constructor makes each wrap at its width.
constexpr int kTextFields[] = {id::kTestTask, id::kTestAnswer, id::kTestHint};
// The time field's length cap, set in the constructor.
constexpr int kTimeDigits = 3;

}  // namespace

// The draft is built from session.state.currentCode, so the test must already be chosen before the
// dialog is constructed; the same code also gives the title and origin line.
MakeTest::MakeTest(Session& session, QWidget* parent)
    : Dialog(kMakeTestDialog, parent),
      session_(session),
      draft_(session.kb, session.state.currentCode) {
    popUpOver(*this, parent, kMakeTestOffset);
    respond(id::kOk, &MakeTest::save);
    for (int field : kTextFields) wrapAtWidth(controlAs<QPlainTextEdit>(field));

    const CatalogueCode test = session_.state.currentCode;
    setText(id::kTestOrigin, originText(session_.kb.catalogue(), test, true));
    setWindowTitle(QStringLiteral("Тест : ") +
                   gui::fromAnsi(session_.kb.catalogue().testName(test)));
    const TypeTest& record = draft_.record();
    // The time field takes what a test stores: up to three digits.
    edit(id::kTestTime)->setMaxLength(kTimeDigits);
    // The pattern accepts the empty string, so an empty time field still reaches save and the
    // draft judges it.
    edit(id::kTestTime)
        ->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this));
    setText(id::kTestTime, QString::fromStdString(draft_.timeText()));
    // Each stored field is a set of lines, joined by linesToText and then put in the editor's form
    // by editorText.
    setText(id::kTestTask, editorText(linesToText(record.task)));
    setText(id::kTestAnswer, editorText(linesToText(record.answer)));
    setText(id::kTestHint, editorText(linesToText(record.hint)));
    // The flags are stored as numbers; any nonzero value shows as checked.
    setChecked(id::kTestReady, record.ready != 0);
    setChecked(id::kTestHard, record.hard != 0);
    // The snapshot must be taken after every field is filled, or reject would see the loaded
    // values as edits.
    original_ = shown();
    control(id::kTestOrigin)->setFocus();
}

// Element-wise comparison with original_ depends on this fixed order: time, task, answer, hint,
// then hard and ready as number strings.
QStringList MakeTest::shown() const {
    QStringList fields;
    for (int field : {id::kTestTime, id::kTestTask, id::kTestAnswer, id::kTestHint})
        fields << text(field);
    for (int flag : {id::kTestHard, id::kTestReady}) fields << QString::number(isChecked(flag));
    return fields;
}

// Leaves at once when nothing changed or the author chooses to leave without saving; any other
// answer saves, and save may still keep the window open.
void MakeTest::reject() {
    if (shown() == original_ || askLeave(session_.messages, this) == Leave::WithoutSaving) {
        Dialog::reject();
        return;
    }
    save();
}

void MakeTest::save() {
    // The time text goes to the draft in code page 1251, like the other names the program stores.
    const std::string time = gui::toAnsi(text(id::kTestTime));
    const std::string task = shownText(controlAs<QPlainTextEdit>(id::kTestTask));
    const std::string answer = shownText(controlAs<QPlainTextEdit>(id::kTestAnswer));
    const std::string hint = shownText(controlAs<QPlainTextEdit>(id::kTestHint));
    const app::TestForm form{.time = time,
                             .hard = isChecked(id::kTestHard),
                             .ready = isChecked(id::kTestReady),
                             .task = task,
                             .answer = answer,
                             .hint = hint};
    // The first attempt never overwrites; Changed means the draft found the stored test differs,
    // and the author is asked before anything is written.
    auto result = draft_.save(form);
    if (result == app::TestDraft::Save::Changed) {
        switch (askWhenChanged(session_, true, this)) {
            case app::WhenChanged::Overwrite:
                // The forced save's result still passes the checks below, so a bad time is refused
                // even after choosing to overwrite.
                result = draft_.save(form, true);
                break;
            case app::WhenChanged::KeepStored:
                // The author chose to drop this text: the window closes without asking
                // whether to leave unsaved.
                Dialog::reject();
                return;
            case app::WhenChanged::BackToEditor:
                // Going back to the editor keeps every field as typed and the dialog open.
                return;
        }
    }
    // BadTime leaves the dialog open and moves the focus to the time field.
    if (result == app::TestDraft::Save::BadTime) {
        gui::Message refusal = messageOf(app::refusals::badTestTime());
        refusal.owner = this;
        session_.messages.show(refusal);
        control(id::kTestTime)->setFocus();
        return;
    }
    // Only Saved closes the dialog; any other result leaves it open with the author's text.
    if (result == app::TestDraft::Save::Saved) accept();
}

}  // namespace klio::desktop
