/*
 * Keeps the import list box's rows and app::ImportList in step for the main dialog. The
 * constructor loads the list and the destructor saves it, so the stored list follows the object's
 * lifetime. show fills the list box with the items' display texts and marks the import field
 * current in the session state. pick, add and remove consult list_ first and change the rows only
 * when it agrees. runCurrent hands the current item to launcher_.
 */
#include "desktop/import_field.h"

#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>

#include "desktop/ids.h"
#include "gui/codec.h"

namespace klio::desktop {

bool DetachedLauncher::start(const std::string& programUtf8) {
    return QProcess::startDetached(QString::fromStdString(programUtf8), {},
                                   QString::fromStdString(kb_.directory().path()));
}

ImportField::ImportField(gui::Dialog& dialog, Session& session)
    : dialog_(dialog), session_(session), list_(session.kb) {
    list_.load();
    if (QLineEdit* field = dialog_.edit(id::kImportField)) field->setMaxLength(kFieldLength);
}

ImportField::~ImportField() {
    list_.save();
}

void ImportField::list() {
    dialog_.edit(id::kImportField)->clear();
    show();
    dialog_.listBox(id::kList)->setFocus();
}

void ImportField::typedInto() {
    // Only the first keystroke after another field was current relists the import items.
    if (session_.state.currentField != id::kImportField) show();
}

void ImportField::show() {
    session_.state.currentField = id::kImportField;
    list_.clearChoice();
    QListWidget* rows = dialog_.listBox(id::kList);
    rows->clear();
    for (std::size_t i = 0; i < list_.size(); ++i)
        rows->addItem(gui::fromAnsi(app::ImportList::displayText(list_.item(i))));
    gui::makeFirstRowCurrent(rows);
}

void ImportField::pick(int row) {
    if (!list_.pick(row)) return;
    dialog_.setText(id::kImportField, gui::fromAnsi(list_.item(static_cast<std::size_t>(row))));
}

void ImportField::add() {
    const QString typed = dialog_.text(id::kImportField);
    const std::string item = gui::toAnsi(typed);
    // A character the edition's code page cannot hold would not come back as typed.
    if (gui::fromAnsi(item) != typed) {
        session_.kb.notices().report(
            app::ImportList::refusalNotice(app::ImportList::Refusal::Unstorable));
        return;
    }
    // A true result leaves the rows untouched; otherwise the new item's display text is appended
    // and made current.
    if (list_.add(item)) return;
    QListWidget* rows = dialog_.listBox(id::kList);
    rows->addItem(gui::fromAnsi(app::ImportList::displayText(item)));
    rows->setCurrentRow(rows->count() - 1);
}

void ImportField::remove(int row) {
    QListWidget* rows = dialog_.listBox(id::kList);
    // This is read before the removal, so it compares with the choice as it stood.
    const bool chosen = row >= 0 && session_.state.importIndex == row;
    // A row past the list box's end changes neither list_ nor the rows.
    if (row >= rows->count() || !list_.remove(row)) return;
    delete rows->takeItem(row);
    // The deleted item's text leaves the field with it.
    if (chosen) dialog_.edit(id::kImportField)->clear();
}

void ImportField::clear() {
    dialog_.edit(id::kImportField)->clear();
    list_.clearChoice();
}

void ImportField::runCurrent() {
    // launcher_ points at detached_ unless setLauncher replaced it.
    list_.runCurrent(*launcher_);
}

}  // namespace klio::desktop
