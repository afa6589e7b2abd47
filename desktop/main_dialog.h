#pragma once
// klio's main dialog: the one main window of the program. It holds the lock of Development mode
// (locked, password asked, unlocked), the work-mode buttons, the list and the name fields.
// Commands reach it by control id: its own below, the others plugged in with setResponse.

#include <functional>
#include <map>

#include "desktop/desktop_notices.h"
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

    // What OK runs in a work mode, plugged in by the mode's owner.
    void setModeCommand(int mode, std::function<void()> command) {
        modeCommands_[mode] = std::move(command);
    }

    // The commands of this dialog, by control id.
    void askPassword();        // "&Пароль"
    void checkPassword();      // the password field, on every change
    void resetPanel();         // "&R"
    void clearCurrentField();  // "&Кэнсел" and Esc
    void runOk();              // "&Ок"
    void showHelp();           // "&Хэлп" and F1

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
    std::map<int, std::function<void()>> modeCommands_;
    bool helpOpen_ = false;
};

}  // namespace klio::desktop
