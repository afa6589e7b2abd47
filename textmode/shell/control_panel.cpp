#include "textmode/shell/control_panel.h"

#include <algorithm>
#include <system_error>

#include "common/codepage.h"
#include "kb/compaction.h"
#include "register/progress_report.h"
#include "textmode/shell/commands.h"
#include "tui/app.h"
#include "tui/panes.h"

namespace klio::textmode {

using namespace tui;

namespace {

constexpr const char* kAttention = "Внимание!";
// The first letter is a Latin O, as in every box of this title.
constexpr const char* kEditError = "Oшибка редактирования";

struct LevelInfo {
    int field;
    int rows;
    std::size_t longest;
    const char* tooLongTitle;
    const char* tooLong;
    const char* taken;
    const char* beforeParent;  // nullptr: the level heads its chain
};

constexpr std::array<LevelInfo, TControlPanel::kLevelCount> kLevels{{
    {kFieldSubject, 8, 65, kEditError, "Слишком длинное имя предмета",
     "Больше фантазии! Предмет с таким именем уже есть", nullptr},
    {kFieldTopic, 15, 65, kAttention, "Слишком длинное имя темы",
     "Больше фантазии! Тема с таким именем уже есть", "Нельзя выбирать тему раньше предмета"},
    {kFieldLesson, 15, 65, kAttention, "Слишком длинное имя урока",
     "Больше фантазии! Урок с таким именем уже есть", "Нельзя выбирать урок раньше темы"},
    {kFieldTest, 15, 2, kAttention, "Слишком длинное имя теста",
     "Больше фантазии! Тест с таким именем уже есть", "Нельзя выбирать тест раньше урока"},
    {kFieldGroup, 15, 15, kAttention, "Слишком длинное имя группы",
     "Больше фантазии! Группа с таким именем уже есть", nullptr},
    {kFieldStudent, 15, 30, kAttention, "Слишком длинное имя студента",
     "Больше фантазии! Студент с таким именем уже есть", "Нельзя выбирать студента раньше группы"},
}};

constexpr std::size_t kPickedTextMax = 65;

bool inCatalogue(TControlPanel::Level level) {
    return level <= TControlPanel::kTest;
}
TControlPanel::Level chainEnd(TControlPanel::Level level) {
    return inCatalogue(level) ? TControlPanel::kTest : TControlPanel::kStudent;
}
bool headsChain(TControlPanel::Level level) {
    return level == TControlPanel::kSubject || level == TControlPanel::kGroup;
}
// Bit position of the level's nibble in currentCode or currentStudent.
int shiftOf(TControlPanel::Level level) {
    return inCatalogue(level) ? 12 - 4 * level : (level == TControlPanel::kGroup ? 4 : 0);
}

std::string cp866(const char* utf8) {
    return cp::utf8ToCp866(utf8);
}

}  // namespace

TControlPanel::TControlPanel(PanelSetup setup)
    : TDialog(TRect(0, 0, 80, 23), cp866("Пульт управления разработкой")),
      setup_(std::move(setup)) {
    flags = 0;
    state().currentCode = kNoCode;
    state().currentStudent = kNoStudent;
    buildControls();
    setUnlockedGroup(state().devUnlocked);
    list_->newList({""});
}

TControlPanel::~TControlPanel() {
    setup_.session.compaction = compactTouchedStores(state());
}

void TControlPanel::buildControls() {
    auto button = [this](TRect r, const char* text, std::uint16_t command) {
        return insert(std::make_unique<TButton>(r, cp866(text), command, TButton::bfNormal));
    };
    auto input = [this](TRect r) { return insert(std::make_unique<TInputLine>(r, 120)); };

    passwordButton_ = button(TRect(1, 1, 12, 3), "Пароль", cmPassword);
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
    lines_[kSubject] = input(TRect(13, 12, 62, 13));
    lines_[kTopic] = input(TRect(13, 14, 62, 15));
    lines_[kLesson] = input(TRect(13, 16, 62, 17));
    lines_[kTest] = input(TRect(13, 18, 62, 19));
    lines_[kGroup] = input(TRect(13, 20, 28, 21));
    button(TRect(2, 20, 13, 22), "Гр~y~ппа", cmPickGroup);
    lines_[kStudent] = input(TRect(40, 20, 55, 21));
    button(TRect(29, 20, 41, 22), "~C~тудент", cmPickStudent);
    button(TRect(55, 20, 67, 22), "Жу~p~нал", cmShowRegister);
    TButton* addButton = button(TRect(67, 12, 79, 14), "Дoбавить", cmAddItem);
    TButton* deleteButton = button(TRect(67, 14, 79, 16), "Уд~a~лить", cmDeleteItem);
    TButton* renameButton = button(TRect(67, 16, 79, 18), "Редаkтoр", cmRenameItem);
    auto* bar = insert(std::make_unique<TScrollBar>(TRect(77, 4, 78, 11)));
    list_ = insert(std::make_unique<TPickList>(TRect(2, 4, 77, 11), bar, [this] { pick(); }));
    button(TRect(68, 18, 79, 20), "~H~elp", cmPanelHelp);
    button(TRect(62, 12, 67, 16), "~R~", cmLock);

    unlockedGroup_ = {testButton, lines_[kTest], addButton, deleteButton, renameButton};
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
    switch (event.message.command) {
        case cmPassword:
            submitPassword();
            break;
        case cmPickGroup:
            showList(kGroup);
            break;
        case cmPickStudent:
            showList(kStudent);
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
        case cmPickSubject:
            showList(kSubject);
            break;
        case cmPickTopic:
            showList(kTopic);
            break;
        case cmPickLesson:
            showList(kLesson);
            break;
        case cmPickTest:
            showList(kTest);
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
    Notice notice;
    notice.tmTitle = title;
    notice.tmText = text;
    notice.winText = text;
    setup_.notices.report(notice);
}

// ---- the choice ------------------------------------------------------------------------------

int TControlPanel::nibble(Level level) const {
    const int word = inCatalogue(level) ? state().currentCode : state().currentStudent;
    return (word >> shiftOf(level)) & 0xF;
}

void TControlPanel::setNibble(Level level, int value) {
    const int shift = shiftOf(level);
    const int mask = ~(0xF << shift);
    if (inCatalogue(level))
        state().currentCode =
            static_cast<CatalogueCode>((state().currentCode & mask) | (value << shift));
    else
        state().currentStudent =
            static_cast<StudentCode>((state().currentStudent & mask) | (value << shift));
}

int TControlPanel::slotCode(Level level, int slot) const {
    int word = inCatalogue(level) ? state().currentCode : state().currentStudent;
    for (int l = level; l <= chainEnd(level); ++l) {
        const int shift = shiftOf(static_cast<Level>(l));
        word = (word & ~(0xF << shift)) | ((l == level ? slot : 0xF) << shift);
    }
    return word;
}

std::string TControlPanel::nameAt(Level level, int slot) {
    const int c = slotCode(level, slot);
    Catalogue& catalogue = setup_.session.catalogue;
    Register& journal = setup_.session.journal;
    switch (level) {
        case kSubject:
            return catalogue.subjectName(static_cast<CatalogueCode>(c));
        case kTopic:
            return catalogue.topicName(static_cast<CatalogueCode>(c));
        case kLesson:
            return catalogue.lessonName(static_cast<CatalogueCode>(c));
        case kTest:
            return catalogue.testName(static_cast<CatalogueCode>(c));
        case kGroup:
            return journal.groupName(static_cast<StudentCode>(c));
        default:
            return journal.studentName(static_cast<StudentCode>(c));
    }
}

void TControlPanel::writeName(Level level, int slot, const std::string& name) {
    const int c = slotCode(level, slot);
    Catalogue& catalogue = setup_.session.catalogue;
    Register& journal = setup_.session.journal;
    switch (level) {
        case kSubject:
            catalogue.setSubjectName(static_cast<CatalogueCode>(c), name);
            break;
        case kTopic:
            catalogue.setTopicName(static_cast<CatalogueCode>(c), name);
            break;
        case kLesson:
            catalogue.setLessonName(static_cast<CatalogueCode>(c), name);
            break;
        case kTest:
            catalogue.setTestName(static_cast<CatalogueCode>(c), name);
            break;
        case kGroup:
            journal.setGroupName(static_cast<StudentCode>(c), name);
            break;
        default:
            journal.setStudentName(static_cast<StudentCode>(c), name);
            break;
    }
}

TControlPanel::Level TControlPanel::levelOfField(int field) {
    for (int l = 0; l < kLevelCount; ++l)
        if (kLevels[l].field == field) return static_cast<Level>(l);
    return kLevelCount;
}

TControlPanel::Level TControlPanel::levelOf(ListLevel level) {
    switch (level) {
        case ListLevel::Subject:
            return kSubject;
        case ListLevel::Topic:
            return kTopic;
        case ListLevel::Lesson:
            return kLesson;
        case ListLevel::Test:
            return kTest;
        case ListLevel::Group:
            return kGroup;
        case ListLevel::Student:
            return kStudent;
    }
    return kSubject;
}

// ---- commands --------------------------------------------------------------------------------

void TControlPanel::showList(Level level) {
    state().reportShown = false;
    state().currentField = kLevels[level].field;
    for (int l = level; l <= chainEnd(level); ++l) {
        setNibble(static_cast<Level>(l), 0xF);
        lines_[l]->setData("");
    }
    if (!headsChain(level) && nibble(static_cast<Level>(level - 1)) == 0xF) {
        report(kAttention, kLevels[level].beforeParent);
        showList(static_cast<Level>(level - 1));
        return;
    }
    std::vector<std::string> rows;
    {
        CollapsingNotices::Scope once(setup_.notices);
        for (int slot = 0; slot < kLevels[level].rows; ++slot) rows.push_back(nameAt(level, slot));
    }
    list_->newList(std::move(rows));
}

void TControlPanel::pick() {
    if (state().reportShown) return;
    const int row = list_->focusedItem();
    std::string text = list_->getText(row).substr(0, kPickedTextMax);
    if (text.empty() || text.front() == ' ') {
        report(kAttention, "А выбирать-то нечего...");
        return;
    }
    const Level level = levelOfField(state().currentField);
    if (level == kLevelCount) return;
    setNibble(level, row);
    lines_[level]->setData(text);
}

void TControlPanel::cancelChoice() {
    const Level level = levelOfField(state().currentField);
    if (level == kLevelCount) return;
    if (level == kSubject) {
        lines_[level]->setData(" ");
        state().currentCode = kNoCode;
        return;
    }
    lines_[level]->setData("");
    if (level == kGroup) {
        state().currentStudent = kNoStudent;
        return;
    }
    for (int l = level; l <= chainEnd(level); ++l) setNibble(static_cast<Level>(l), 0xF);
}

void TControlPanel::addItem() {
    if (!state().devUnlocked) return;
    const Level level = levelOfField(state().currentField);
    if (level == kLevelCount) return;
    const std::string text = lines_[level]->getData();
    Catalogue& catalogue = setup_.session.catalogue;
    Register& journal = setup_.session.journal;
    switch (level) {
        case kSubject:
            catalogue.addSubject(text);
            break;
        case kTopic:
            catalogue.addTopic(state().currentCode, text);
            break;
        case kLesson:
            catalogue.addLesson(state().currentCode, text);
            break;
        case kTest:
            catalogue.addTest(state().currentCode, text);
            break;
        case kGroup:
            journal.addGroup(text);
            break;
        default:
            journal.addStudent(state().currentStudent, text);
            break;
    }
}

void TControlPanel::renameItem() {
    if (!state().devUnlocked) return;
    const Level level = levelOfField(state().currentField);
    if (level == kLevelCount) return;
    const LevelInfo& info = kLevels[level];
    const std::string text = lines_[level]->getData();
    if (text.empty()) {
        if (level == kLesson || level == kTest)
            messageBox(cp866("Не задано новое название"), mfWarning | mfOKButton);
        else
            report(kEditError, "Не задано новое название");
        return;
    }
    if (text.size() > info.longest) {
        report(info.tooLongTitle, info.tooLong);
        return;
    }
    bool taken = false;
    {
        CollapsingNotices::Scope once(setup_.notices);
        for (int slot = 0; slot < info.rows && !taken; ++slot) taken = nameAt(level, slot) == text;
    }
    if (taken) {
        report(kAttention, info.taken);
        return;
    }
    const int row = list_->focusedItem();
    writeName(level, row, text);
    showList(level);
    setNibble(level, row);
}

void TControlPanel::deleteItem() {
    if (!state().devUnlocked) return;
    const std::uint16_t answer =
        msgBox(TRect(0, 0, 0, 0), cp866(kAttention), cp866(" Подтвердите удаление - ОК"),
               mfOKButton | mfCancelButton);
    if (answer != mfOKButton) return;
    const Level level = levelOfField(state().currentField);
    if (level == kLevelCount) return;
    const int row = list_->focusedItem();
    const int shift = shiftOf(level);
    const int word = inCatalogue(level) ? state().currentCode : state().currentStudent;
    const int c = (word & ~(0xF << shift)) | (row << shift);
    if (nibble(level) == row) setNibble(level, 0xF);
    Catalogue& catalogue = setup_.session.catalogue;
    Register& journal = setup_.session.journal;
    switch (level) {
        case kSubject:
            catalogue.deleteSubject(static_cast<CatalogueCode>(c));
            break;
        case kTopic:
            catalogue.deleteTopic(static_cast<CatalogueCode>(c));
            break;
        case kLesson:
            catalogue.deleteLesson(static_cast<CatalogueCode>(c));
            break;
        case kTest:
            catalogue.deleteTest(static_cast<CatalogueCode>(c));
            break;
        case kGroup:
            journal.deleteGroup(static_cast<StudentCode>(c));
            break;
        default:
            journal.deleteStudent(static_cast<StudentCode>(c));
            break;
    }
}

void TControlPanel::resetChoice() {
    list_->newList({""});
    state().reportShown = false;
    for (TInputLine* line : lines_) line->setData("");
    password_->setData("");
    state().currentCode = kNoCode;
    state().currentStudent = kNoStudent;
}

void TControlPanel::submitPassword() {
    std::string typed = password_->getData().substr(0, PasswordSetting::kLength + 1);
    const bool rightLength = typed.size() == PasswordSetting::kLength;
    const bool right = rightLength && setup_.password.matches(cp::cp866ToUtf8(typed));
    std::fill(typed.begin(), typed.end(), '\0');
    if (!rightLength) return;
    if (!right) {
        password_->setData("");
        state().devUnlocked = false;
        return;
    }
    resetChoice();
    setUnlockedGroup(true);
    state().devUnlocked = true;
}

void TControlPanel::lock() {
    state().devUnlocked = false;
    state().reportShown = false;
    setUnlockedGroup(false);
    resetChoice();
}

void TControlPanel::runMode() {
    state().workMode = modes_->getData();
    Session& session = setup_.session;
    const ModeRunners& modes = setup_.modes;
    switch (state().workMode) {
        case kModeDevelopment:
            if (!state().devUnlocked) return;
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
    state().reportShown = true;
    auto lines = buildProgressReport(setup_.session.journal, setup_.session.catalogue, state());
    if (lines) list_->newList(std::move(*lines));
}

void TControlPanel::showHelp() {
    TProgram* app = TProgram::application();
    if (!app) return;
    const TRect bounds(5, 5, 71, 20);
    const std::string title = cp866("Помощь");
    std::error_code ec;
    const auto& files = setup_.helpFiles;
    auto found = std::find_if(files.begin(), files.end(), [&](const auto& p) {
        return std::filesystem::is_regular_file(p, ec);
    });
    // With no guide anywhere the dialog shows its own notice for the knowledge base's file.
    THelpDialog dialog(bounds, title, found == files.end() ? "help.txt" : found->string());
    app->desktop()->execView(dialog);
}

}  // namespace klio::textmode
