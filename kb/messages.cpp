/*
 * Builds the Notice values the knowledge base shows for its errors. Each Notice holds a title, two
 * editions of the text (tmText and winText), an optional caption and an icon. Level-dependent
 * notices choose their wording either by a switch or from four-entry arrays indexed by the level.
 * withCause appends the cause of an errno value, which causeOf describes, to both editions.
 */
#include "kb/messages.h"

#include <array>
#include <cerrno>
#include <cstring>

namespace klio::kbmsg {
namespace {

constexpr const char* kMessage = "Сообщение";
constexpr const char* kAttention = "Внимание!";
constexpr const char* kOverflow = "Переполнение";

// The level's underlying value is used directly as an array index. Every array here has four
// entries, so a level must map to 0 through 3.
std::size_t index(Level level) {
    return static_cast<std::size_t>(level);
}

// Same text in both editions, no caption.
Notice plain(std::string title, std::string text, WinIcon icon) {
    // The same text is copied into both editions, and the caption is left empty.
    return Notice{std::move(title), text, text, std::nullopt, icon};
}

}  // namespace

// The Test level gets its own title and caption. Every other level uses kMessage for both the
// title and the caption.
Notice nameTooLong(Level level) {
    if (level == Level::Test)
        return Notice{"Ошибка!", "Слишком длинное имя", "Слишком длинное имя", "Ошибка",
                      WinIcon::Stop};
    return Notice{kMessage, "Слишком длинное имя", "Слишком длинное имя", kMessage, WinIcon::Stop};
}

Notice cannotOpenForWriting(const std::string& fileName) {
    return plain(kMessage, "Не могу открыть файл " + fileName, WinIcon::Stop);
}

Notice cannotOpenForReading(const std::string& fileName) {
    return plain(kMessage, "Не могу открыть файл " + fileName, WinIcon::Exclamation);
}

Notice topicWithoutSubject() {
    return plain(kAttention, "Вы пытаетесь выбрать тему при невыбранном предмете", WinIcon::Stop);
}

Notice lessonWithoutTopic() {
    return plain("Внимание", "Вы пытаетесь выбрать урок при невыбранной теме", WinIcon::Stop);
}

Notice badCode() {
    return plain(kMessage, "Некорректный код", WinIcon::Stop);
}

// The default branch covers every level other than Topic and Lesson, Subject and Test included.
Notice parentNotChosen(Level level) {
    switch (level) {
        case Level::Topic:
            return plain(kAttention, "Не выбран предмет", WinIcon::Stop);
        case Level::Lesson:
            return plain(kMessage, "Не выбрана тема", WinIcon::Stop);
        default:
            return plain(kMessage, "Не выбран урок", WinIcon::Stop);
    }
}

Notice badNameLength(Level level) {
    static const std::array<const char*, 4> kWhat = {"предмета", "темы", "урока", "теста"};
    return plain(kMessage, std::string("Слишком короткое или длинное имя ") + kWhat[index(level)],
                 WinIcon::Stop);
}

// The two editions are worded differently: tmText takes its word from kTm and winText from kWin,
// each at the same level index.
Notice duplicateName(Level level) {
    static const std::array<const char*, 4> kTm = {"Предмет", "Тема", "Урок", "Тест"};
    static const std::array<const char*, 4> kWin = {"предмета", "темы", "урока", "теста"};
    return Notice{kMessage,
                  std::string("Больше фантазии! ") + kTm[index(level)] + " с таким именем уже есть",
                  std::string("Дублированное название ") + kWin[index(level)], std::nullopt,
                  WinIcon::Information};
}

// Unlike plain, this notice sets a caption, the same overflow word used as the title.
Notice noFreeSlot(Level level) {
    static const std::array<const char*, 4> kWhat = {"предметов", "тем", "уроков", "тестов"};
    const std::string text = std::string("Больше ") + kWhat[index(level)] + " добавить нельзя";
    return Notice{kOverflow, text, text, kOverflow, WinIcon::Information};
}

Notice nothingToDelete(Level level) {
    switch (level) {
        case Level::Subject:
            return plain(kMessage, "Не выбран предмет", WinIcon::Exclamation);
        case Level::Topic:
            return plain(kMessage, "Не выбрана тема", WinIcon::Exclamation);
        case Level::Lesson:
            return plain(kAttention, "Не выбран урок", WinIcon::Exclamation);
        default:
            return plain(kMessage, "Не выбран тест", WinIcon::Exclamation);
    }
}

// Every level other than Subject and Topic, Lesson and Test included, gets the default text.
Notice childrenFirst(Level level) {
    switch (level) {
        case Level::Subject:
            return Notice{kAttention, "Сначала удалите из предмета темы",
                          "Удаление возможно при пустом списке тем", std::nullopt,
                          WinIcon::Information};
        case Level::Topic:
            return Notice{kMessage, "Сначала удалите из темы уроки",
                          "Удаление возможно при пустом списке уроков", std::nullopt,
                          WinIcon::Information};
        default:
            return Notice{kMessage, "Сначала удалите из урока тесты",
                          "Удаление возможно при пустом списке тестов", std::nullopt,
                          WinIcon::Information};
    }
}

Notice cannotWrite(const std::string& fileName) {
    return plain(kMessage, "Не могу записать файл " + fileName, WinIcon::Stop);
}

// Error 0 returns the notice unchanged. Otherwise ": " and the cause go onto both editions. For
// example, withCause(cannotWrite("urok.txt"), ENOSPC) ends both texts with "urok.txt: диск
// заполнен".
Notice withCause(Notice notice, int error) {
    if (error == 0) return notice;
    const std::string cause = ": " + causeOf(error);
    notice.tmText += cause;
    notice.winText += cause;
    return notice;
}

// The common errno values map to fixed phrases, with EACCES and EPERM sharing one and ENOSPC and
// EDQUOT another. Any other value falls back to strerror, whose text depends on the C library's
// locale.
std::string causeOf(int error) {
    switch (error) {
        case EACCES:
        case EPERM:
            return "нет прав доступа";
        case EROFS:
            return "диск только для чтения";
        case ENOSPC:
        case EDQUOT:
            return "диск заполнен";
        case EFBIG:
            return "файл достиг предельного размера";
        case ENOENT:
            return "файла нет";
        case EISDIR:
            return "это каталог, а не файл";
        case ELOOP:
            return "это символическая ссылка, а не файл";
        case EIO:
            return "ошибка ввода-вывода";
        default:
            return std::strerror(error);
    }
}

// Same layout as cannotWrite: the message title, the file name at the end of the text, and the
// Stop icon.
Notice cannotRead(const std::string& fileName) {
    return plain(kMessage, "Не могу прочитать файл " + fileName, WinIcon::Stop);
}

// The file name goes in the middle of the sentence, so withCause would add its cause after the
// retry advice.
Notice busy(const std::string& fileName) {
    return plain(kMessage, "Файл " + fileName + " занят другой программой, попробуйте позже",
                 WinIcon::Stop);
}

}  // namespace klio::kbmsg
