#pragma once
// Export: the options (one file or one per lesson, code page 866 or 1251, the export directory)
// over the app layer's export of the current choice. The choose button exports, tells what was
// written, and closes the dialog; Esc closes it without exporting.

#include <QButtonGroup>
#include <optional>

#include "app/export.h"
#include "desktop/session.h"
#include "gui/dialog.h"

namespace klio::desktop {

class Export : public gui::Dialog {
  public:
    Export(QWidget* parent, Session& session);

    app::ExportOptions options() const;
    // What the export did; nullopt while it has not run.
    const std::optional<app::ExportReport>& report() const { return report_; }

    void runExport();  // the choose button and Enter

  private:
    Session& session_;
    QButtonGroup layout_;
    QButtonGroup codePage_;
    std::optional<app::ExportReport> report_;
};

}  // namespace klio::desktop
