#include "textmode/testrun/test_procedure.h"

#include <cstdio>

#include "common/codepage.h"
#include "textmode/testrun/answer_dialog.h"
#include "tui/tui.h"

namespace klio::textmode {

using namespace tui;

namespace {

Notice attention(const char* text) {
    Notice notice;
    notice.tmTitle = "Внимание!";
    notice.tmText = text;
    notice.winText = text;
    notice.winCaption = std::nullopt;
    notice.winIcon = WinIcon::Exclamation;
    return notice;
}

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

}  // namespace

void runTestProcedure(Session& session, bool rating, app::RandomSource& random) {
    using Refusal = app::TestRun::Refusal;
    app::TestRun run(session, rating);
    if (run.checkStudent()) {
        session.notices().report(attention(
            "Выберите группу и себя в группе для тестирования на оценку с занесением в журнал"));
        return;
    }
    const std::optional<bool> hard = askForHardTests();
    if (!hard) return;
    if (const auto refusal = run.prepare(*hard)) {
        if (*refusal == Refusal::TooFewTests)
            session.notices().report(
                attention("Отсутствует необходимое количество тестов по этому уроку"));
        return;
    }
    for (int i = 0; i < app::TestRun::kTestsPerRun; ++i) {
        // A run cut short by the end of the program leaves the register alone.
        if (!answerTest(session, run.draw(random))) return;
    }
    const int mark = run.finish();
    // A lost mark says so on a second line, in a box wide enough for it.
    const TRect box = run.markLost() ? TRect(24, 7, 56, 14) : TRect(26, 7, 54, 13);
    msgBox(box, cp::utf8ToCp866("Внимание!"), cp::utf8ToCp866(run.markText(mark)), mfOKButton);
}

void runTestProcedure(Session& session, bool rating) {
    app::ClockSeededRandom random;
    runTestProcedure(session, rating, random);
}

}  // namespace klio::textmode
