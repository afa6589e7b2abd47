#include "desktop/chbase_dialog.h"

#include <QListWidget>

#include "app/guide_files.h"
#include "desktop/ids.h"
#include "desktop/resources.h"
#include "desktop/side_dialog.h"

namespace klio::desktop {
namespace {

// Where the dialog lies over its parent, in dialog units.
constexpr int kLeft = 24;
constexpr int kTop = 49;

}  // namespace

ChBase::ChBase(QWidget* parent, Session& session)
    : Dialog(kBaseDialog, parent), session_(session), rows_(app::baseRows(session.kb.directory())) {
    placeOver(*this, parent, kLeft, kTop);
    showDecoration(*this, id::kBasePicture);
    showActionMark(*this, id::kChoose);
    respond(id::kChoose, &ChBase::choose);
    respond(id::kList, &ChBase::choose);
    QListWidget* list = listBox(id::kList);
    // Names are shown from their own bytes (UTF-8), never through the 1251 page of the names of
    // the knowledge base; choosing goes by the row, so a name is used exactly as it is on disk.
    for (const app::BaseRow& row : rows_) list->addItem(QString::fromStdString(row.text));
    list->setCurrentRow(0);
    list->setFocus();
}

void ChBase::choose() {
    const int row = listBox(id::kList)->currentRow();
    if (row > 0 && row < static_cast<int>(rows_.size()) &&
        app::chooseBase(session_.kb, rows_[row]) == app::BaseChange::Changed &&
        !session_.helpFiles.empty()) {
        // The new knowledge base's own guide comes first now.
        session_.helpFiles.front() =
            app::baseGuideFile(app::Edition::Desktop, session_.kb.directory().path());
    }
    accept();
}

}  // namespace klio::desktop
