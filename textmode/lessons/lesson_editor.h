#pragma once
// The lesson editor of the development mode: one memo over the lesson text. Esc (or the close
// icon) asks whether to leave without saving; every save appends a new version of the lesson.

#include <string>

#include "app/lesson_draft.h"
#include "textmode/lessons/authoring_dialog.h"
#include "textmode/session.h"
#include "tui/tui.h"

namespace klio::textmode {

class TLessonEditor : public TAuthoringDialog<app::LessonDraft> {
  public:
    static constexpr std::size_t kMemoSize = 30000;

    // Edits the lesson named by the session's currentCode; `title` is 866 text.
    // The close icon and Alt-F3 ask the same question as Esc before anything is saved (the
    // dialog turns them into cmCancel), so Yes leaves the stored lesson as it was.
    TLessonEditor(const tui::TRect& bounds, std::string title, Session& session);

    tui::TMemo* memo() const { return memo_; }

    // Appends the memo's text as a new version and writes the index, when the text was changed
    // since the editor was built. False when the store could not write it.
    bool save() override;

  private:
    tui::TMemo* memo_ = nullptr;
};

}  // namespace klio::textmode
