/*
 * Adapts the application layer's test run to the desktop. run builds the sequence and passes it,
 * with the DesktopAnswers adapter, to runTestSequence. That function then calls back for the wish
 * for a 5, each answering dialog, refusals and the mark.
 */
#include "desktop/test_run_command.h"

#include "app/test_run_sequence.h"
#include "desktop/desktop_notices.h"

namespace klio::desktop {

namespace {

// The message boxes and the answering dialog of the desktop edition for the application layer's
// sequence.
class DesktopAnswers final : public app::TestRunAnswers {
  public:
    DesktopAnswers(Session& session, QWidget* parent, ShowTest::Clock clock)
        : session_(session), parent_(parent), clock_(clock) {}
    // Any answer but Yes means no wish for a 5, and the result always holds a value.
    std::optional<bool> askHard() override {
        return session_.messages.show(
                   {QStringLiteral("Нажмите Yes для тестирования на 5,иначе - No"),
                    QStringLiteral("Желаемая оценка"), WinIcon::Question,
                    gui::Buttons::YesNoLatin}) == gui::Answer::Yes;
    }
    bool answer(CatalogueCode test) override {
        ShowTest answer(session_, test, parent_, clock_);
        // exec is modal, so this returns only after the student closes the dialog.
        answer.exec();
        return true;
    }
    void refuse(const Notice& refusal) override { session_.messages.show(messageOf(refusal)); }
    void showMark(const app::TestRunSequence& run) override {
        // A lost mark gets the exclamation icon; any other mark gets the information icon.
        session_.messages.show({QString::fromStdString(run.markText()), QString(),
                                run.markLost() ? WinIcon::Exclamation : WinIcon::Information});
    }

  private:
    Session& session_;
    QWidget* parent_;
    ShowTest::Clock clock_;
};

}  // namespace

void TestRunCommand::run(bool rating) {
    app::TestRunSequence run(session_.kb, rating, random_);
    DesktopAnswers answers(session_, parent_, clock_);
    app::runTestSequence(run, answers);
}

}  // namespace klio::desktop
