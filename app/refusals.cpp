#include "app/refusals.h"

#include <array>
#include <cstddef>

namespace klio::app::refusals {
namespace {

constexpr const char* kAttention = "Внимание!";
// The first letter is a Latin O, as in every text-mode box of this title.
constexpr const char* kTmEditError = "Oшибка редактирования";
constexpr const char* kWinEditError = "Ошибка редактирования";

// The words of each level, in chain order.
struct LevelWords {
    const char* tmTooLong;
    const char* winTooLong;
    const char* tmTaken;
    const char* winTaken;
    const char* tmParentFirst;   // nullptr: the level heads its chain
    const char* winParentFirst;  // nullptr: the level heads its chain
};

constexpr std::array<LevelWords, kLevelCount> kWords{{
    {"Слишком длинное имя предмета", "Слишком длинное имя предмета",
     "Больше фантазии! Предмет с таким именем уже есть", "Дублирование названия предмета", nullptr,
     nullptr},
    {"Слишком длинное имя темы", "Слишком длинное имя темы",
     "Больше фантазии! Тема с таким именем уже есть", "Дублирование названия темы",
     "Нельзя выбирать тему раньше предмета", "Выбор темы доступен после выбора предмета"},
    {"Слишком длинное имя урока", "Слишком длинное название урока",
     "Больше фантазии! Урок с таким именем уже есть", "Дублирование названия урока",
     "Нельзя выбирать урок раньше темы", "Выбор урока доступен после выбора темы"},
    {"Слишком длинное имя теста", "Слишком длинное название теста",
     "Больше фантазии! Тест с таким именем уже есть", "Дублирование названия теста",
     "Нельзя выбирать тест раньше урока", "Выбор теста доступен после выбора урока"},
    {"Слишком длинное имя группы", "Слишком длинное название группы",
     "Больше фантазии! Группа с таким именем уже есть", "Дублирование названия группы", nullptr,
     nullptr},
    {"Слишком длинное имя студента", "Слишком длинное имя студента",
     "Больше фантазии! Студент с таким именем уже есть", "Дублирование имени студента",
     "Нельзя выбирать студента раньше группы", "Выбор студента доступен после выбора группы"},
}};

const LevelWords& wordsOf(Level level) {
    return kWords[static_cast<std::size_t>(level)];
}

Notice notice(const char* tmTitle, const char* tmText, const char* winText,
              std::optional<std::string> winCaption, std::optional<WinIcon> winIcon) {
    return Notice{tmTitle, tmText, winText, std::move(winCaption), winIcon};
}

}  // namespace

Notice parentFirst(Level level) {
    // A level that heads its chain has no parent to choose first, and nothing to say.
    const LevelWords& words = wordsOf(level);
    if (!words.tmParentFirst) return notice("", "", "", std::nullopt, std::nullopt);
    return notice(kAttention, words.tmParentFirst, words.winParentFirst, "Неверный выбор",
                  std::nullopt);
}

Notice nothingToPick() {
    return notice(kAttention, "А выбирать-то нечего...", "Выбираемая строка списка пуста",
                  std::nullopt, WinIcon::Information);
}

std::optional<Notice> renameRefused(RenameCheck check, Level level) {
    const LevelWords& words = wordsOf(level);
    switch (check) {
        case RenameCheck::Empty: {
            Notice n = notice(kTmEditError, "Не задано новое название", "Новое название не введено",
                              kWinEditError, WinIcon::Exclamation);
            n.tmPlainBox = level == Level::Lesson || level == Level::Test;
            return n;
        }
        case RenameCheck::TooLong:
            return notice(level == Level::Subject ? kTmEditError : kAttention, words.tmTooLong,
                          words.winTooLong, std::nullopt, WinIcon::Stop);
        case RenameCheck::Taken:
            return notice(kAttention, words.tmTaken, words.winTaken, std::nullopt,
                          WinIcon::Information);
        case RenameCheck::NoRow:
            // A row of the progress report, or none: the text edition's list always has one
            // focused, so only the desktop edition has something to say.
            return notice("", "", "До редактирования выберите элемент списка", std::nullopt,
                          WinIcon::Information);
        case RenameCheck::Ok:
            break;
    }
    return std::nullopt;
}

Notice passwordLocked(const std::string& reason) {
    return Notice{kAttention, reason, reason, std::nullopt, WinIcon::Stop};
}

Notice nothingToDevelop() {
    return notice(kAttention, "Выберите тест или урок для разработки",
                  "Выберите тест или урок для разработки", std::nullopt, WinIcon::Information);
}

Notice noStudent() {
    constexpr const char* kText =
        "Выберите группу и себя в группе для тестирования на оценку с занесением в журнал";
    return notice(kAttention, kText, kText, "", WinIcon::Stop);
}

Notice tooFewTests() {
    constexpr const char* kText = "Отсутствует необходимое количество тестов по этому уроку";
    return notice(kAttention, kText, kText, "Дефицит", WinIcon::Exclamation);
}

std::optional<Notice> studyRefused(StudyPlan::Refusal refusal) {
    switch (refusal) {
        case StudyPlan::Refusal::NotReady: {
            constexpr const char* kText = "Этот урок пока не готов к встрече с Вами";
            return notice(kAttention, kText, kText, "К сведению...", WinIcon::Information);
        }
        case StudyPlan::Refusal::NothingChosen:
            return notice(kAttention, "А не выбрали бы Вы хоть что-нибудь, а?",
                          "Не задан вид работы или предметная область", "Конкретизируйте выбор",
                          WinIcon::Exclamation);
        case StudyPlan::Refusal::None:
            break;
    }
    return std::nullopt;
}

Notice viewerMissing() {
    // The text edition shows lessons in its own window.
    return notice("", "", "Программа просмотра уроков \"viewer\" не найдена", std::nullopt,
                  WinIcon::Stop);
}

Notice lessonNotShown() {
    return notice("", "",
                  "Урок не удалось показать: нет места для его файла или программа просмотра не "
                  "запускается",
                  std::nullopt, WinIcon::Stop);
}

Notice badTestTime() {
    constexpr const char* kText = "Время для теста задано не верно.";
    return notice(kAttention, kText, kText, std::nullopt, WinIcon::Exclamation);
}

Notice tooBigForEditor(bool test) {
    // The desktop edition's editors take any stored length.
    return notice(kAttention,
                  test ? "Тест слишком велик для редактора." : "Урок слишком велик для редактора.",
                  "", std::nullopt, WinIcon::Exclamation);
}

std::optional<Notice> exportRefused(CatalogueCode chosen) {
    // Only the desktop edition exports; kliokb names what it exports on its command line.
    if (code::hasSubject(chosen)) return std::nullopt;
    return notice("", "", "Не указана предметная область", std::nullopt, WinIcon::Stop);
}

}  // namespace klio::app::refusals
