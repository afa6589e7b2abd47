#include "desktop/main_dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QLineEdit>
#include <QListWidget>
#include <array>

#include "common/password.h"
#include "desktop/emblem.h"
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
    session_.state.importIndex = 0;
}

void MainDialog::clearCurrentField() {
    ProgramState& s = session_.state;
    const int field = s.currentField;
    // The choice at the field's level and below: keep the nibbles above it, free the rest.
    auto keepAbove = [&s](int keptNibbles) {
        const int freed = 16 - 4 * keptNibbles;
        s.currentCode = static_cast<CatalogueCode>((s.currentCode & ~((1u << freed) - 1u)) |
                                                   ((1u << freed) - 1u));
    };
    switch (field) {
        case id::kSubjectField:
            s.currentCode = kNoCode;
            break;
        case id::kTopicField:
            keepAbove(1);
            break;
        case id::kLessonField:
            keepAbove(2);
            break;
        case id::kTestField:
            keepAbove(3);
            break;
        case id::kGroupField:
            s.currentStudent = kNoStudent;
            break;
        case id::kStudentField:
            s.currentStudent = student::make(student::group(s.currentStudent));
            break;
        case id::kImportField:
            s.importIndex = 0;
            break;
        default:
            return;  // no current field
    }
    edit(field)->clear();
}

void MainDialog::runOk() {
    // With no mode button checked there is nothing to run.
    if (!readMode()) return;
    const auto command = modeCommands_.find(session_.state.workMode);
    if (command != modeCommands_.end()) command->second();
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
