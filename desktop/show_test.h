#pragma once
// The dialog in which a student answers one test of a self-test or rating test: where the test
// comes from, the task, the answer, the countdown as a number and a bar, the hint, the verdict
// and the reference answer. The attempt itself (countdown, check, score) is the application
// layer's; this window shows it and passes the student's input on.

#include <QTimer>

#include "app/attempt.h"
#include "desktop/session.h"
#include "gui/dialog.h"

class QScrollBar;

namespace klio::desktop {

class ShowTest : public gui::Dialog {
  public:
    static constexpr int kTickMs = 1000;
    static constexpr int kBeepsPerVerdict = 5;

    // Window: a 1000 ms timer drives the countdown. Driven: nothing ticks unless tick() is
    // called (for tests).
    enum class Clock { Window, Driven };

    ShowTest(Session& session, CatalogueCode test, QWidget* parent, Clock clock = Clock::Window);

    void check();   // "OK": judge the answer
    void hint();    // the hint button
    void tick();    // one timer tick
    void finish();  // the close button after the verdict

    const app::Attempt& attempt() const { return attempt_; }
    // Whether the countdown runs (the window timer, or the driven clock's state).
    bool clockRunning() const { return running_; }
    QScrollBar* timeBar() const { return timeBar_; }

  private:
    void showSeconds();
    void showReference();
    void verdict(const QString& text);
    void stopClock();
    void beepFive();

    Session& session_;
    app::Attempt attempt_;
    Clock clock_;
    QTimer timer_;
    QScrollBar* timeBar_;
    bool running_ = false;
};

}  // namespace klio::desktop
