#pragma once
// What the lesson editor and the test authoring window share: the draft of the application
// layer they edit (each save stores its record and index entry in one locked step; a window left
// unsaved writes the index on disk back as it is), and the question Esc asks before leaving.

#include <string>

#include "textmode/lessons/texts.h"
#include "textmode/session.h"
#include "tui/tui.h"

namespace klio::textmode {

template <class Draft>
class TAuthoringDialog : public tui::TDialog {
  public:
    // False when a stored text is too long for the window; it must not run then, since saving
    // would replace what is stored with what the window holds.
    bool loaded() const { return loaded_; }
    // False when the stored text could not be read (reported): the window must not run either.
    bool readable() const { return draft_.readable(); }

    // Stores the window's content as a new version with its index entry. False, with the window
    // unchanged, when it could not be stored.
    virtual bool save() = 0;

    void handleEvent(tui::TEvent& event) override {
        if (event.what == tui::evCommand && event.message.command == tui::cmCancel) {
            const std::uint16_t next = lessons::askLeave([this] { return save(); });
            if (next == 0) {
                clearEvent(event);
                return;
            }
            event.message.command = next;
        }
        tui::TDialog::handleEvent(event);
    }

  protected:
    TAuthoringDialog(const tui::TRect& bounds, std::string title, Session& session)
        : tui::TDialog(bounds, std::move(title)),
          session_(session),
          draft_(session, session.state().currentCode) {
        if (!draft_.readable()) loaded_ = false;
    }

    // A stored text did not fit: the window will not run, and there is nothing to write back.
    void refuseToRun() {
        loaded_ = false;
        draft_.abandon();
    }

    Session& session_;
    Draft draft_;

  private:
    bool loaded_ = true;
};

}  // namespace klio::textmode
