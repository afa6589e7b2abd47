#pragma once
// The lesson editor of the development mode: one memo over the lesson text. Esc (or the close
// icon) asks whether to leave without saving; every save appends a new version of the lesson.

#include <string>

#include "kb/lessonstore.h"
#include "textmode/session.h"
#include "tui/tui.h"

namespace klio::textmode {

class TLessonEditor : public tui::TDialog {
  public:
    static constexpr std::size_t kMemoSize = 30000;

    // Edits the lesson named by the session's currentCode; `title` is 866 text.
    TLessonEditor(const tui::TRect& bounds, std::string title, Session& session);
    // Writes the index back unless it is already on disk as it stands.
    ~TLessonEditor() override;

    void handleEvent(tui::TEvent& event) override;

    // False when the stored lesson is too long for the memo; the editor must not run then,
    // since saving would replace the lesson with what the memo holds.
    bool loaded() const { return loaded_; }
    tui::TMemo* memo() const { return memo_; }

    // Appends the memo's text as a new version and writes the index, when the text was changed
    // since the editor was built. False when the store could not write it.
    bool save();

  private:
    bool writeIndex();

    Session& session_;
    LessonStore store_;
    TSpravDict index_;
    CatalogueCode code_;
    tui::TMemo* memo_ = nullptr;
    bool loaded_ = true;
    bool indexOnDisk_ = false;
};

}  // namespace klio::textmode
