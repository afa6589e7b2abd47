#include "desktop/desktop_notices.h"

#include <QListWidget>

#include "gui/codec.h"

namespace klio::desktop {

gui::Message messageOf(const Notice& notice) {
    gui::Message m;
    m.text = QString::fromStdString(notice.winText);
    if (notice.winCaption) m.caption = QString::fromStdString(*notice.winCaption);
    m.icon = notice.winIcon;
    m.buttons = gui::Buttons::Ok;
    return m;
}

void DesktopNotices::report(const Notice& notice) {
    boxes_.show(messageOf(notice));
}

void ListBoxRefresh::refreshLevel(Level, int slot, const std::string& name, bool added) {
    // A slot the list does not show (another level is listed, or none) leaves the list alone.
    if (!list_ || state_.reportShown || slot < 0 || slot >= list_->count()) return;
    list_->item(slot)->setText(gui::fromAnsi(name));
    if (added) list_->setCurrentRow(slot);
}

}  // namespace klio::desktop
