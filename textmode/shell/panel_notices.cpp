#include "textmode/shell/panel_notices.h"

#include <algorithm>
#include <iostream>

#include "common/codepage.h"
#include "textmode/shell/control_panel.h"
#include "tui/app.h"
#include "tui/panes.h"

namespace klio::textmode {

void CollapsingNotices::report(const Notice& notice) {
    if (collapsing_) {
        if (std::find(shownInScope_.begin(), shownInScope_.end(), notice) != shownInScope_.end())
            return;
        shownInScope_.push_back(notice);
    }
    show(notice);
}

CollapsingNotices::Scope::Scope(CollapsingNotices& notices)
    : notices_(notices), outer_(!notices.collapsing_) {
    notices_.collapsing_ = true;
}

CollapsingNotices::Scope::~Scope() {
    if (!outer_) return;
    notices_.collapsing_ = false;
    notices_.shownInScope_.clear();
}

void TuiNotices::show(const Notice& notice) {
    if (!tui::TProgram::application()) {
        std::cerr << "kliodos: " << notice.tmTitle << ' ' << notice.tmText << '\n';
        return;
    }
    tui::msgBox(tui::TRect(0, 0, 0, 0), cp::utf8ToCp866(notice.tmTitle),
                cp::utf8ToCp866(notice.tmText), tui::mfOKButton);
}

void PanelRefresh::refreshLevel(ListLevel level, int, const std::string&, bool) {
    if (panel_) panel_->showList(TControlPanel::levelOf(level));
}

}  // namespace klio::textmode
