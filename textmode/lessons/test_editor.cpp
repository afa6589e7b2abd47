/*
 * Builds the development-mode window for one test and moves data between its controls and the
 * draft held by the authoring base. The constructor lays out the flag boxes, the time line, three
 * framed memos and an info pane. It writes the lesson's origin text into the pane and ends with
 * load, which copies the draft record into the controls. OK is caught in handleEvent and goes
 * through save, which gathers every control into an app::TestForm and lets the draft decide the
 * outcome.
 */
#include "textmode/lessons/test_editor.h"

#include "app/origin_text.h"
#include "app/refusals.h"
#include "textmode/lessons/texts.h"

namespace klio::textmode {

using namespace tui;

namespace {

// Puts a stored text into a memo whole; false when it does not fit.
bool fill(TMemo& memo, const TStringArray& lines) {
    // The cursor and view go back to the top whether or not the text fitted; the caller decides
    // what a false result means.
    const bool fits = memo.insertText(linesToText(lines));
    memo.setCursorPtr(0);
    memo.scrollTo(0, 0);
    return fits;
}

}  // namespace

TTestEditor::TTestEditor(const TRect& bounds, std::string title, Session& session)
    : TAuthoringDialog(bounds, std::move(title), session) {
    flags = 0;

    flags_ = insert(std::make_unique<TCheckBoxes>(
        TRect(2, 20, 35, 22), std::vector<std::string>{cp866("~П~овыш сложность"),
                                                       cp866("~Г~отовность к эксплуатации")}));
    time_ = insert(std::make_unique<TInputLine>(TRect(58, 20, 65, 21), 128));
    insert(std::make_unique<TLabel>(TRect(40, 20, 57, 21), cp866("~В~ремя для ответа"), time_));
    insert(std::make_unique<TLabel>(TRect(65, 20, 69, 21), cp866("сек."), time_));
    insert(std::make_unique<TButton>(TRect(64, 9, 76, 11), "O~K~", cmOK, TButton::bfDefault));
    task_ = insert(std::make_unique<TFramedMemo>(*this, TRect(2, 6, 60, 14), cp866("Тест-задание"),
                                                 kTaskSize));
    answer_ = insert(std::make_unique<TFramedMemo>(*this, TRect(40, 14, 78, 20),
                                                   cp866("Эталонный ответ"), kAnswerSize));
    hint_ = insert(
        std::make_unique<TFramedMemo>(*this, TRect(2, 14, 40, 20), cp866("Подсказка"), kHintSize));
    auto infoPane = std::make_unique<TTextPane>(TRect(1, 1, 79, 6),
                                                cp866("Предметная область для разработки теста"), 0,
                                                info_, kInfoSize, 0);
    infoPane->flags = 0;
    infoPane->setState(sfShadow, false);
    insert(std::move(infoPane));

    const CatalogueCode code = session_.state().currentCode;
    Catalogue& catalogue = session_.catalogue();
    const std::string infoText =
        app::originText(catalogue, session_.codec(), code, app::Origin::Lesson);
    // The text is written only when it fits whole; a longer text leaves the pane empty rather than
    // cut.
    if (info_->canInsert(infoText.size())) info_->write(infoText);

    load();
}

void TTestEditor::load() {
    const TypeTest& record = draft_.record();
    time_->setData(draft_.timeText());
    // The && chain stops at the first memo that does not fit, so the later memos stay empty and
    // the window is refused.
    const bool fits =
        fill(*task_, record.task) && fill(*answer_, record.answer) && fill(*hint_, record.hint);
    // For example, a ready test that is not hard gives 0x2 | 0 = 2, which checks only the second
    // box.
    flags_->setData(static_cast<std::uint16_t>((record.ready ? kReadyItem : 0) |
                                               (record.hard ? kHardItem : 0)));
    if (!fits) refuseToRun();
}

bool TTestEditor::save() {
    const std::uint16_t boxes = flags_->getData();
    const std::string time = time_->getData();
    const std::string task = task_->getData();
    const std::string answer = answer_->getData();
    const std::string hint = hint_->getData();
    // Nothing is checked here; the draft judges the time text and answers BadTime.
    const app::TestForm form{
        time, (boxes & kHardItem) != 0, (boxes & kReadyItem) != 0, task, answer, hint};
    switch (draft_.save(form)) {
        case app::TestDraft::Save::Saved:
            return true;
        case app::TestDraft::Save::Changed:
            // The retry passes true, and settleChanged calls it only when the author chooses to
            // store anyway.
            return lessons::settleChanged(true, [&] { return draft_.save(form, true); });
        case app::TestDraft::Save::BadTime:
            session_.notices().report(app::refusals::badTestTime());
            return false;
        case app::TestDraft::Save::NotStored:
            return false;
    }
    return false;
}

void TTestEditor::handleEvent(TEvent& event) {
    // OK saves; a refused or failed save keeps the window open.
    if (event.what == evCommand && event.message.command == cmOK && !save()) {
        clearEvent(event);
        return;
    }
    TAuthoringDialog::handleEvent(event);
}

}  // namespace klio::textmode
