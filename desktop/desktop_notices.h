#pragma once
// The data layer's notices and list refresh in the desktop edition: a message box with one OK
// button, and the rewrite of one row of the main dialog's list box.

#include "common/notices.h"
#include "gui/message_box.h"

class QListWidget;

namespace klio::desktop {

// The message box that shows a notice: its desktop words, one OK button, no owner.
gui::Message messageOf(const Notice& notice);

class DesktopNotices final : public Notices {
  public:
    explicit DesktopNotices(gui::MessageBoxes& boxes) : boxes_(boxes) {}
    void report(const Notice& notice) override;

  private:
    gui::MessageBoxes& boxes_;
};

// Rows are slots: an add or a delete rewrites row `slot` with the slot's new name, and an add
// selects it. Before the main dialog exists (or after it is gone), and while the list shows the
// progress report, there is nothing to refresh.
class ListBoxRefresh final : public ListRefresh {
  public:
    explicit ListBoxRefresh(const ProgramState& state) : state_(state) {}
    void attach(QListWidget* list) { list_ = list; }
    void refreshLevel(Level level, int slot, const std::string& name, bool added) override;

  private:
    const ProgramState& state_;
    QListWidget* list_ = nullptr;
};

}  // namespace klio::desktop
