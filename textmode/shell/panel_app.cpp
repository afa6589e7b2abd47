/*
 * Owns the control panel on the desktop and keeps the data layer's refresh forwarder pointed at it
 * exactly while the panel exists.
 */
#include "textmode/shell/panel_app.h"

namespace klio::textmode {

using namespace tui;

TPanelApp::TPanelApp(std::unique_ptr<Backend> backend, PanelSetup setup, PanelRefresh& refresh)
    : TApplication(std::move(backend)), refresh_(refresh) {
    panel_ = desktop()->insert(std::make_unique<TControlPanel>(std::move(setup)));
    panel_->select();
    refresh_.attach(panel_);
}

TPanelApp::~TPanelApp() {
    // Detached before the panel is removed and destroyed, so no refresh request reaches it once it
    // is gone.
    refresh_.attach(nullptr);
    desktop()->remove(panel_).reset();
}

void TPanelApp::handleEvent(TEvent& event) {
    if (event.what == evCommand && event.message.command == cmCancel) clearEvent(event);
    TApplication::handleEvent(event);
}

}  // namespace klio::textmode
