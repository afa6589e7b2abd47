#pragma once
// The lesson authoring dialog: the chosen lesson's text in a wrapping editor; OK stores the rows
// as the editor shows them as a new version. Esc and the close box leave at once while the text is
// as it came, else after asking whether to leave without saving. The draft (application layer)
// writes the index back whenever the dialog goes.

#include "app/lesson_draft.h"
#include "desktop/session.h"
#include "gui/dialog.h"

namespace klio::desktop {

class MakeUrok : public gui::Dialog {
  public:
    MakeUrok(Session& session, QWidget* parent);

    // False when the lesson's text could not be read (reported): the dialog must not run.
    bool readable() const { return draft_.readable(); }

    // OK: saves and closes; a save the store refused keeps the dialog open with the text. A
    // lesson stored by someone else since it was opened is asked about first.
    void save();
    // Esc and the close box.
    void reject() override;

  private:
    QString shown() const;

    Session& session_;
    app::LessonDraft draft_;
    QString original_;
};

}  // namespace klio::desktop
