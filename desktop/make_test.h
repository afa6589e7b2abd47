#pragma once
// The test authoring dialog: task, reference answer and hint in wrapping editors, the time limit
// and the two flags. OK stores a new version (re-keying the test's index entry when a flag
// changed). Esc and the close box leave at once while every field is as it came, else after asking
// whether to leave without saving; the draft (application layer) writes the index back whenever
// the dialog goes.

#include <QStringList>

#include "app/test_draft.h"
#include "desktop/session.h"
#include "gui/dialog.h"

namespace klio::desktop {

class MakeTest : public gui::Dialog {
  public:
    MakeTest(Session& session, QWidget* parent);

    // False when the test could not be read (reported): the dialog must not run.
    bool readable() const { return draft_.readable(); }

    // OK: saves and closes. A time limit below one second, or a save the store refused, keeps
    // the dialog open with the author's text.
    void save();
    // Esc and the close box.
    void reject() override;

  private:
    // Every field and flag as the author sees it.
    QStringList shown() const;

    Session& session_;
    app::TestDraft draft_;
    QStringList original_;
};

}  // namespace klio::desktop
