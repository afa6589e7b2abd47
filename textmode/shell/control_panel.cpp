/*
 * Runs the control panel: password entry, mode buttons, six name lines with their pick buttons,
 * and one pick list. Through that list subjects, topics, lessons, tests, groups and students are
 * listed, chosen, added, renamed and deleted. The choice itself and every store change go through
 * selection_; the panel only keeps its lines and list in step with it and turns refusals into
 * notices. handleEvent maps each command to one method, OK hands the shared state to the mode
 * runners of the setup, and destroying the panel compacts the touched stores.
 */
#include "textmode/shell/control_panel.h"

#include <algorithm>
#include <system_error>

#include "common/codepage.h"
#include "kb/compaction.h"
#include "textmode/shell/commands.h"
#include "tui/app.h"
#include "tui/panes.h"

namespace klio::textmode {

using namespace tui;

namespace {

// These texts stay UTF-8: report hands them to the notices unconverted, and only controls and
// message boxes get them through cp866.
constexpr const char* kAttention = "Внимание!";
// The first letter is a Latin O, as in every box of this title.
constexpr const char* kEditError = "Oшибка редактирования";

// The panel's own words for each level, in chain order.
struct LevelWords {
    const char* tooLongTitle;
    const char* tooLong;
    const char* taken;
    const char* beforeParent;  // nullptr: the level heads its chain
};

// Rows are read by the Level value, so they must follow the enum's chain order; only the subject
// row titles its too-long notice as an edit error.
constexpr std::array<LevelWords, kLevelCount> kWords{{
    {kEditError, "Слишком длинное имя предмета", "Больше фантазии! Предмет с таким именем уже есть",
     nullptr},
    {kAttention, "Слишком длинное имя темы", "Больше фантазии! Тема с таким именем уже есть",
     "Нельзя выбирать тему раньше предмета"},
    {kAttention, "Слишком длинное имя урока", "Больше фантазии! Урок с таким именем уже есть",
     "Нельзя выбирать урок раньше темы"},
    {kAttention, "Слишком длинное имя теста", "Больше фантазии! Тест с таким именем уже есть",
     "Нельзя выбирать тест раньше урока"},
    {kAttention, "Слишком длинное имя группы", "Больше фантазии! Группа с таким именем уже есть",
     nullptr},
    {kAttention, "Слишком длинное имя студента", "Больше фантазии! Студент с таким именем уже есть",
     "Нельзя выбирать студента раньше группы"},
}};

// The list command of each level, in chain order.
constexpr std::array<std::uint16_t, kLevelCount> kListCommands{
    cmPickSubject, cmPickTopic, cmPickLesson, cmPickTest, cmPickGroup, cmPickStudent};

// A picked row is cut to its first 65 bytes before it fills a name line.
constexpr std::size_t kPickedTextMax = 65;

const LevelWords& wordsOf(Level level) {
    return kWords[static_cast<std::size_t>(level)];
}

std::string cp866(const char* utf8) {
    return cp::utf8ToCp866(utf8);
}

}  // namespace

TControlPanel::TControlPanel(PanelSetup setup)
    : TDialog(TRect(0, 0, 80, 23), cp866("Пульт управления разработкой")),
      setup_(std::move(setup)),
      selection_(setup_.session, app::kTextFieldBase) {
    flags = 0;
    state().currentCode = kNoCode;
    state().currentStudent = kNoStudent;
    buildControls();
    setUnlockedGroup(state().devUnlocked);
    // The list starts with a single empty row, which pick answers with its nothing-to-choose
    // notice.
    list_->newList({""});
}

TControlPanel::~TControlPanel() {
    // The outcome is stored in the session so that main can report it after the terminal is
    // restored.
    setup_.session.compaction() = setup_.session.compactTouchedStores();
}

void TControlPanel::buildControls() {
    auto button = [this](TRect r, const char* text, std::uint16_t command) {
        return insert(std::make_unique<TButton>(r, cp866(text), command, TButton::bfNormal));
    };
    auto input = [this](TRect r) { return insert(std::make_unique<TInputLine>(r, 120)); };

    passwordButton_ = button(TRect(1, 1, 12, 3), "Пароль", cmPassword);
    // The line sits over the button's face and shows only while the button does; its callback
    // submits without a cmPassword command.
    password_ =
        insert(std::make_unique<TPasswordLine>(TRect(2, 2, 11, 3), [this] { submitPassword(); }));
    modes_ = insert(std::make_unique<TModeButtons>(
        TRect(21, 2, 76, 3), std::vector<std::string>{cp866("Разраб"), cp866("Изучение"),
                                                      cp866("Самотест"), cp866("Рейтинг")}));
    // "P" and "M" are Latin letters, so that Alt-M reaches the mode buttons.
    insert(std::make_unique<TLabel>(TRect(20, 1, 33, 2), cp866("Pежи~M~ работы"), modes_));
    button(TRect(62, 16, 68, 20), "O~K~", cmPanelOK);
    button(TRect(67, 20, 79, 22), "Cance~l~", cmPanelCancel);
    // Hot-key letters between the tildes are Latin look-alikes throughout.
    button(TRect(2, 16, 13, 18), "Ур~o~к", cmPickLesson);
    TButton* testButton = button(TRect(2, 18, 13, 20), "Tест", cmPickTest);
    button(TRect(2, 12, 13, 14), "Пр~e~дмет", cmPickSubject);
    button(TRect(2, 14, 13, 16), "~T~eма", cmPickTopic);
    // lines_ is indexed by level, so line() and emptyLinesFrom find a field by its place in the
    // chain, not by insertion order.
    lines_[index(Level::Subject)] = input(TRect(13, 12, 62, 13));
    lines_[index(Level::Topic)] = input(TRect(13, 14, 62, 15));
    lines_[index(Level::Lesson)] = input(TRect(13, 16, 62, 17));
    lines_[index(Level::Test)] = input(TRect(13, 18, 62, 19));
    lines_[index(Level::Group)] = input(TRect(13, 20, 28, 21));
    button(TRect(2, 20, 13, 22), "Гр~y~ппа", cmPickGroup);
    lines_[index(Level::Student)] = input(TRect(40, 20, 55, 21));
    button(TRect(29, 20, 41, 22), "~C~тудент", cmPickStudent);
    button(TRect(55, 20, 67, 22), "Жу~p~нал", cmShowRegister);
    TButton* addButton = button(TRect(67, 12, 79, 14), "Дoбавить", cmAddItem);
    TButton* deleteButton = button(TRect(67, 14, 79, 16), "Уд~a~лить", cmDeleteItem);
    TButton* renameButton = button(TRect(67, 16, 79, 18), "Редаkтoр", cmRenameItem);
    auto* bar = insert(std::make_unique<TScrollBar>(TRect(77, 4, 78, 11)));
    list_ = insert(std::make_unique<TPickList>(TRect(2, 4, 77, 11), bar, [this] { pick(); }));
    button(TRect(68, 18, 79, 20), "~H~elp", cmPanelHelp);
    button(TRect(62, 12, 67, 16), "~R~", cmLock);

    // These controls are shown only while unlocked; setUnlockedGroup shows the password pair
    // exactly when these are hidden.
    unlockedGroup_ = {testButton, lines_[index(Level::Test)], addButton, deleteButton,
                      renameButton};
}

void TControlPanel::setUnlockedGroup(bool unlocked) {
    for (TView* view : unlockedGroup_) view->setState(sfVisible, unlocked);
    passwordButton_->setState(sfVisible, !unlocked);
    password_->setState(sfVisible, !unlocked);
    // A hidden view must not keep the focus.
    if (current() && !current()->visible()) selectNext(true);
}

void TControlPanel::handleEvent(TEvent& event) {
    TDialog::handleEvent(event);
    if (event.what != evCommand) return;
    const std::uint16_t command = event.message.command;
    // A list command's position in kListCommands is its Level: cmPickTopic sits at position 1 and
    // lists Level 1, the topic.
    const auto listed = std::find(kListCommands.begin(), kListCommands.end(), command);
    if (listed != kListCommands.end()) {
        showList(static_cast<Level>(listed - kListCommands.begin()));
        clearEvent(event);
        return;
    }
    switch (command) {
        case cmPassword:
            submitPassword();
            break;
        case cmAddItem:
            addItem();
            break;
        case cmDeleteItem:
            deleteItem();
            break;
        case cmLock:
            lock();
            break;
        case cmShowRegister:
            showReport();
            break;
        case cmRenameItem:
            renameItem();
            break;
        case cmPanelOK:
            runMode();
            break;
        case cmPanelCancel:
            cancelChoice();
            break;
        case cmPanelHelp:
            showHelp();
            break;
        default:
            return;
    }
    clearEvent(event);
}

void TControlPanel::report(const char* title, const char* text) {
    // The same text fills tmText and winText; the title goes only to tmTitle.
    Notice notice;
    notice.tmTitle = title;
    notice.tmText = text;
    notice.winText = text;
    setup_.session.notices().report(notice);
}

// ---- commands --------------------------------------------------------------------------------

void TControlPanel::emptyLinesFrom(Level level) {
    // The lines before this level keep the parents already chosen; this line and each later one up
    // to chainEnd(level) are emptied.
    for (int l = static_cast<int>(level); l <= static_cast<int>(chainEnd(level)); ++l)
        lines_[static_cast<std::size_t>(l)]->setData("");
}

void TControlPanel::showList(Level level) {
    // The lines are emptied before the parent check, so a refused level still loses its own line
    // and the later ones.
    selection_.enter(level);
    emptyLinesFrom(level);
    if (const auto parent = selection_.missingParent(level)) {
        report(kAttention, wordsOf(level).beforeParent);
        showList(*parent);
        return;
    }
    list_->newList(selection_.names(level));
    list_->focus();  // so that the arrows and Enter pick at once
}

void TControlPanel::pick() {
    // Rows of the progress report are not names, so picking does nothing while the report is
    // shown.
    if (selection_.showsReport()) return;
    const int row = list_->focusedItem();
    std::string text = list_->getText(row).substr(0, kPickedTextMax);
    // An empty row or one starting with a blank is refused, as is the single empty row the
    // constructor and resetChoice leave.
    if (text.empty() || text.front() == ' ') {
        report(kAttention, "А выбирать-то нечего...");
        return;
    }
    // The line is filled only when selection_ accepted the row, and for the level it then reports
    // as current.
    if (!selection_.pick(row)) return;
    line(*selection_.current()).setData(text);
}

void TControlPanel::cancelChoice() {
    const auto level = selection_.cancelCurrent();
    if (!level) return;
    // The subject line keeps one blank; only the level's own line changes.
    line(*level).setData(*level == Level::Subject ? " " : "");
}

void TControlPanel::addItem() {
    // Add, rename and delete do nothing while locked, whatever sent the command.
    if (!state().devUnlocked) return;
    const auto level = selection_.current();
    if (!level) return;
    selection_.add(*level, line(*level).getData());
}

void TControlPanel::renameItem() {
    if (!state().devUnlocked) return;
    const auto level = selection_.current();
    if (!level) return;
    const std::string text = line(*level).getData();
    const int row = list_->focusedItem();
    switch (selection_.checkRename(*level, text, row)) {
        case app::RenameCheck::Empty:
            // Lessons and tests get a plain warning box; the other levels go through the notices
            // with the edit-error title.
            if (*level == Level::Lesson || *level == Level::Test)
                messageBox(cp866("Не задано новое название"), mfWarning | mfOKButton);
            else
                report(kEditError, "Не задано новое название");
            return;
        case app::RenameCheck::TooLong:
            report(wordsOf(*level).tooLongTitle, wordsOf(*level).tooLong);
            return;
        case app::RenameCheck::Taken:
            report(kAttention, wordsOf(*level).taken);
            return;
        case app::RenameCheck::NoRow:  // a row of the progress report names no slot
            return;
        case app::RenameCheck::Ok:
            break;
    }
    // The level is then listed afresh, which empties its line and the later ones, and the same row
    // is handed to setSlot.
    selection_.rename(*level, row, text);
    showList(*level);
    selection_.setSlot(*level, row);
}

void TControlPanel::deleteItem() {
    if (!state().devUnlocked) return;
    const std::uint16_t answer =
        msgBox(TRect(0, 0, 0, 0), cp866(kAttention), cp866(" Подтвердите удаление - ОК"),
               mfOKButton | mfCancelButton);
    // Only OK deletes; the question comes before the level check, so it is asked even when no
    // level is current.
    if (answer != mfOKButton) return;
    const auto level = selection_.current();
    if (!level) return;
    selection_.remove(*level, list_->focusedItem());
}

void TControlPanel::resetChoice() {
    list_->newList({""});
    for (TInputLine* line : lines_) line->setData("");
    password_->setData("");
    selection_.reset();
}

void TControlPanel::submitPassword() {
    // A locked setting refuses every attempt and clears the line, with its own reason as the
    // notice.
    if (setup_.password.locked()) {
        password_->setData("");
        report(kAttention, setup_.password.lockReason().c_str());
        return;
    }
    // Keeping one character past kLength tells an over-long entry from an exact one.
    std::string typed = password_->getData().substr(0, PasswordSetting::kLength + 1);
    const bool rightLength = typed.size() == PasswordSetting::kLength;
    const bool right = rightLength && setup_.password.matches(cp::cp866ToUtf8(typed));
    // The copy is overwritten before any return, so the typed text does not outlive the check in
    // this string.
    std::fill(typed.begin(), typed.end(), '\0');
    // A wrong length neither unlocks nor clears the line, so an unfinished entry stays for more
    // typing; a wrong password of the right length clears it and relocks.
    if (!rightLength) return;
    if (!right) {
        password_->setData("");
        state().devUnlocked = false;
        return;
    }
    // The choice is reset before the developer controls appear, so an unlock starts with nothing
    // chosen and an empty password line.
    resetChoice();
    setUnlockedGroup(true);
    state().devUnlocked = true;
}

void TControlPanel::lock() {
    state().devUnlocked = false;
    selection_.listEmptied();
    setUnlockedGroup(false);
    resetChoice();
}

void TControlPanel::runMode() {
    // The mode is stored before anything runs, so a refused development run still leaves workMode
    // set.
    state().workMode = modes_->getData();
    Session& session = setup_.session;
    const ModeRunners& modes = setup_.modes;
    switch (state().workMode) {
        case kModeDevelopment:
            if (!state().devUnlocked) return;
            // A test in the code takes precedence over a lesson; a runner left empty in the setup
            // makes its mode do nothing.
            if (code::test(state().currentCode) != code::kNone) {
                if (modes.testEditor) modes.testEditor(session);
            } else if (code::lesson(state().currentCode) != code::kNone) {
                if (modes.lessonEditor) modes.lessonEditor(session);
            } else {
                report(kAttention, "Выберите тест или урок для разработки");
            }
            break;
        case kModeStudy:
            if (modes.study) modes.study(session);
            break;
        case kModeSelfTest:
        case kModeRating:
            if (modes.testProcedure) modes.testProcedure(session, state().workMode == kModeRating);
            break;
        default:
            break;
    }
}

void TControlPanel::showReport() {
    // Even a refused report leaves the rows unpickable until a level is listed again.
    state().reportShown = true;
    auto lines = selection_.report();
    if (lines) list_->newList(std::move(*lines));
}

void TControlPanel::showHelp() {
    TProgram* app = TProgram::application();
    if (!app) return;
    const TRect bounds(5, 5, 71, 20);
    const std::string title = cp866("Помощь");
    std::error_code ec;
    const auto& files = setup_.helpFiles;
    // The first path that is a regular file wins; with ec, a failed check counts as absent instead
    // of throwing.
    auto found = std::find_if(files.begin(), files.end(), [&](const auto& p) {
        return std::filesystem::is_regular_file(p, ec);
    });
    // With no guide anywhere the dialog shows its own notice for the knowledge base's file.
    THelpDialog dialog(bounds, title, found == files.end() ? "help.txt" : found->string());
    app->desktop()->execView(dialog);
}

}  // namespace klio::textmode
