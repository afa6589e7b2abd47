#include "desktop/export_dialog.h"

#include <QAbstractButton>
#include <QLineEdit>

#include "desktop/ids.h"
#include "desktop/resources.h"
#include "desktop/side_dialog.h"

namespace klio::desktop {
namespace {

// Where the dialog lies over its parent, in dialog units.
constexpr int kLeft = 9;
constexpr int kTop = 56;
constexpr const char* kDefaultDirectory = "EXPORT";

}  // namespace

Export::Export(QWidget* parent, Session& session)
    : Dialog(kExportDialog, parent), session_(session) {
    placeOver(*this, parent, kLeft, kTop);
    showDecoration(*this, id::kExportPicture);
    showActionMark(*this, id::kChoose);
    // Two groups of radio buttons on one dialog: each group checks one of its own.
    for (auto [group, first, second] : {std::tuple{&layout_, id::kOneFile, id::kPerLesson},
                                        std::tuple{&codePage_, id::kOem, id::kAnsi}}) {
        for (int id : {first, second}) {
            button(id)->setAutoExclusive(false);
            group->addButton(button(id));
        }
    }
    setChecked(id::kOneFile, true);
    setChecked(id::kOem, true);
    setText(id::kExportDirectory, QString::fromUtf8(kDefaultDirectory));
    respond(id::kChoose, &Export::runExport);
    if (auto* choose = button(id::kChoose)) choose->setFocus();
}

app::ExportOptions Export::options() const {
    // The directory is a file name: UTF-8 on disk, whatever the names of the knowledge base hold.
    return {isChecked(id::kOneFile), isChecked(id::kOem), text(id::kExportDirectory).toStdString()};
}

void Export::runExport() {
    const app::ExportOptions chosen = options();
    report_ = app::exportLessons(session_.kb, session_.state.currentCode, chosen);
    gui::Message told;
    told.text = QString::fromStdString(app::describeExport(*report_, chosen));
    told.icon = report_->failed.empty() ? WinIcon::Information : WinIcon::Stop;
    told.caption = QStringLiteral("Итог экспорта");
    told.owner = this;
    session_.messages.show(told);
    accept();
}

}  // namespace klio::desktop
