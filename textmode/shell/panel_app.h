#pragma once
// The application object of the text edition: status line, desktop and the control panel.

#include <memory>

#include "textmode/shell/control_panel.h"
#include "tui/app.h"

namespace klio::textmode {

class TPanelApp : public tui::TApplication {
  public:
    // Builds the control panel on the desktop and points `refresh` at it.
    TPanelApp(std::unique_ptr<tui::Backend> backend, PanelSetup setup, PanelRefresh& refresh);
    // The panel goes first: its destructor compacts the touched stores.
    ~TPanelApp() override;

    // Esc on the panel (the Cancel command) does nothing.
    void handleEvent(tui::TEvent& event) override;

    TControlPanel& panel() const { return *panel_; }

  private:
    TControlPanel* panel_;
    PanelRefresh& refresh_;
};

}  // namespace klio::textmode
