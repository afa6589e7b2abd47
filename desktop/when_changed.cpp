/*
 * Maps the Yes/No/Cancel answer of a message box, owned by the editor window, to the application
 * layer's choice.
 */
#include "desktop/when_changed.h"

namespace klio::desktop {

app::WhenChanged askWhenChanged(Session& session, bool test, QWidget* owner) {
    gui::Message question{QString::fromStdString(app::changedQuestion(test)), std::nullopt,
                          WinIcon::Question, gui::Buttons::YesNoCancel, owner};
    switch (session.messages.show(question)) {
        case gui::Answer::Yes:
            return app::WhenChanged::Overwrite;
        case gui::Answer::No:
            return app::WhenChanged::KeepStored;
        // Ok and Cancel, like any value the switch does not list, fall through to going back to
        // the editor.
        case gui::Answer::Ok:
        case gui::Answer::Cancel:
            break;
    }
    return app::WhenChanged::BackToEditor;
}

}  // namespace klio::desktop
