/*
 * Runs one test's answering window over an app::Attempt built for the given catalogue code. The
 * constructor lays out the panes and the time bar and, when the test is found, shows its task and
 * starts the countdown. Button presses reach check, hint and finish, and each timer second calls
 * tick, which moves the bar and the number. Both a timeout in tick and a judged answer in check
 * stop the clock, beep, show the reference answer where the test failed, and end in verdict.
 * running_ is the state that keeps any later tick from acting.
 */
#include "desktop/show_test.h"

#include <QPlainTextEdit>
#include <QScrollBar>

#include "app/answer_check.h"
#include "desktop/dialog_text.h"
#include "desktop/test_ids.h"
#include "desktop/test_resources.h"
#include "gui/codec.h"

namespace klio::desktop {
namespace {

const QString kReferenceLabel = QStringLiteral("ПРАВИЛЬНЫЙ ОТВЕТ");
constexpr const char* kPaneLineEnd = "\n";

// Each stored line gets a newline after it, and the whole is converted from ANSI for the edit
// control.
QString paneText(const TStringArray& lines) {
    return gui::fromAnsi(app::linesForDisplay(lines, kPaneLineEnd));
}

}  // namespace

ShowTest::ShowTest(Session& session, CatalogueCode test, QWidget* parent, Clock clock)
    : Dialog(kShowTestDialog, parent),
      session_(session),
      attempt_(session.kb, test),
      clock_(clock),
      timeBar_(new QScrollBar(Qt::Horizontal, this)) {
    popUpOver(*this, parent, kShowTestOffset);
    const UnitRect bar = kTimeBarRect;
    timeBar_->setGeometry(units().rect(bar.x, bar.y, bar.width, bar.height));
    timeBar_->setFocusPolicy(Qt::NoFocus);
    // Stays empty unless a found test gives it the range from minus its time limit up to 0.
    timeBar_->setRange(0, 0);
    for (int pane : {id::kAnswerTask, id::kAnswerField, id::kAnswerPane})
        wrapAtWidth(controlAs<QPlainTextEdit>(pane));

    respond(id::kAnswerCheck, &ShowTest::check);
    respond(id::kAnswerHint, &ShowTest::hint);
    respond(id::kAnswerClose, &ShowTest::finish);
    // Connected in both clock modes, but only Window starts it, so a Driven dialog ticks only
    // through direct tick() calls.
    connect(&timer_, &QTimer::timeout, this, [this] { tick(); });

    setText(id::kAnswerOrigin, originText(session_.kb.catalogue(), test, true));
    setVisible(id::kAnswerClose, false);
    setEnabled(id::kAnswerClose, false);
    setVisible(id::kAnswerPane, false);
    setVisible(id::kAnswerPaneLabel, false);
    setWindowTitle(QStringLiteral("Тест : ") +
                   gui::fromAnsi(session_.kb.catalogue().testName(test)));
    if (attempt_.found()) {
        showSeconds();
        // tick sets the value to minus the seconds left. With a 60 s limit the thumb is at -45
        // after 15 s and reaches 0 when time runs out.
        timeBar_->setRange(-static_cast<int>(attempt_.record().time), 0);
        setText(id::kAnswerTask, paneText(attempt_.record().task));
        // A test without a time limit has nothing to count down.
        running_ = attempt_.counting();
        if (running_ && clock_ == Clock::Window) timer_.start(kTickMs);
    }
    control(id::kAnswerField)->setFocus();
}

void ShowTest::showSeconds() {
    setText(id::kAnswerSeconds, QString::number(attempt_.secondsLeft()));
}

void ShowTest::tick() {
    // After stopClock, a late timer signal or a driven call changes nothing.
    if (!running_) return;
    const app::Attempt::Tick result = attempt_.tick();
    if (result == app::Attempt::Tick::Nothing) return;
    timeBar_->setValue(-static_cast<int>(attempt_.secondsLeft()));
    showSeconds();
    // Only a timeout ends the attempt here; any other tick just updates the display.
    if (result != app::Attempt::Tick::TimedOut) return;
    stopClock();
    beepFive();
    showReference();
    verdict(QStringLiteral("Ваше время истекло! Тест не зачтен"));
}

void ShowTest::hint() {
    // A refused hint leaves the window as it was. A taken one hides its own button, so it can be
    // taken once.
    if (!attempt_.takeHint()) return;
    setVisible(id::kAnswerPane, true);
    setVisible(id::kAnswerPaneLabel, true);
    setVisible(id::kAnswerHint, false);
    setText(id::kAnswerPane, paneText(attempt_.record().hint));
}

void ShowTest::check() {
    // Judges only while the attempt is still answering; after a timeout or a verdict this returns
    // at once.
    if (attempt_.stage() != app::Attempt::Stage::Answering) return;
    // The clock stops before judging, so no timeout can land on top of the answer's verdict.
    stopClock();
    const auto stage = attempt_.check(gui::toAnsi(text(id::kAnswerField)));
    if (stage == app::Attempt::Stage::Correct) {
        verdict(QStringLiteral("Ваш ответ верен! Тест зачтен"));
        beepFive();
    } else {
        beepFive();
        showReference();
        verdict(QStringLiteral("Ваш ответ не верен! Тест не зачтен"));
    }
}

void ShowTest::finish() {
    done(id::kAnswerClose);
}

void ShowTest::showReference() {
    setVisible(id::kAnswerPane, true);
    setVisible(id::kAnswerPaneLabel, true);
    // The label is rewritten because the same pane may already show the hint under the hint label.
    setText(id::kAnswerPaneLabel, kReferenceLabel);
    setText(id::kAnswerPane, paneText(attempt_.record().answer));
}

// After any verdict: the close button in place of OK, and the hint withdrawn, so that taking it
// late cannot lower the score.
void ShowTest::verdict(const QString& text) {
    setText(id::kAnswerVerdict, text);
    setVisible(id::kAnswerCheck, false);
    setEnabled(id::kAnswerCheck, false);
    setVisible(id::kAnswerHint, false);
    setVisible(id::kAnswerClose, true);
    setEnabled(id::kAnswerClose, true);
    control(id::kAnswerClose)->setFocus();
}

void ShowTest::stopClock() {
    timer_.stop();
    running_ = false;
}

void ShowTest::beepFive() {
    for (int i = 0; i < kBeepsPerVerdict; ++i) session_.beeper.beep();
}

}  // namespace klio::desktop
