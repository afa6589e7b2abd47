#pragma once
// The lesson authoring dialog: the chosen lesson's text in a wrapping editor; OK stores the rows
// as the editor shows them as a new version, Esc and the close box leave without saving. The
// draft (application layer) writes the index back whenever the dialog goes.

#include "app/lesson_draft.h"
#include "desktop/session.h"
#include "gui/dialog.h"

namespace klio::desktop {

class MakeUrok : public gui::Dialog {
  public:
    MakeUrok(Session& session, QWidget* parent);

    // OK: saves and closes; a save the store refused keeps the dialog open with the text.
    void save();

  private:
    Session& session_;
    app::LessonDraft draft_;
};

}  // namespace klio::desktop
