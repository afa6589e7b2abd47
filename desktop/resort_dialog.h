#pragma once
// The offer to compact the stores touched during the run, shown once at the end of it. Yes
// compacts (tests, five beeps, lessons, five beeps) showing the names of each record as it is
// copied; No leaves every file alone. A failed compaction is reported in a box that names each
// step that failed (the file and why), then in the dialog, which waits for OK; the stores stay
// whole either way.

#include <optional>

#include "app/run.h"
#include "desktop/session.h"
#include "gui/dialog.h"

namespace klio::desktop {

class ResortDialog : public gui::Dialog {
  public:
    static constexpr int kBeeps = 5;

    ResortDialog(QWidget* parent, Session& session);

    // What Yes did; nullopt while it has not run.
    const std::optional<CompactionOutcome>& outcome() const { return outcome_; }

    void compact();  // the Yes button

  private:
    void showNames(StoreKind kind, CatalogueCode code);
    void finishCompaction();

    Session& session_;
    std::optional<CatalogueImage> names_;
    std::optional<CompactionOutcome> outcome_;
};

}  // namespace klio::desktop
