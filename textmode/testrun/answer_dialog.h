#pragma once
// The window in which a student answers one test: where the test comes from, the task, a memo
// for the answer and a countdown. The attempt itself (countdown, hint, verdict, score) is the
// application layer's; the window shows it. The result only reaches the caller through runScore.

#include <cstdint>
#include <optional>
#include <string>

#include "app/attempt.h"
#include "textmode/session.h"
#include "tui/tui.h"

namespace klio::textmode {

class TAnswerDialog : public tui::TDialog {
  public:
    static constexpr std::uint16_t cmCheckAnswer = 1998;
    static constexpr std::uint16_t cmShowHint = 2000;
    static constexpr std::size_t kTaskCapacity = 30000;
    static constexpr std::size_t kPaneCapacity = 500;
    static constexpr std::size_t kAnswerCapacity = 500;

    using Stage = app::Attempt::Stage;

    // `title` is 866 text. A test that cannot be found shows an empty task and runs no
    // countdown.
    TAnswerDialog(const tui::TRect& bounds, std::string title, CatalogueCode test,
                  Session& session);

    void handleEvent(tui::TEvent& event) override;

    const app::Attempt& attempt() const { return attempt_; }
    Stage stage() const { return attempt_.stage(); }

    tui::TMemo& answerMemo() const { return *memo_; }
    tui::TInputLine& countdownField() const { return *countdown_; }
    tui::TButton& okButton() const { return *ok_; }
    tui::TButton& helpButton() const { return *help_; }
    tui::TButton& abortButton() const { return *abort_; }
    tui::TTextPane& taskPane() const { return *taskPane_; }
    tui::TTextPane& referencePane() const { return *referencePane_; }
    tui::TTextPane& hintPane() const { return *hintPane_; }
    tui::TTextPane& infoPane() const { return *infoPane_; }
    // The verdict line, once there is one.
    const tui::TStaticText* verdict() const { return verdict_; }

  private:
    tui::TTextPane* addPane(const tui::TRect& bounds, std::string_view titleUtf8,
                            std::size_t capacity, int scrollOption, tui::TTerminal*& terminal);
    void showCountdown();
    void onTick();
    void timeOut();
    void showHint();
    void checkAnswer();
    void showReference();
    void showVerdict(std::string_view textUtf8);
    static void fill(tui::TTerminal& terminal, const TStringArray& lines);
    static void fill(tui::TTerminal& terminal, const std::string& text);

    app::Attempt attempt_;
    // The timer ticks only while the countdown runs: the window waits for keys like any other
    // once there is a verdict or when the test has no limit.
    std::optional<tui::TProgram::TimerHold> timer_;

    tui::TInputLine* countdown_ = nullptr;
    tui::TButton* ok_ = nullptr;
    tui::TButton* help_ = nullptr;
    tui::TButton* abort_ = nullptr;
    tui::TTextPane* taskPane_ = nullptr;
    tui::TFramedMemo* memo_ = nullptr;
    tui::TTextPane* referencePane_ = nullptr;
    tui::TTextPane* hintPane_ = nullptr;
    tui::TTextPane* infoPane_ = nullptr;
    tui::TTerminal* task_ = nullptr;
    tui::TTerminal* reference_ = nullptr;
    tui::TTerminal* hint_ = nullptr;
    tui::TTerminal* info_ = nullptr;
    tui::TStaticText* verdict_ = nullptr;
};

}  // namespace klio::textmode
