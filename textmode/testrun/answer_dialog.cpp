#include "textmode/testrun/answer_dialog.h"

#include "common/codepage.h"
#include "textmode/testrun/answer_check.h"

namespace klio::textmode {

using namespace tui;

namespace {

std::string oem(std::string_view utf8) {
    return cp::utf8ToCp866(utf8);
}

// What the countdown field shows for a test that runs without a time limit.
constexpr char kNoLimitMark[] = "\xEC";  // ∞ in code page 866

}  // namespace

TAnswerDialog::TAnswerDialog(const TRect& bounds, std::string title, CatalogueCode test,
                             Session& session)
    : TDialog(bounds, std::move(title)), state_(session.state), record_(test, 300, 0, 0) {
    flags = 0;

    TestStore store(session.notices, session.state, TextCodec::identity());
    if (auto found = store.test(test)) {
        record_ = std::move(*found);
        found_ = true;
    }

    insert(std::make_unique<TStaticText>(TRect(2, 20, 18, 21), oem("Время для ответа")));
    countdown_ = insert(std::make_unique<TInputLine>(TRect(19, 20, 25, 21), 128));
    insert(std::make_unique<TStaticText>(TRect(26, 20, 30, 21), oem("сек.")));
    ok_ = insert(std::make_unique<TButton>(TRect(45, 20, 57, 22), "O~K~", cmCheckAnswer,
                                           TButton::bfDefault));
    help_ = insert(
        std::make_unique<TButton>(TRect(60, 20, 72, 22), "~H~elp", cmShowHint, TButton::bfNormal));
    abort_ = insert(
        std::make_unique<TButton>(TRect(53, 20, 65, 22), "~A~bort", cmOK, TButton::bfNormal));
    taskPane_ = addPane(TRect(11, 6, 69, 14), "Тестирующее задание", kTaskCapacity, 1, task_);
    auto memo = std::make_unique<TFramedMemo>(*this, TRect(2, 14, 40, 20), oem("Окно для ответа"),
                                              kAnswerCapacity);
    memo_ = insert(std::move(memo));
    referencePane_ =
        addPane(TRect(40, 14, 78, 20), "Правильный ответ", kPaneCapacity, 1, reference_);
    hintPane_ = addPane(TRect(40, 14, 78, 20), "Подсказка", kPaneCapacity, 1, hint_);
    infoPane_ =
        addPane(TRect(1, 1, 79, 6), "Предметная область проверки знаний", kPaneCapacity, 0, info_);

    Catalogue& names = session.catalogue;
    fill(*info_, oem("Предмет:") + names.subjectName(test) + "\n" + oem("Тема:") +
                     names.topicName(test) + "\n" + oem("Урок:") + names.lessonName(test));
    referencePane_->hide();
    abort_->hide();
    hintPane_->hide();

    remaining_ = record_.time;
    fill(*task_, paneText(record_.task));
    // A test that is not there has nothing to time; a stored limit of 0 means no limit at all
    // (counting it down would wrap the counter, and the score would divide by zero).
    counting_ = found_ && record_.time > 0;
    showCountdown();
    memo_->focus();
}

TTextPane* TAnswerDialog::addPane(const TRect& bounds, std::string_view titleUtf8,
                                  std::size_t capacity, int scrollOption, TTerminal*& terminal) {
    auto pane =
        std::make_unique<TTextPane>(bounds, oem(titleUtf8), 0, terminal, capacity, scrollOption);
    pane->flags = 0;
    pane->setState(sfShadow, false);
    return insert(std::move(pane));
}

void TAnswerDialog::fill(TTerminal& terminal, const std::string& text) {
    terminal.clear();
    if (terminal.canInsert(text.size())) terminal.write(text);
    terminal.scrollTo(0, 0);
}

void TAnswerDialog::showCountdown() {
    if (!found_)
        countdown_->setData("");
    else if (record_.time == 0)
        countdown_->setData(kNoLimitMark);
    else
        countdown_->setData(std::to_string(remaining_));
}

void TAnswerDialog::handleEvent(TEvent& event) {
    if (event.what == evCommand) {
        switch (event.message.command) {
            case cmCancel:  // Esc: the window closes only through Abort
                clearEvent(event);
                return;
            case cmOK:  // Abort; nothing else may end the window before the verdict
                if (stage_ == Stage::answering) {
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
        onTick();
    }
    TDialog::handleEvent(event);
}

void TAnswerDialog::onTick() {
    if (!counting_) return;
    ++ticks_;
    if (ticks_ % kTicksPerSecond != 0) return;
    --remaining_;
    showCountdown();
    if (remaining_ == 0) timeOut();
}

void TAnswerDialog::timeOut() {
    counting_ = false;
    stage_ = Stage::timedOut;
    ok_->hide();
    hintPane_->hide();
    showReference();
    abort_->show();
    help_->hide();
    showVerdict("Ваше время истекло! Тест не зачтен.");
}

void TAnswerDialog::showHint() {
    if (stage_ != Stage::answering || hintShown_) return;
    addToScore(state_.runScore, -kHintCost);
    hintShown_ = true;
    const bool helpHadFocus = help_->focused();
    help_->hide();
    hintPane_->show();
    fill(*hint_, paneText(record_.hint));
    if (helpHadFocus) memo_->focus();
}

void TAnswerDialog::checkAnswer() {
    if (stage_ != Stage::answering) return;
    counting_ = false;
    // A test that could not be read cannot be passed.
    if (found_ && answerMatches(record_.answer, memo_->getData())) {
        stage_ = Stage::correct;
        showVerdict("Ваш ответ верен! Тест зачтен.");
        addToScore(state_.runScore, 1.0);
        const double left =
            record_.time == 0 ? 1.0
                              : static_cast<double>(remaining_) / static_cast<double>(record_.time);
        addToScore(state_.runScore, left);
    } else {
        stage_ = Stage::wrong;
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
    fill(*reference_, paneText(record_.answer));
}

void TAnswerDialog::showVerdict(std::string_view textUtf8) {
    verdict_ = insert(std::make_unique<TStaticText>(TRect(2, 20, 38, 21), oem(textUtf8)));
    abort_->show();
    abort_->focus();
}

}  // namespace klio::textmode
