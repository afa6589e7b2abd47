/*
 * Carries the data layer's notices and refresh requests into the text edition: notices become
 * code-page-866 message boxes, or standard-error lines before the application exists, and refresh
 * requests rebuild the attached panel's list.
 */
#include "textmode/shell/panel_notices.h"

#include <iostream>

#include "common/codepage.h"
#include "textmode/shell/control_panel.h"
#include "tui/app.h"
#include "tui/panes.h"

namespace klio::textmode {

void TuiNotices::report(const Notice& notice) {
    if (!tui::TProgram::application()) {
        std::cerr << "kliodos: " << notice.tmTitle << ' ' << notice.tmText << '\n';
        return;
    }
    tui::msgBox(tui::TRect(0, 0, 0, 0), cp::utf8ToCp866(notice.tmTitle),
                cp::utf8ToCp866(notice.tmText), tui::mfOKButton);
}

void tell(Notices& notices, const Notice& notice) {
    // A notice without text-mode words is dropped, even when it asks for the plain box.
    if (notice.tmText.empty()) return;
    if (notice.tmPlainBox) {
        tui::messageBox(cp::utf8ToCp866(notice.tmText), tui::mfWarning | tui::mfOKButton);
        return;
    }
    notices.report(notice);
}

void PanelRefresh::refreshLevel(Level level, int, const std::string&, bool) {
    if (panel_) panel_->showList(level);
}

}  // namespace klio::textmode
