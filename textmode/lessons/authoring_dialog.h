#pragma once
// What the lesson editor and the test authoring window share: a private copy of their store's
// index, written back after each save and, if it is still not on disk, when the window is
// destroyed; and the question Esc asks before leaving.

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

    bool writeIndex() {
        indexOnDisk_ = store_.saveIndex(index_);
        return indexOnDisk_;
    }
    // A stored text did not fit: the window will not run, and there is nothing to write back.
    void refuseToRun() {
        loaded_ = false;
        indexOnDisk_ = true;
    }
    // After a record was appended the index on disk is out of date until written.
    void indexChanged() { indexOnDisk_ = false; }

    Session& session_;
    Store store_;
    TSpravDict index_;
    CatalogueCode code_;

  private:
    bool loaded_ = true;
    bool indexOnDisk_ = false;
};

}  // namespace klio::textmode
