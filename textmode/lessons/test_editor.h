#pragma once
// The test authoring window: task, reference answer and hint memos, the two flags and the time
// limit. OK (or Esc answered No) appends a new version of the test and re-keys its index entry.

#include <optional>
#include <string>
#include <string_view>

#include "app/test_draft.h"
#include "textmode/lessons/authoring_dialog.h"
#include "textmode/session.h"
#include "tui/tui.h"

namespace klio::textmode {

class TTestEditor : public TAuthoringDialog<app::TestDraft> {
  public:
    static constexpr std::size_t kTaskSize = 30000;
    static constexpr std::size_t kAnswerSize = 500;
    static constexpr std::size_t kHintSize = 500;
    static constexpr std::size_t kInfoSize = 500;
    // Check box items.
    static constexpr std::uint16_t kHardItem = 0x1;
    static constexpr std::uint16_t kReadyItem = 0x2;

    // Edits the test named by the session's currentCode; `title` is 866 text. Building the
    // window marks the test store for compaction at the end of the run.
    TTestEditor(const tui::TRect& bounds, std::string title, Session& session);
    void handleEvent(tui::TEvent& event) override;

    // Appends the form as a new version of the test and writes the index. False, with the form
    // unchanged, when the time limit is not valid or the store could not write.
    bool save() override;

    tui::TCheckBoxes* flagBoxes() const { return flags_; }
    tui::TInputLine* timeLine() const { return time_; }
    tui::TMemo* taskMemo() const { return task_; }
    tui::TMemo* answerMemo() const { return answer_; }
    tui::TMemo* hintMemo() const { return hint_; }
    tui::TTerminal* info() const { return info_; }

  private:
    void load();

    tui::TCheckBoxes* flags_ = nullptr;
    tui::TInputLine* time_ = nullptr;
    tui::TFramedMemo* task_ = nullptr;
    tui::TFramedMemo* answer_ = nullptr;
    tui::TFramedMemo* hint_ = nullptr;
    tui::TTerminal* info_ = nullptr;
};

}  // namespace klio::textmode
