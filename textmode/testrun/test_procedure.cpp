#include "textmode/testrun/test_procedure.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "common/codepage.h"
#include "kb/teststore.h"
#include "register/register.h"
#include "textmode/testrun/answer_check.h"
#include "textmode/testrun/answer_dialog.h"
#include "tui/tui.h"

namespace klio::textmode {

using namespace tui;

namespace {

constexpr int kTestsPerRun = 3;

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
    const std::string title = cp::utf8ToCp866("Тест : ") + session.catalogue.testName(test);
    TAnswerDialog dialog(TRect(0, 0, 80, 23), title, test, session);
    return app->desktop()->execView(dialog) != cmInputClosed;
}

}  // namespace

ClockSeededRandom::ClockSeededRandom()
    : engine_(static_cast<std::mt19937::result_type>(
          std::chrono::system_clock::now().time_since_epoch().count())) {}

int ClockSeededRandom::next() {
    return range_(engine_);
}

int drawIndex(int r, int n) {
    const std::uint32_t product =
        static_cast<std::uint32_t>(r & 0x7FFF) * static_cast<std::uint32_t>(n);
    return static_cast<int>(product / 32768u);
}

int markForScore(float score) {
    const double floor = std::floor(static_cast<double>(score));
    if (floor < 2.0) return 2;
    if (floor > 5.0) return 5;
    return static_cast<int>(floor);
}

void runTestProcedure(Session& session, bool rating, RandomSource& random) {
    ProgramState& state = session.state;
    if (rating && student::slot(state.currentStudent) == student::kNone) {
        session.notices.report(attention(
            "Выберите группу и себя в группе для тестирования на оценку с занесением в журнал"));
        return;
    }
    const std::optional<bool> hard = askForHardTests();
    if (!hard) return;

    TestStore store(session.notices, state, TextCodec::identity());
    const TSpravDict index = store.loadIndex();
    if (code::lesson(state.currentCode) == code::kNone) return;

    std::vector<CatalogueCode> candidates = store.readyTests(index, state.currentCode, *hard);
    state.currentCode = static_cast<CatalogueCode>(state.currentCode | 0x000F);
    if (candidates.size() < kTestsPerRun) {
        session.notices.report(
            attention("Отсутствует необходимое количество тестов по этому уроку"));
        return;
    }

    state.runScore = 0.0f;
    for (int i = 0; i < kTestsPerRun; ++i) {
        const int n = static_cast<int>(candidates.size());
        const auto drawn = candidates.begin() + drawIndex(random.next(), n);
        const CatalogueCode test = *drawn;
        candidates.erase(drawn);
        // A run cut short by the end of the program leaves the register alone.
        if (!answerTest(session, test)) return;
    }
    addToScore(state.runScore, *hard ? 2.0 : 1.0);
    const int mark = markForScore(state.runScore);

    if (rating) session.journal.setMark(state.currentStudent, state.currentCode, mark - 2);

    char text[40];
    std::snprintf(text, sizeof text, "   Ваша оценка - %d", mark);
    msgBox(TRect(26, 7, 54, 13), cp::utf8ToCp866("Внимание!"), cp::utf8ToCp866(text), mfOKButton);
}

void runTestProcedure(Session& session, bool rating) {
    ClockSeededRandom random;
    runTestProcedure(session, rating, random);
}

}  // namespace klio::textmode
