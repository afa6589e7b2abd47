#pragma once
// The run of klio: the catalogue and then the register in the knowledge-base directory, the
// About box, the main dialog and its message loop, the close check ("Подтверждение", the
// compaction offer, the viewers' temporary files) and the end of the run.

#include <QObject>
#include <filesystem>
#include <memory>
#include <vector>

#include "app/knowledge_base.h"
#include "common/password.h"
#include "common/state.h"
#include "desktop/desktop_notices.h"
#include "desktop/main_dialog.h"
#include "desktop/ok_modes.h"
#include "desktop/session.h"

namespace klio::desktop {

// F1 anywhere in the program opens the help.
class HelpKey : public QObject {
  public:
    explicit HelpKey(MainDialog& dialog) : dialog_(dialog) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    MainDialog& dialog_;
};

class KlioApp {
  public:
    // Builds the knowledge base in `dir` (the catalogue, then the register, creating missing
    // files; every file call through `env`) and the main dialog.
    KlioApp(gui::MessageBoxes& messages, gui::Beeper& beeper, PasswordSetting password,
            std::vector<std::filesystem::path> helpFiles, kb::Env& env, kb::Directory dir);
    ~KlioApp();

    // The About box, the main dialog and the message loop, then the end of the run.
    int run();

    void showAbout();
    // The close check; true lets the main window close. Once confirmed it is not asked again.
    bool canClose();
    // After the message loop: the compaction offer if it was not made, the temporary files.
    void endRun();

    MainDialog& mainDialog() { return *main_; }
    Session& session() { return session_; }
    OkModes& modes() { return modes_; }
    ProgramState& state() { return state_; }

    // Removes the lesson files study wrote for the viewers (in the run's own directory; files
    // of that name in the knowledge base are someone else's and stay).
    void deleteTemporaryFiles();

  private:
    void offerCompaction(QWidget* parent);

    ProgramState state_;
    DesktopNotices notices_;
    ListBoxRefresh refresh_{state_};
    app::KnowledgeBase kb_;
    Session session_;
    std::unique_ptr<MainDialog> main_;
    OkModes modes_;
    HelpKey helpKey_;
    QObject sessionEnd_;  // holds the connection to the session manager for this object's life
    bool closeConfirmed_ = false;
};

}  // namespace klio::desktop
