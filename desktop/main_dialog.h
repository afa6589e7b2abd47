#pragma once
// klio's main dialog: the one main window of the program. It holds the lock of Development mode
// (locked, password asked, unlocked), the work-mode buttons, the list and the name fields.
// Commands reach it by control id: its own below, the others plugged in with setResponse.

#include <functional>

#include "desktop/desktop_notices.h"
#include "desktop/import_field.h"
#include "desktop/session.h"
#include "gui/dialog.h"

namespace klio::desktop {

class MainDialog : public gui::Dialog {
  public:
    enum class Lock { Locked, PasswordAsked, Unlocked };

    MainDialog(Session& session, ListBoxRefresh& refresh);
    ~MainDialog() override;

    // Asked when the window is to close; closing goes on only when it returns true.
    void setCloseCheck(std::function<bool()> check) { closeCheck_ = std::move(check); }

    Lock lock() const;

    // The commands of this dialog, by control id.
    void askPassword();        // "&Пароль"
    void checkPassword();      // the password field, on every change
    void resetPanel();         // "&R"
    void clearCurrentField();  // "&Кэнсел" and Esc
    void runOk();              // "&Ок"
    void showHelp();           // "&Хэлп" and F1

    // The knowledge-base choice, the export and the import list.
    void chooseKnowledgeBase();
    void exportLessons();
    void add();      // "До&бавить": the import field (the name levels plug in beside it)
    void remove();   // "Уда&лить", likewise
    void pickRow();  // a double click in the list, or OK on a row
    // Mode 4, for OK's mode dispatch: starts the program of the current import item.
    void runExternalProgram() { imports_.runCurrent(); }

    ImportField& importField() { return imports_; }

    // Reading the mode: the first checked mode button sets workMode; none checked keeps it.
    // Returns false when none is checked.
    bool readMode();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void initialState();
    void emptyPassword();

    Session& session_;
    ListBoxRefresh& refresh_;
    std::function<bool()> closeCheck_;
    bool helpOpen_ = false;
    ImportField imports_{*this, session_};
};

}  // namespace klio::desktop
