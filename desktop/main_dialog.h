#pragma once
// klio's main dialog: the one main window of the program. It shows the lock of Development mode
// (locked, password asked, unlocked), the work-mode buttons, the list and the name fields, and
// moves names between them and the selection of the application layer. Commands reach it by
// control id: its own below, the others plugged in with setResponse; the work modes that OK runs
// plug in through modes().

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "app/dev_lock.h"
#include "app/ok_dispatch.h"
#include "app/selection.h"
#include "desktop/desktop_notices.h"
#include "desktop/import_field.h"
#include "desktop/session.h"
#include "gui/dialog.h"

namespace klio::desktop {

class MainDialog : public gui::Dialog {
  public:
    using Lock = app::DevLock::State;

    // The most a name field hands to add and rename.
    static constexpr std::size_t kNameInputMax = 79;

    MainDialog(Session& session, ListBoxRefresh& refresh);
    ~MainDialog() override;

    // Asked when the window is to close; closing goes on only when it returns true.
    void setCloseCheck(std::function<bool()> check) { closeCheck_ = std::move(check); }
    // What OK runs in each work mode once no list row is to be picked.
    app::ModeRunners& modes() { return modeRunners_; }

    Lock lock() const { return devLock_.state(); }
    app::Selection& selection() { return selection_; }

    // The commands of this dialog, by control id.
    void askPassword();    // "&Пароль"
    void checkPassword();  // the password field, on every change
    void resetPanel();     // "&R"
    void listLevel(Level level);  // "Пр&едмет", "Те&ма", "&Урок", "&Тест", "&Группа", "Сту&дент"
    // Typing into a level's field: the list shows that level (as its button would, the typed
    // text kept and the focus left in the field), so that add and rename act on it.
    void typedInto(Level level);
    void pickRow();            // a double click in the list, or OK while the list has the focus
    void clearCurrentField();  // "&Кэнсел" and Esc
    void addName();            // "До&бавить"
    void renameRow();          // "Редактиро&вание"
    void deleteRow();          // "Уда&лить"
    void showReport();         // " &ЖУРНАЛ УСПЕВАЕМОСТИ "
    void runOk();              // "&Ок"
    void showHelp();           // "&Хэлп" and F1

    // The knowledge-base choice and the export; add, delete and pick serve the import field too.
    void chooseKnowledgeBase();
    void exportLessons();
    // Mode 4, for OK's mode dispatch: starts the program of the current import item.
    void runExternalProgram() { imports_.runCurrent(); }

    ImportField& importField() { return imports_; }

    // Reading the mode: the first checked mode button sets workMode; none checked keeps it.
    // Returns false when none is checked.
    bool readMode();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void initialState();
    void emptyPassword();
    void emptyList();
    void showBaseInTitle();
    // Lists `level`; `typed` is the field typed into (kept, and keeping the focus), or nullptr.
    void showLevel(Level level, QLineEdit* typed);
    int fieldIdOf(const QLineEdit* field) const;
    // The row selected in the list, or -1.
    int selectedRow() const;
    // The text of the current field in code page 1251, at most kNameInputMax bytes; empty
    // without a current field.
    std::string typedName() const;
    void say(const Notice& notice);

    Session& session_;
    ListBoxRefresh& refresh_;
    app::Selection selection_;
    app::DevLock devLock_{session_.password};
    std::function<bool()> closeCheck_;
    app::ModeRunners modeRunners_;
    bool helpOpen_ = false;
    ImportField imports_{*this, session_};
};

}  // namespace klio::desktop
