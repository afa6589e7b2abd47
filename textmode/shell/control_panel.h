#pragma once
// The control panel: the one non-modal dialog of the text edition, filling the desktop for the
// whole run. Its commands choose subjects, topics, lessons, tests, groups and students through
// one list and six input lines, edit the catalogue and the register, unlock Development mode
// and start the work modes.

#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/dev_lock.h"
#include "app/selection.h"
#include "common/password.h"
#include "textmode/session.h"
#include "textmode/shell/panel_controls.h"
#include "textmode/shell/panel_notices.h"
#include "tui/window.h"

namespace klio::textmode {

// The windows the panel opens for the work modes. Tests replace them to record the calls.
struct ModeRunners {
    std::function<void(Session&)> study;
    std::function<void(Session&)> lessonEditor;
    std::function<void(Session&)> testEditor;
    std::function<void(Session&, bool rating)> testProcedure;
};

// The real windows. Inline, so that only the program itself needs them linked.
inline ModeRunners standardModeRunners() {
    return {runStudy, runLessonEditor, runTestEditor, runTestProcedure};
}

struct PanelSetup {
    Session& session;
    PasswordSetting password;
    ModeRunners modes;
    // Where help.txt is looked for, first found wins; "help.txt" in the current directory
    // (the knowledge base's own guide) comes first.
    std::vector<std::filesystem::path> helpFiles{"help.txt"};
};

class TControlPanel : public tui::TDialog {
  public:
    explicit TControlPanel(PanelSetup setup);
    // Compacts the stores touched during the run (tests first), without asking.
    ~TControlPanel() override;

    void handleEvent(tui::TEvent& event) override;

    virtual void submitPassword();
    virtual void cancelChoice();
    virtual void runMode();

    // The list rebuild of one level; also what the data layer's refresh after add and delete does.
    void showList(Level level);
    void pick();
    void addItem();
    void renameItem();
    void deleteItem();
    void lock();
    void showReport();
    void showHelp();

    // For the program's tests and for the windows of the other modes.
    TPickList& list() const { return *list_; }
    tui::TInputLine& line(Level level) const { return *lines_[index(level)]; }
    TPasswordLine& passwordLine() const { return *password_; }
    TModeButtons& modeButtons() const { return *modes_; }
    ProgramState& state() const { return setup_.session.state(); }
    const app::DevLock& devLock() const { return devLock_; }

  private:
    void buildControls();
    void report(const Notice& notice);
    void setUnlockedGroup(bool unlocked);
    void resetChoice();
    // Empties the input lines of the level and of the deeper levels of its chain.
    void emptyLinesFrom(Level level);
    static std::size_t index(Level level) { return static_cast<std::size_t>(level); }

    PanelSetup setup_;
    app::Selection selection_;
    app::DevLock devLock_{setup_.password};
    TPasswordLine* password_ = nullptr;
    tui::TButton* passwordButton_ = nullptr;
    TModeButtons* modes_ = nullptr;
    TPickList* list_ = nullptr;
    std::array<tui::TInputLine*, kLevelCount> lines_{};
    std::vector<tui::TView*> unlockedGroup_;
};

}  // namespace klio::textmode
