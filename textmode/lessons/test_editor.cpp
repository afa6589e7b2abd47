#include "textmode/lessons/test_editor.h"

#include <charconv>

#include "textmode/lessons/texts.h"

namespace klio::textmode {

using namespace tui;
using lessons::cp866;

namespace {

constexpr std::uint16_t kNewTestTime = 300;
constexpr unsigned kMaxTime = 32767;

// Puts a stored text into a memo whole; false when it does not fit.
bool fill(TMemo& memo, const TStringArray& lines) {
    const bool fits = memo.insertText(linesToText(lines));
    memo.setCursorPtr(0);
    memo.scrollTo(0, 0);
    return fits;
}

}  // namespace

TTestEditor::TTestEditor(const TRect& bounds, std::string title, Session& session)
    : TAuthoringDialog(bounds, std::move(title), session), record_(code_, kNewTestTime, 0, 0) {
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

    // Opening the window is enough to have the test store compacted at the end of the run.
    session_.state.testsTouched = true;

    Catalogue& catalogue = session_.catalogue;
    const std::string infoText = cp866("Предмет:") + catalogue.subjectName(code_) + "\n" +
                                 cp866("Тема:") + catalogue.topicName(code_) + "\n" +
                                 cp866("Урок:") + catalogue.lessonName(code_);
    if (info_->canInsert(infoText.size())) info_->write(infoText);

    load();
}

void TTestEditor::load() {
    time_->setData(std::to_string(kNewTestTime));
    const auto entry = store_.findTest(index_, code_);
    if (!entry) return;
    // The entry's key says under which flags the next save finds it, even when its record
    // cannot be read (the window then shows a new test but still re-keys that entry).
    const std::uint32_t key = index_.key(*entry).value();
    keyHard_ = (key & kHardBit) ? 1 : 0;
    keyReady_ = (key & kReadyBit) ? 1 : 0;
    record_.hard = keyHard_;
    record_.ready = keyReady_;
    if (auto stored = store_.readTest(index_.value(*entry).value())) record_ = std::move(*stored);

    time_->setData(std::to_string(record_.time));
    const bool fits =
        fill(*task_, record_.task) && fill(*answer_, record_.answer) && fill(*hint_, record_.hint);
    flags_->setData(static_cast<std::uint16_t>((record_.ready ? kReadyItem : 0) |
                                               (record_.hard ? kHardItem : 0)));
    if (!fits) refuseToRun();
}

std::optional<std::uint16_t> TTestEditor::parseTime(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    unsigned value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end || value < 1 || value > kMaxTime)
        return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

bool TTestEditor::save() {
    const std::uint16_t boxes = flags_->getData();
    const auto time = parseTime(time_->getData());
    if (!time) {
        session_.notices.report(lessons::attention("Время для теста задано не верно."));
        return false;
    }
    // Built aside, so that a refused write leaves the window's record (and with it the flags
    // the entry is keyed under) as it was.
    TypeTest next(code_, *time, (boxes & kHardItem) ? 1 : 0, (boxes & kReadyItem) ? 1 : 0);
    next.task = textToLines(task_->getData());
    next.answer = textToLines(answer_->getData());
    next.hint = textToLines(hint_->getData());
    if (!store_.appendTest(index_, next, keyHard_, keyReady_)) return false;
    keyHard_ = next.hard;
    keyReady_ = next.ready;
    record_ = std::move(next);
    indexSaved();
    return true;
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
