/*
 * Drives the main window. The constructor binds each control id to a member or lambda, caps each
 * level's field length and ends in initialState. Level listing, picking, adding, renaming and
 * deleting go through selection_. Whenever session_.state.currentField is the import field, these
 * actions go to imports_ instead. Development mode opens through devLock_'s ask and check and
 * closes in resetPanel; the enabled and visible controls follow the arrays below. OK either picks
 * the selected row or hands the checked mode to app::runOk. Closing defers to closeCheck_.
 */
#include "desktop/main_dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <array>

#include "app/refusals.h"
#include "app/selection.h"
#include "common/password.h"
#include "desktop/chbase_dialog.h"
#include "desktop/emblem.h"
#include "desktop/export_dialog.h"
#include "desktop/help_window.h"
#include "desktop/ids.h"
#include "desktop/resources.h"
#include "gui/codec.h"

namespace klio::desktop {
namespace {

constexpr int kIconSide = 64;

// The controls Development mode opens, and those it closes.
constexpr std::array kDevelopmentOnly = {id::kAdd, id::kDelete, id::kModeDevelopment,
                                         id::kTestButton, id::kRename};
// These are enabled while locked, disabled once checkPassword unlocks Development, and enabled
// again by resetPanel.
constexpr std::array kLockedOnly = {id::kPasswordButton, id::kModeStudy, id::kModeSelfTest,
                                    id::kModeRating, id::kModeExternal};
// readMode stores the index of the first checked button here as workMode, so this order fixes the
// mode numbers: a checked kModeRating gives 3.
constexpr std::array kModeButtons = {id::kModeDevelopment, id::kModeStudy, id::kModeSelfTest,
                                     id::kModeRating, id::kModeExternal};
// resetPanel clears these, and fieldIdOf searches them; any other line edit maps to kUnnamed.
constexpr std::array kNameFields = {id::kPasswordField, id::kSubjectField, id::kTopicField,
                                    id::kLessonField,   id::kTestField,    id::kGroupField,
                                    id::kStudentField,  id::kImportField};

// The list button of each level, in chain order.
constexpr std::array<int, kLevelCount> kListButtons = {id::kSubjectButton, id::kTopicButton,
                                                       id::kLessonButton,  id::kTestButton,
                                                       id::kGroupButton,   id::kStudentButton};

// This gives the control id of a level's name field, as app::fieldOf derives it from the desktop
// base.
int fieldOf(Level level) {
    return app::fieldOf(level, app::kDesktopFieldBase);
}

}  // namespace

MainDialog::MainDialog(Session& session, ListBoxRefresh& refresh)
    : Dialog(kMainDialog, nullptr),
      session_(session),
      refresh_(refresh),
      selection_(session.kb, app::kDesktopFieldBase) {
    // A main window of its own: minimize box, no maximize box; the size is fixed.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setWindowIcon(QIcon(emblem(kIconSide)));
    respond(id::kPasswordButton, &MainDialog::askPassword);
    respond(id::kPasswordField, &MainDialog::checkPassword);
    respond(id::kReset, &MainDialog::resetPanel);
    respond(id::kCancel, &MainDialog::clearCurrentField);
    respond(id::kOk, &MainDialog::runOk);
    respond(id::kHelp, &MainDialog::showHelp);
    respond(id::kKnowledgeBase, &MainDialog::chooseKnowledgeBase);
    respond(id::kExport, &MainDialog::exportLessons);
    // The import button has no member handler; it goes straight to imports_.
    setResponse(id::kImportButton, [this] { imports_.list(); });
    respond(id::kList, &MainDialog::pickRow);
    respond(id::kAdd, &MainDialog::addName);
    respond(id::kRename, &MainDialog::renameRow);
    respond(id::kDelete, &MainDialog::deleteRow);
    respond(id::kReport, &MainDialog::showReport);
    // Each lambda captures its level by value, so every list button lists its own level.
    for (int l = 0; l < kLevelCount; ++l) {
        const auto level = static_cast<Level>(l);
        setResponse(kListButtons[static_cast<std::size_t>(level)],
                    [this, level] { listLevel(level); });
    }
    // Only the external runner is set here; app::runOk receives modeRunners_ when OK is pressed.
    modeRunners_.external = [this] { runExternalProgram(); };
    for (int l = 0; l < kLevelCount; ++l) {
        const auto level = static_cast<Level>(l);
        QLineEdit* field = edit(fieldOf(level));
        // A field takes no more than its level stores, so the limit shows while typing.
        field->setMaxLength(static_cast<int>(app::longestName(level)));
        // textEdited fires only on user edits, not on setText or clear, so a field filled by a
        // pick does not re-enter typedInto.
        connect(field, &QLineEdit::textEdited, this, [this, level] { typedInto(level); });
    }
    connect(edit(id::kImportField), &QLineEdit::textEdited, this, [this] { imports_.typedInto(); });
    showBaseInTitle();
    initialState();
}

MainDialog::~MainDialog() {
    // refresh_ belongs to KlioApp and outlives this dialog, so it must let go of the list box
    // before the box is destroyed.
    refresh_.attach(nullptr);
}

void MainDialog::initialState() {
    // From here on, refreshes of the knowledge base reach this list box.
    refresh_.attach(listBox(id::kList));
    for (int id : kDevelopmentOnly) setEnabled(id, false);
    setVisible(id::kTestField, false);
    setVisible(id::kPasswordField, false);
    for (int id : kModeButtons) setChecked(id, false);
    emptyList();
}

void MainDialog::emptyPassword() {
    // Emptying the field notifies it again; an empty text changes nothing.
    edit(id::kPasswordField)->clear();
}

void MainDialog::emptyList() {
    listBox(id::kList)->clear();
    selection_.listEmptied();
}

void MainDialog::askPassword() {
    // A refused ask may or may not come with a notice; without one, nothing is said.
    if (!devLock_.ask()) {
        if (const auto refused = devLock_.refusal()) say(*refused);
        return;
    }
    emptyList();
    setVisible(id::kPasswordField, true);
    edit(id::kPasswordField)->setFocus();
    emptyPassword();
}

void MainDialog::checkPassword() {
    // Only the first kLength characters count. An Incomplete verdict leaves the field and panel as
    // they are, so typing can go on.
    const QString typed = edit(id::kPasswordField)->text().left(PasswordSetting::kLength);
    const app::DevLock::Verdict verdict = devLock_.check(typed.toStdString());
    if (verdict == app::DevLock::Verdict::Incomplete) return;
    if (verdict == app::DevLock::Verdict::Wrong) {
        button(id::kPasswordButton)->setFocus();  // ready to ask again
        setVisible(id::kPasswordField, false);
        emptyPassword();
        return;
    }
    // On a right password the panel swaps sets: the development controls and the test field open,
    // and the locked-only buttons close.
    emptyList();
    for (int id : kDevelopmentOnly) setEnabled(id, true);
    setVisible(id::kTestField, true);
    setVisible(id::kPasswordField, false);
    emptyPassword();
    for (int id : kLockedOnly) setEnabled(id, false);
    setChecked(id::kModeDevelopment, true);
    session_.state.workMode = kModeDevelopment;
}

// With no mode button checked, as after initialState, this returns false and leaves workMode as it
// was.
bool MainDialog::readMode() {
    for (std::size_t i = 0; i < kModeButtons.size(); ++i) {
        if (isChecked(kModeButtons[i])) {
            session_.state.workMode = static_cast<int>(i);
            return true;
        }
    }
    return false;
}

void MainDialog::resetPanel() {
    readMode();
    // A reset never leaves Development chosen; it moves the check to Study.
    if (session_.state.workMode == kModeDevelopment) {
        setChecked(id::kModeDevelopment, false);
        setChecked(id::kModeStudy, true);
        session_.state.workMode = kModeStudy;
    }
    devLock_.lock();
    emptyList();
    for (int id : kDevelopmentOnly) setEnabled(id, false);
    setVisible(id::kTestField, false);
    setVisible(id::kPasswordField, false);
    for (int id : kLockedOnly) setEnabled(id, true);
    // This also empties the password and import fields, which are in kNameFields.
    for (int id : kNameFields) edit(id)->clear();
    selection_.reset();
    // The import choice is dropped along with the level choices.
    session_.state.importIndex = kNoImport;
}

void MainDialog::say(const Notice& notice) {
    session_.messages.show(messageOf(notice));
}

void MainDialog::listLevel(Level level) {
    showLevel(level, nullptr);
}

void MainDialog::typedInto(Level level) {
    // Only the first keystroke in a level that is not current relists; further typing leaves the
    // list alone.
    if (selection_.current() == level) return;
    showLevel(level, edit(fieldOf(level)));
}

void MainDialog::showLevel(Level level, QLineEdit* typed) {
    selection_.enter(level);
    // This clears the level's field and those below it down to chainEnd, except the one being
    // typed into, so the typed text survives.
    for (int l = static_cast<int>(level); l <= static_cast<int>(chainEnd(level)); ++l) {
        QLineEdit* field = edit(fieldOf(static_cast<Level>(l)));
        if (field != typed) field->clear();
    }
    // With a parent level unchosen, the user is told and the parent's names are listed instead,
    // with focus on the list.
    if (const auto parent = selection_.missingParent(level)) {
        say(app::refusals::parentFirst(level));
        listLevel(*parent);
        return;
    }
    QListWidget* list = listBox(id::kList);
    list->clear();
    for (const std::string& name : selection_.names(level)) list->addItem(gui::fromAnsi(name));
    gui::makeFirstRowCurrent(list);
    // A list button hands the keyboard to the list; typing keeps it in the field.
    if (!typed) list->setFocus();
}

int MainDialog::selectedRow() const {
    const QListWidget* list = listBox(id::kList);
    const QList<QListWidgetItem*> selected = list->selectedItems();
    // A result of -1 means no row is selected; callers treat it as nothing to act on.
    return selected.isEmpty() ? -1 : list->row(selected.front());
}

void MainDialog::pickRow() {
    if (session_.state.currentField == id::kImportField) {
        imports_.pick(selectedRow());
        return;
    }
    // The report's rows stand for no slot: picking one does nothing.
    if (selection_.showsReport()) return;
    const int row = selectedRow();
    if (row < 0) return;
    const QString text = listBox(id::kList)->item(row)->text();
    // An empty row is refused with a notice rather than picked.
    if (text.isEmpty()) {
        say(app::refusals::nothingToPick());
        return;
    }
    // The field is filled only after selection_ accepts the pick.
    if (!selection_.pick(row)) return;
    edit(fieldOf(*selection_.current()))->setText(text);
}

std::string MainDialog::typedName() const {
    // currentField may name a control that is not a line edit; then the name is empty.
    const auto* field = qobject_cast<QLineEdit*>(control(session_.state.currentField));
    if (!field) return {};
    std::string name = gui::toAnsi(field->text());
    // The cut is in bytes of the converted text, after conversion.
    if (name.size() > kNameInputMax) name.resize(kNameInputMax);
    return name;
}

void MainDialog::addName() {
    if (session_.state.currentField == id::kImportField) {
        imports_.add();
        return;
    }
    const auto level = selection_.current();
    if (!level) return;
    selection_.add(*level, typedName());
}

void MainDialog::renameRow() {
    const std::string name = typedName();
    const auto level = selection_.current();
    // With no level current, a non-empty name is dropped silently. An empty one goes on to be
    // refused below.
    if (!level && !name.empty()) return;
    const int row = selectedRow();
    // With nothing listed an empty name is still refused, in the words of the first level.
    const app::RenameCheck check =
        level ? selection_.checkRename(*level, name, row) : app::RenameCheck::Empty;
    // With no level, the refusal is worded for Subject.
    if (const auto refused = app::refusals::renameRefused(check, level.value_or(Level::Subject))) {
        say(*refused);
        return;
    }
    selection_.rename(*level, row, name);
    QListWidget* list = listBox(id::kList);
    // The row is updated in place rather than relisted, so the renamed row stays current and the
    // level's slot points at it.
    list->item(row)->setText(gui::fromAnsi(name));
    list->setCurrentRow(row);
    selection_.setSlot(*level, row);
}

void MainDialog::deleteRow() {
    gui::Message question;
    question.text = QStringLiteral(" Подтвердите удаление - ОК");
    question.caption = QStringLiteral("ВНИМАНИЕ!");
    question.icon = WinIcon::Stop;
    question.buttons = gui::Buttons::OkCancel;
    // The question comes before the branch, so deleting an import item asks too.
    if (session_.messages.show(question) != gui::Answer::Ok) return;
    if (session_.state.currentField == id::kImportField) {
        imports_.remove(selectedRow());
        return;
    }
    const auto level = selection_.current();
    if (!level) return;
    const int row = selectedRow();
    // This is taken before the removal, while the slot still names the row.
    const bool chosen = row >= 0 && selection_.slot(*level) == row;
    selection_.remove(*level, row);
    // The deleted choice leaves no name behind in its field, nor in the fields below it.
    if (chosen && !selection_.chosen(*level)) {
        for (int l = static_cast<int>(*level); l <= static_cast<int>(chainEnd(*level)); ++l)
            edit(fieldOf(static_cast<Level>(l)))->clear();
    }
}

void MainDialog::showReport() {
    const auto lines = selection_.report();
    // With no report, the list is left as it was.
    if (!lines) return;
    QListWidget* list = listBox(id::kList);
    list->clear();
    for (const std::string& line : *lines) list->addItem(gui::fromAnsi(line));
    gui::makeFirstRowCurrent(list);
    list->setFocus();
}

void MainDialog::clearCurrentField() {
    ProgramState& s = session_.state;
    if (s.currentField == id::kImportField) {
        imports_.clear();
        return;
    }
    // cancelCurrent tells which level's field, if any, loses its text.
    if (const auto level = selection_.cancelCurrent()) edit(fieldOf(*level))->clear();
}

void MainDialog::runOk() {
    // OK with the list focused and a row selected acts as a pick, not as running a mode.
    if (listBox(id::kList)->hasFocus() && selectedRow() >= 0) {
        pickRow();
        return;
    }
    // With no mode button checked there is nothing to run.
    if (!readMode()) return;
    app::runOk(session_.kb, devLock_, modeRunners_);
}

void MainDialog::chooseKnowledgeBase() {
    // The panel is reset before another base can be chosen; the title is redrawn afterwards to
    // name whichever base is then open.
    resetPanel();
    ChBase choice(this, session_);
    choice.exec();
    showBaseInTitle();
}

void MainDialog::showBaseInTitle() {
    // The title names the knowledge base's directory after the caption.
    setWindowTitle(
        QString::fromUtf8(kMainDialog.caption) + QStringLiteral("— ") +
        QDir::toNativeSeparators(QString::fromStdString(session_.kb.directory().path())));
}

void MainDialog::exportLessons() {
    if (const auto refused = app::refusals::exportRefused(session_.state.currentCode)) {
        gui::Message refusal = messageOf(*refused);
        // The refusal is shown over this dialog.
        refusal.owner = this;
        session_.messages.show(refusal);
        return;
    }
    Export dialog(this, session_);
    dialog.exec();
}

void MainDialog::showHelp() {
    // HelpKey filters F1 for the whole application, so F1 pressed inside the open help would
    // otherwise stack a second help window in exec's nested loop.
    if (helpOpen_) return;
    helpOpen_ = true;
    // The help sits over whatever modal dialog is open, or over the main window when none is.
    QWidget* over = QApplication::activeModalWidget();
    HelpWindow help(over ? over : this, session_.helpFiles);
    help.exec();
    helpOpen_ = false;
}

void MainDialog::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // The keypad modifier is dropped, so Enter on the keypad counts like Return.
    const auto mods = event->modifiers() & ~Qt::KeypadModifier;
    const auto* field = qobject_cast<QLineEdit*>(focusWidget());
    if (enter && mods == Qt::NoModifier && field) {
        // Enter in a name field adds the typed name where "До&бавить" would, and nothing where
        // that button is closed (no mode runs from a field).
        if (field != edit(id::kPasswordField) && devLock_.unlocked() &&
            session_.state.currentField == fieldIdOf(field))
            addName();
        // Enter in a field is swallowed even when nothing is added, so it never reaches
        // Dialog::keyPressEvent.
        return;
    }
    Dialog::keyPressEvent(event);
}

int MainDialog::fieldIdOf(const QLineEdit* field) const {
    for (int id : kNameFields)
        if (edit(id) == field) return id;
    return id::kUnnamed;
}

void MainDialog::closeEvent(QCloseEvent* event) {
    // Without a close check the window always closes; with one, a false answer keeps it open.
    if (closeCheck_ && !closeCheck_()) {
        event->ignore();
        return;
    }
    event->accept();
}

}  // namespace klio::desktop
