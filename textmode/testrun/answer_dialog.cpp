/*
 * Shows one test attempt and forwards the student's actions to the application layer's attempt
 * object. The constructor builds the panes and fills the origin and task texts; timer ticks drive
 * the countdown; and OK, Help or a timeout switch the window into its verdict layout. Esc never
 * closes the window, and Abort, which carries cmOK, closes it only after the attempt has left the
 * answering stage. A timer hold exists only while the attempt is counting, and handleEvent gives
 * it back as soon as counting stops.
 */
#include "textmode/testrun/answer_dialog.h"

#include "app/answer_check.h"
#include "app/origin_text.h"
#include "common/codepage.h"
#include "tui/cp866.h"

namespace klio::textmode {

using namespace tui;

namespace {

// What the countdown field shows for a test that runs without a time limit.
constexpr char kNoLimitMark[] = "\xEC";  // ∞ in code page 866

}  // namespace

TAnswerDialog::TAnswerDialog(const TRect& bounds, std::string title, CatalogueCode test,
                             Session& session)
    : TDialog(bounds, std::move(title)), attempt_(session, test) {
    flags = 0;
    // Taking the hold starts the program's tick broadcasts. A test with no limit, or one that
    // cannot be found, takes none.
    if (attempt_.counting()) timer_.emplace();

    insert(std::make_unique<TStaticText>(TRect(2, 20, 18, 21), cp866("Время для ответа")));
    countdown_ = insert(std::make_unique<TInputLine>(TRect(19, 20, 25, 21), 128));
    insert(std::make_unique<TStaticText>(TRect(26, 20, 30, 21), cp866("сек.")));
    ok_ = insert(std::make_unique<TButton>(TRect(45, 20, 57, 22), "O~K~", cmCheckAnswer,
                                           TButton::bfDefault));
    help_ = insert(
        std::make_unique<TButton>(TRect(60, 20, 72, 22), "~H~elp", cmShowHint, TButton::bfNormal));
    // Abort sits on the OK button's row and overlaps it. It stays hidden while OK is shown, and
    // every verdict path hides OK before it shows Abort.
    abort_ = insert(
        std::make_unique<TButton>(TRect(53, 20, 65, 22), "~A~bort", cmOK, TButton::bfNormal));
    taskPane_ = addPane(TRect(11, 6, 69, 14), "Тестирующее задание", kTaskCapacity, 1, task_);
    auto memo = std::make_unique<TFramedMemo>(*this, TRect(2, 14, 40, 20), cp866("Окно для ответа"),
                                              kAnswerCapacity);
    memo_ = insert(std::move(memo));
    referencePane_ =
        addPane(TRect(40, 14, 78, 20), "Правильный ответ", kPaneCapacity, 1, reference_);
    // The hint pane takes the same rectangle as the reference pane; every path that shows the
    // reference hides the hint first.
    hintPane_ = addPane(TRect(40, 14, 78, 20), "Подсказка", kPaneCapacity, 1, hint_);
    infoPane_ =
        addPane(TRect(1, 1, 79, 6), "Предметная область проверки знаний", kPaneCapacity, 0, info_);

    // The top pane shows where the test comes from, as the lesson origin text of the catalogue.
    fill(*info_, app::originText(session.catalogue(), session.codec(), test, app::Origin::Lesson));
    referencePane_->hide();
    abort_->hide();
    hintPane_->hide();

    // For a test that cannot be found, the record's task is empty, so the pane stays blank.
    fill(*task_, attempt_.record().task);
    showCountdown();
    memo_->focus();
}

TTextPane* TAnswerDialog::addPane(const TRect& bounds, std::string_view titleUtf8,
                                  std::size_t capacity, int scrollOption, TTerminal*& terminal) {
    auto pane =
        std::make_unique<TTextPane>(bounds, cp866(titleUtf8), 0, terminal, capacity, scrollOption);
    pane->flags = 0;
    pane->setState(sfShadow, false);
    return insert(std::move(pane));
}

void TAnswerDialog::fill(TTerminal& terminal, const TStringArray& lines) {
    // The lines are joined with line feeds into one string, then written by the string overload.
    fill(terminal, app::linesForDisplay(lines, "\n"));
}

void TAnswerDialog::fill(TTerminal& terminal, const std::string& text) {
    terminal.clear();
    // Text larger than the terminal's free room is dropped whole rather than cut, so after the
    // clear the pane stays empty.
    if (terminal.canInsert(text.size())) terminal.write(text);
    // Scrolled back to the top, so a long text is shown from its start.
    terminal.scrollTo(0, 0);
}

void TAnswerDialog::showCountdown() {
    // Three cases: no test gives an empty field, no limit gives the infinity mark, and otherwise
    // the remaining seconds are shown, such as "45".
    if (!attempt_.found())
        countdown_->setData("");
    else if (!attempt_.limited())
        countdown_->setData(kNoLimitMark);
    else
        countdown_->setData(std::to_string(attempt_.secondsLeft()));
}

void TAnswerDialog::handleEvent(TEvent& event) {
    if (event.what == evCommand) {
        switch (event.message.command) {
            case cmCancel:  // Esc: the window closes only through Abort
                clearEvent(event);
                return;
            case cmOK:  // Abort; nothing else may end the window before the verdict
                // While answering, Abort is swallowed. After a verdict, cmOK goes on to the
                // dialog's own handling, which ends the window.
                if (attempt_.stage() == Stage::Answering) {
                    clearEvent(event);
                    return;
                }
                break;
            case cmCheckAnswer:
                checkAnswer();
                clearEvent(event);
                return;
            case cmShowHint:
                showHint();
                clearEvent(event);
                return;
            default:
                break;
        }
    } else if (event.what == evBroadcast && event.message.command == cmTimerTick) {
        // The tick is not cleared, so it still reaches the dialog's views below.
        onTick();
    }
    // Checked after every event, so the first event after a verdict or a timeout gives the hold
    // back.
    if (!attempt_.counting()) timer_.reset();
    TDialog::handleEvent(event);
}

void TAnswerDialog::onTick() {
    // Most ticks fall inside a second and change nothing; only a full second or the end of the
    // time limit redraws the field.
    switch (attempt_.tick()) {
        case app::Attempt::Tick::Nothing:
            break;
        case app::Attempt::Tick::SecondPassed:
            showCountdown();
            break;
        case app::Attempt::Tick::TimedOut:
            showCountdown();
            timeOut();
            break;
    }
}

// The timeout layout matches a wrong answer: the reference is shown in place of the hint, and only
// Abort remains.
void TAnswerDialog::timeOut() {
    ok_->hide();
    hintPane_->hide();
    showReference();
    abort_->show();
    help_->hide();
    showVerdict("Ваше время истекло! Тест не зачтен.");
}

void TAnswerDialog::showHint() {
    // If the attempt refuses the hint, the window stays as it is and nothing is charged here.
    if (!attempt_.takeHint()) return;
    // Hiding a focused button would leave keyboard focus on a hidden view, so focus moves to the
    // memo in that case.
    const bool helpHadFocus = help_->focused();
    help_->hide();
    hintPane_->show();
    fill(*hint_, attempt_.record().hint);
    if (helpHadFocus) memo_->focus();
}

void TAnswerDialog::checkAnswer() {
    // A repeated OK after the verdict does nothing, so the answer is judged only once.
    if (attempt_.stage() != Stage::Answering) return;
    if (attempt_.check(memo_->getData()) == Stage::Correct) {
        showVerdict("Ваш ответ верен! Тест зачтен.");
    } else {
        hintPane_->hide();
        showReference();
        showVerdict("Ваш ответ не верен! Тест не зачтен.");
    }
    ok_->hide();
    help_->hide();
    abort_->show();
}

void TAnswerDialog::showReference() {
    referencePane_->show();
    fill(*reference_, attempt_.record().answer);
}

void TAnswerDialog::showVerdict(std::string_view textUtf8) {
    // Inserted over the countdown label and field on row 20, so from now on the verdict covers
    // them.
    verdict_ = insert(std::make_unique<TStaticText>(TRect(2, 20, 38, 21), cp866(textUtf8)));
    abort_->show();
    // Abort is now the only way out of the window, so it takes the focus.
    abort_->focus();
}

}  // namespace klio::textmode
