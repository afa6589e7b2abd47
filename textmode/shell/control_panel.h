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
    CollapsingNotices& notices;  // the same object as session.notices
    PasswordSetting password;
    ModeRunners modes;
    // Where help.txt is looked for, first found wins; "help.txt" in the current directory
    // (the knowledge base's own guide) comes first.
    std::vector<std::filesystem::path> helpFiles{"help.txt"};
};

class TControlPanel : public tui::TDialog {
  public:
    // The six levels of the selection cascade, in chain order.
    enum Level { kSubject, kTopic, kLesson, kTest, kGroup, kStudent, kLevelCount };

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

    static Level levelOf(ListLevel level);

    // For the program's tests and for the windows of the other modes.
    TPickList& list() const { return *list_; }
    tui::TInputLine& line(Level level) const { return *lines_[level]; }
    TPasswordLine& passwordLine() const { return *password_; }
    TModeButtons& modeButtons() const { return *modes_; }
    ProgramState& state() const { return setup_.session.state; }

  private:
    void buildControls();
    void report(const char* title, const char* text);
    void setUnlockedGroup(bool unlocked);
    void resetChoice();
    int nibble(Level level) const;
    void setNibble(Level level, int value);
    // The code of `slot` at `level` under the current choice of the levels above it.
    int slotCode(Level level, int slot) const;
    std::string nameAt(Level level, int slot);
    void writeName(Level level, int slot, const std::string& name);
    static Level levelOfField(int field);

    PanelSetup setup_;
    TPasswordLine* password_ = nullptr;
    tui::TButton* passwordButton_ = nullptr;
    TModeButtons* modes_ = nullptr;
    TPickList* list_ = nullptr;
    std::array<tui::TInputLine*, kLevelCount> lines_{};
    std::vector<tui::TView*> unlockedGroup_;
};

}  // namespace klio::textmode
