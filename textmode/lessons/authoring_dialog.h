#pragma once
// What the lesson editor and the test authoring window share: a copy of their store's index
// (each save writes its record and the index on disk in one locked step, and the copy then
// follows the index on disk); the index written back when the window is left unsaved; and the
// question Esc asks before leaving.

#include <string>

#include "textmode/lessons/texts.h"
#include "textmode/session.h"
#include "tui/tui.h"

namespace klio::textmode {

template <class Store>
class TAuthoringDialog : public tui::TDialog {
  public:
    ~TAuthoringDialog() override {
        if (!indexOnDisk_) writeIndex();
    }

    // False when a stored text is too long for the window; it must not run then, since saving
    // would replace what is stored with what the window holds.
    bool loaded() const { return loaded_; }

    // Stores the window's content as a new version and writes the index. False, with the window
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
          store_(session.notices, session.state, TextCodec::identity()),
          index_(store_.loadIndex()),
          code_(session.state.currentCode) {}

    // Writes the index on disk back as it is now (never this window's copy, which another
    // program's save may have overtaken).
    bool writeIndex() {
        indexOnDisk_ = store_.writeBackIndex();
        return indexOnDisk_;
    }
    // A stored text did not fit: the window will not run, and there is nothing to write back.
    void refuseToRun() {
        loaded_ = false;
        indexOnDisk_ = true;
    }
    // A save wrote the index with its record.
    void indexSaved() { indexOnDisk_ = true; }

    Session& session_;
    Store store_;
    TSpravDict index_;
    CatalogueCode code_;

  private:
    bool loaded_ = true;
    bool indexOnDisk_ = false;
};

}  // namespace klio::textmode
