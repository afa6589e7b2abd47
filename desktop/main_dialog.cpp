#include "desktop/main_dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QLineEdit>
#include <QListWidget>
#include <array>

#include "app/selection.h"
#include "common/password.h"
#include "desktop/chbase_dialog.h"
#include "desktop/emblem.h"
#include "desktop/export_dialog.h"
#include "desktop/help_window.h"
#include "desktop/ids.h"
#include "desktop/resources.h"
#include "kb/catalogue.h"
#include "register/register.h"

namespace klio::desktop {
namespace {

constexpr int kIconSide = 64;

// The controls Development mode opens, and those it closes.
constexpr std::array kDevelopmentOnly = {id::kAdd, id::kDelete, id::kModeDevelopment,
                                         id::kTestButton, id::kRename};
constexpr std::array kLockedOnly = {id::kPasswordButton, id::kModeStudy, id::kModeSelfTest,
                                    id::kModeRating, id::kModeExternal};
constexpr std::array kModeButtons = {id::kModeDevelopment, id::kModeStudy, id::kModeSelfTest,
                                     id::kModeRating, id::kModeExternal};
constexpr std::array kNameFields = {id::kPasswordField, id::kSubjectField, id::kTopicField,
                                    id::kLessonField,   id::kTestField,    id::kGroupField,
                                    id::kStudentField,  id::kImportField};

}  // namespace

MainDialog::MainDialog(Session& session, ListBoxRefresh& refresh)
    : Dialog(kMainDialog, nullptr), session_(session), refresh_(refresh) {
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
    setResponse(id::kImportButton, [this] { imports_.list(); });
    respond(id::kAdd, &MainDialog::add);
    respond(id::kDelete, &MainDialog::remove);
    respond(id::kList, &MainDialog::pickRow);
    initialState();
}

MainDialog::~MainDialog() {
    refresh_.attach(nullptr);
}

void MainDialog::initialState() {
    refresh_.attach(listBox(id::kList));
    for (int id : kDevelopmentOnly) setEnabled(id, false);
    setVisible(id::kTestField, false);
    setVisible(id::kPasswordField, false);
    for (int id : kModeButtons) setChecked(id, false);
    listBox(id::kList)->clear();
}

MainDialog::Lock MainDialog::lock() const {
    if (control(id::kAdd)->isEnabled()) return Lock::Unlocked;
    return control(id::kPasswordField)->isHidden() ? Lock::Locked : Lock::PasswordAsked;
}

void MainDialog::emptyPassword() {
    // Emptying the field notifies it again; an empty text changes nothing.
    edit(id::kPasswordField)->clear();
}

void MainDialog::askPassword() {
    listBox(id::kList)->clear();
    setVisible(id::kPasswordField, true);
    edit(id::kPasswordField)->setFocus();
    emptyPassword();
}

void MainDialog::checkPassword() {
    const QString typed = edit(id::kPasswordField)->text().left(PasswordSetting::kLength);
    if (typed.size() != static_cast<qsizetype>(PasswordSetting::kLength)) return;
    if (!session_.password.matches(typed.toStdString())) {
        button(id::kPasswordButton)->setFocus();  // ready to ask again
        setVisible(id::kPasswordField, false);
        emptyPassword();
        return;
    }
    listBox(id::kList)->clear();
    for (int id : kDevelopmentOnly) setEnabled(id, true);
    setVisible(id::kTestField, true);
    setVisible(id::kPasswordField, false);
    emptyPassword();
    for (int id : kLockedOnly) setEnabled(id, false);
    setChecked(id::kModeDevelopment, true);
    session_.state.workMode = kModeDevelopment;
}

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
    if (session_.state.workMode == kModeDevelopment) {
        setChecked(id::kModeDevelopment, false);
        setChecked(id::kModeStudy, true);
        session_.state.workMode = kModeStudy;
    }
    listBox(id::kList)->clear();
    for (int id : kDevelopmentOnly) setEnabled(id, false);
    setVisible(id::kTestField, false);
    setVisible(id::kPasswordField, false);
    for (int id : kLockedOnly) setEnabled(id, true);
    for (int id : kNameFields) edit(id)->clear();
    session_.state.currentCode = kNoCode;
    session_.state.currentStudent = kNoStudent;
    session_.state.importIndex = kNoImport;
}

void MainDialog::clearCurrentField() {
    ProgramState& s = session_.state;
    if (s.currentField == id::kImportField) {
        imports_.clear();
        return;
    }
    app::Selection selection(session_.kb, app::kDesktopFieldBase);
    const std::optional<Level> level = selection.current();
    if (!level) return;  // no current field
    edit(s.currentField)->clear();
    selection.clearFrom(*level);
}

void MainDialog::runOk() {
    QListWidget* list = listBox(id::kList);
    if (list->hasFocus() && list->currentItem()) {
        pickRow();
        return;
    }
    // With no mode button checked there is nothing to run; the modes plug in their own response.
    readMode();
    if (session_.state.workMode == kModeExternal) runExternalProgram();
}

void MainDialog::pickRow() {
    const int row = listBox(id::kList)->currentRow();
    if (row < 0) return;
    if (session_.state.currentField == id::kImportField) imports_.pick(row);
}

void MainDialog::add() {
    if (session_.state.currentField == id::kImportField) imports_.add();
}

void MainDialog::remove() {
    gui::Message confirm;
    confirm.text = QStringLiteral(" Подтвердите удаление - ОК");
    confirm.caption = QStringLiteral("ВНИМАНИЕ!");
    confirm.icon = WinIcon::Stop;
    confirm.buttons = gui::Buttons::OkCancel;
    if (session_.messages.show(confirm) != gui::Answer::Ok) return;
    const int row = listBox(id::kList)->currentRow();
    if (session_.state.currentField == id::kImportField) imports_.remove(row);
}

void MainDialog::chooseKnowledgeBase() {
    resetPanel();
    ChBase choice(this, session_);
    choice.exec();
}

void MainDialog::exportLessons() {
    if (!code::hasSubject(session_.state.currentCode)) {
        gui::Message refusal;
        refusal.text = QStringLiteral("Не указана предметная область");
        refusal.icon = WinIcon::Stop;
        refusal.owner = this;
        session_.messages.show(refusal);
        return;
    }
    Export dialog(this, session_);
    dialog.exec();
}

void MainDialog::showHelp() {
    if (helpOpen_) return;
    helpOpen_ = true;
    QWidget* over = QApplication::activeModalWidget();
    HelpWindow help(over ? over : this, session_.helpFiles);
    help.exec();
    helpOpen_ = false;
}

void MainDialog::closeEvent(QCloseEvent* event) {
    if (closeCheck_ && !closeCheck_()) {
        event->ignore();
        return;
    }
    event->accept();
}

}  // namespace klio::desktop
