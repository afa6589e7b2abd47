#include "textmode/testrun/test_procedure.h"

#include <cstdio>

#include "app/test_run_sequence.h"
#include "common/codepage.h"
#include "textmode/testrun/answer_dialog.h"
#include "tui/tui.h"

namespace klio::textmode {

using namespace tui;

namespace {

// Asks for the level; nullopt when the question was never answered (the input has ended).
std::optional<bool> askForHardTests() {
    const std::uint16_t answer =
        msgBox(TRect(26, 7, 54, 14), cp::utf8ToCp866("Желаемая оценка"),
               cp::utf8ToCp866("Нажмите Yes для тести- рования на 5,иначе - No"),
               mfYesButton | mfNoButton);
    if (answer == mfYesButton) return true;
    if (answer == mfNoButton) return false;
    return std::nullopt;
}

// Runs one answering window; false when the program's input ended while it was open.
bool answerTest(Session& session, CatalogueCode test) {
    TProgram* app = TProgram::application();
    if (!app) return false;
    const std::string title = cp::utf8ToCp866("Тест : ") + session.catalogue().testName(test);
    TAnswerDialog dialog(TRect(0, 0, 80, 23), title, test, session);
    return app->desktop()->execView(dialog) != cmInputClosed;
}

// The questions and the windows of the text edition for the application layer's sequence.
class TextAnswers final : public app::TestRunAnswers {
  public:
    explicit TextAnswers(Session& session) : session_(session) {}
    std::optional<bool> askHard() override { return askForHardTests(); }
    bool answer(CatalogueCode test) override { return answerTest(session_, test); }
    void refuse(const Notice& refusal) override { session_.notices().report(refusal); }
    void showMark(const app::TestRunSequence& run) override {
        // A lost mark says so on a second line, in a box wide enough for it.
        const TRect box = run.markLost() ? TRect(24, 7, 56, 14) : TRect(26, 7, 54, 13);
        msgBox(box, cp::utf8ToCp866("Внимание!"), cp::utf8ToCp866(run.markText()), mfOKButton);
    }

  private:
    Session& session_;
};

}  // namespace

void runTestProcedure(Session& session, bool rating, app::RandomSource& random) {
    app::TestRunSequence run(session, rating, random);
    TextAnswers answers(session);
    app::runTestSequence(run, answers);
}

void runTestProcedure(Session& session, bool rating) {
    app::ClockSeededRandom random;
    runTestProcedure(session, rating, random);
}

}  // namespace klio::textmode
