#pragma once
// The text edition's side of the data layer's two interfaces: message boxes for notices, and the
// control panel's list rebuild after an add or a delete.

#include "common/notices.h"

namespace klio::textmode {

// msgBox with the default bounds, the notice's text-mode title and text in code page 866, and
// one OK button. Before the application exists (the data files are opened first) the notice
// goes to standard error instead, so that it is not lost.
class TuiNotices final : public Notices {
  public:
    void report(const Notice& notice) override;
};

// A refusal of the rules told through `notices`: nothing when it has no text-mode words, and the
// framework's plain warning box, outside `notices`, when it asks for that box.
void tell(Notices& notices, const Notice& notice);

class TControlPanel;

// Forwards the data layer's refresh requests to the panel once it exists; until then (and after
// it is gone) they are dropped, as there is no list to rebuild.
class PanelRefresh final : public ListRefresh {
  public:
    void attach(TControlPanel* panel) { panel_ = panel; }
    void refreshLevel(Level level, int slot, const std::string& name, bool added) override;

  private:
    TControlPanel* panel_ = nullptr;
};

}  // namespace klio::textmode
