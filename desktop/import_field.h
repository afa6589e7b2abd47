#pragma once
// The import list in the main dialog: "&Импорт" lists the display texts, a pick shows the whole
// item in its field, "До&бавить" and "Уда&лить" change the list with rows and items in step, and
// mode 4 starts the current item's command. The list is read from "import.txt" when the main
// dialog is made and written back when it goes.

#include "app/import_list.h"
#include "desktop/session.h"
#include "gui/dialog.h"

namespace klio::desktop {

// Starts a program detached from klio, without a shell and without arguments, in the knowledge
// base's directory.
class DetachedLauncher final : public app::ProgramLauncher {
  public:
    explicit DetachedLauncher(const app::KnowledgeBase& kb) : kb_(kb) {}
    bool start(const std::string& programUtf8) override;

  private:
    const app::KnowledgeBase& kb_;
};

class ImportField {
  public:
    // The field takes this many characters; what a stored item can hold is checked on add.
    static constexpr int kFieldLength = 126;

    ImportField(gui::Dialog& dialog, Session& session);
    ~ImportField();
    ImportField(const ImportField&) = delete;
    ImportField& operator=(const ImportField&) = delete;

    const app::ImportList& items() const { return list_; }
    // Where mode 4 starts programs (tests record them instead).
    void setLauncher(app::ProgramLauncher& launcher) { launcher_ = &launcher; }

    void list();           // "&Импорт"
    void typedInto();      // typing into the import field: it becomes the current field
    void pick(int row);    // a double click, or OK on a row, while the import list is listed
    void add();            // "До&бавить" with the import field current
    void remove(int row);  // "Уда&лить" with the import field current, once confirmed
    void clear();          // "&Кэнсел" with the import field current
    void runCurrent();     // OK in mode 4

  private:
    // The import list in the list box, the import field current.
    void show();

    gui::Dialog& dialog_;
    Session& session_;
    DetachedLauncher detached_{session_.kb};
    app::ProgramLauncher* launcher_ = &detached_;
    app::ImportList list_;
};

}  // namespace klio::desktop
