/*
 * Describes the controls of the main window, about box, help window, knowledge-base choice, export
 * and compaction dialogs as constant ControlSpec arrays. Each array is wrapped in an exported
 * DialogSpec with its title, font and size, and the dialog classes pass that spec to gui::Dialog.
 * Controls are reached by their id, so one id can appear in several dialogs. Labels use the usual
 * ampersand to mark the mnemonic letter that the main dialog's commands are named by.
 */
#include "desktop/resources.h"

#include <array>

#include "desktop/ids.h"

namespace klio::desktop {
namespace {

using gui::ControlKind;
using gui::ControlSpec;
using gui::Glyph;
using enum gui::ControlKind;

// Shared by the main dialog and the help window.
constexpr const char* kCourier = "Courier New Cyr";

// The mode radios start a group at the development radio, so the five of them exclude one another.
// MainDialog::readMode takes the first checked one. The password field carries the kPassword
// style.
constexpr std::array kMainControls = {
    ControlSpec{id::kBackground, ShadePanel, nullptr, -1, -1, 310, 231, gui::kRaised},
    ControlSpec{id::kPasswordButton, PushButton, "&Пароль", 5, 4, 37, 15},
    ControlSpec{id::kPasswordField, Edit, nullptr, 44, 4, 40, 15,
                gui::kPassword | gui::kAutoScroll},
    ControlSpec{id::kModeDevelopment, Radio, "&Разработка ", 87, 3, 52, 10, gui::kGroup},
    ControlSpec{id::kModeStudy, Radio, "И&зучение", 145, 3, 44, 10},
    ControlSpec{id::kModeSelfTest, Radio, "&Самотест", 195, 3, 44, 10},
    ControlSpec{id::kModeRating, Radio, "Ре&йт-Тест", 244, 3, 50, 10},
    ControlSpec{id::kModeExternal, Radio, "  Р&абота с внешними программами", 145, 15, 149, 13},
    ControlSpec{id::kList, ListBox, nullptr, 9, 30, 289, 68},
    ControlSpec{id::kSubjectButton, PushButton, "Пр&едмет", 6, 101, 37, 15},
    ControlSpec{id::kSubjectField, Edit, nullptr, 50, 102, 180, 15, gui::kAutoScroll},
    ControlSpec{id::kTopicButton, PushButton, "Те&ма", 6, 122, 37, 15},
    ControlSpec{id::kTopicField, Edit, nullptr, 50, 123, 180, 15},
    ControlSpec{id::kLessonButton, PushButton, "&Урок", 6, 143, 37, 15},
    ControlSpec{id::kLessonField, Edit, nullptr, 50, 144, 180, 15},
    ControlSpec{id::kTestButton, PushButton, "&Тест", 6, 163, 37, 15},
    ControlSpec{id::kTestField, Edit, nullptr, 50, 164, 29, 15},
    ControlSpec{id::kGroupButton, PushButton, "&Группа", 83, 164, 34, 15},
    ControlSpec{id::kGroupField, Edit, nullptr, 125, 164, 44, 15},
    ControlSpec{id::kStudentButton, PushButton, "Сту&дент", 174, 164, 34, 15},
    ControlSpec{id::kStudentField, Edit, nullptr, 214, 164, 53, 15},
    ControlSpec{id::kAdd, PushButton, "До&бавить", 260, 103, 35, 15},
    ControlSpec{id::kDelete, PushButton, "Уда&лить", 260, 121, 35, 15},
    ControlSpec{id::kReset, PushButton, "&R", 237, 103, 10, 29},
    ControlSpec{id::kCancel, GlyphButton, "&Кэнсел", 234, 139, 32, 20, gui::kPlain, Glyph::Cancel},
    ControlSpec{id::kOk, GlyphButton, "&Ок", 273, 139, 32, 20, gui::kPlain, Glyph::Ok},
    ControlSpec{id::kHelp, GlyphButton, "&Хэлп", 273, 162, 32, 20, gui::kPlain, Glyph::Help},
    ControlSpec{id::kSeparator, ShadeLine, nullptr, 0, 186, 309, 1},
    ControlSpec{id::kImportButton, PushButton, "&Импорт", 6, 191, 37, 16},
    ControlSpec{id::kImportField, Edit, nullptr, 50, 192, 182, 14, gui::kAutoScroll},
    ControlSpec{id::kExport, PushButton, "&Экспорт", 239, 191, 66, 16},
    ControlSpec{id::kKnowledgeBase, PushButton, "База з&наний", 6, 210, 130, 16},
    ControlSpec{id::kReport, PushButton, " &ЖУРНАЛ УСПЕВАЕМОСТИ ", 145, 210, 86, 16},
    ControlSpec{id::kRename, PushButton, "Редактиро&вание", 239, 210, 67, 16},
};

// The numeric ids here belong to panels and labels that no code looks up by a named id. kOk
// appears twice, so either button answers the same id.
constexpr std::array kAboutControls = {
    ControlSpec{258, ShadePanel, nullptr, 2, 3, 80, 77},
    ControlSpec{id::kPicture, PictureButton, nullptr, 6, 6, 72, 69},
    ControlSpec{id::kOk, GlyphButton, "OK", 23, 85, 32, 20, gui::kPlain, Glyph::Ok},
    ControlSpec{141, ShadePanel, nullptr, 86, 3, 82, 102},
    ControlSpec{144, Static, "  Инструментально -         исполнительная", 90, 8, 74, 17},
    ControlSpec{145, Static, "система обучения и", 92, 24, 71, 9},
    ControlSpec{146, Static, "     тестирования", 92, 32, 72, 8},
    ControlSpec{id::kVersion, Static, nullptr, 92, 88, 72, 9},
    // Below the visible area: the default button, so that Enter closes the box from anywhere.
    ControlSpec{id::kOk, PushButton, nullptr, 117, 260, 32, 14, gui::kDefault},
};

// The guide is a read-only multi-line field, and its OK button is the default.
constexpr std::array kHelpControls = {
    ControlSpec{id::kGuide, Edit, nullptr, 7, 6, 284, 187, gui::kMultiLine | gui::kReadOnly},
    ControlSpec{id::kOk, GlyphButton, "&OK", 127, 198, 32, 21, gui::kDefault, Glyph::Ok},
};

// Controls marked kUnnamed are fixed labels. The empty name statics are filled by
// ResortDialog::showNames as records are copied. The OK button shares the row of Yes and No:
// ResortDialog hides it at first, and after compaction it hides the question, its frame, Yes and
// No, then shows OK. On failure it shows the question line again with the failure text.
constexpr std::array kResortControls = {
    ControlSpec{id::kUnnamed, ShadePanel, nullptr, 6, 5, 301, 56},
    ControlSpec{id::kUnnamed, Static, "Предмет :", 12, 10, 36, 9},
    ControlSpec{id::kSubjectName, Static, nullptr, 50, 10, 252, 9},
    ControlSpec{id::kUnnamed, Static, "Тема :", 12, 22, 36, 9},
    ControlSpec{id::kTopicName, Static, nullptr, 50, 22, 252, 9},
    ControlSpec{id::kUnnamed, Static, "Урок :", 12, 34, 36, 9},
    ControlSpec{id::kLessonName, Static, nullptr, 50, 34, 252, 9},
    ControlSpec{id::kUnnamed, Static, "Тест :", 12, 46, 36, 9},
    ControlSpec{id::kTestName, Static, nullptr, 50, 46, 252, 9},
    ControlSpec{id::kQuestionFrame, ShadePanel, nullptr, 6, 67, 197, 30},
    ControlSpec{id::kQuestion, Static, "Желаете ли Вы оптимизировать данные на диске?", 12, 72, 186,
                20},
    ControlSpec{id::kYes, GlyphButton, "&Да", 211, 72, 44, 20, gui::kDefault, Glyph::Yes},
    ControlSpec{id::kNo, GlyphButton, "&Нет", 261, 72, 44, 20, gui::kPlain, Glyph::No},
    ControlSpec{id::kOk, GlyphButton, "&Ок", 236, 72, 44, 20, gui::kPlain, Glyph::Ok},
};

// kChoose is the default button here, so Enter chooses the base from the list.
constexpr std::array kBaseControls = {
    ControlSpec{id::kBasePicture, PictureButton, nullptr, 7, 7, 36, 54},
    ControlSpec{id::kList, ListBox, nullptr, 52, 7, 177, 57},
    ControlSpec{id::kChoose, PictureButton, nullptr, 239, 4, 15, 64, gui::kDefault},
};

// kGroup starts two radio groups, the export type and the encoding, so one choice in each stays
// checked independently. As in the base dialog, kChoose is the default button.
constexpr std::array kExportControls = {
    ControlSpec{id::kExportPicture, PictureButton, nullptr, 4, 3, 73, 70},
    ControlSpec{id::kFrameTop, ShadeLine, nullptr, 84, 4, 186, 1},
    ControlSpec{id::kFrameBottom, ShadeLine, nullptr, 84, 71, 186, 1},
    ControlSpec{id::kFrameLeft, ShadeLine, nullptr, 84, 4, 1, 68},
    ControlSpec{id::kFrameRight, ShadeLine, nullptr, 269, 4, 1, 68},
    ControlSpec{id::kOptionsPanel, ShadePanel, nullptr, 89, 10, 175, 55},
    ControlSpec{id::kUnnamed, Static, "Тип экспорта", 104, 14, 53, 8},
    ControlSpec{id::kUnnamed, Static, "Кодировка", 189, 15, 59, 8},
    ControlSpec{id::kOptionsColumns, ShadeLine, nullptr, 172, 12, 1, 51},
    ControlSpec{id::kOptionsRows, ShadeLine, nullptr, 90, 24, 173, 2},
    ControlSpec{id::kOneFile, Radio, "В о&дном файле", 95, 30, 70, 10, gui::kGroup},
    ControlSpec{id::kPerLesson, Radio, "В &разных файлах", 95, 47, 70, 10},
    ControlSpec{id::kOem, Radio, "&OEM", 176, 28, 32, 10, gui::kGroup},
    ControlSpec{id::kAnsi, Radio, "&ANSI", 215, 28, 32, 10},
    ControlSpec{id::kUnnamed, Static, "Каталог экспорта", 178, 39, 76, 8},
    ControlSpec{id::kExportDirectory, Edit, nullptr, 176, 48, 80, 12, gui::kAutoScroll},
    ControlSpec{id::kChoose, PictureButton, nullptr, 275, 5, 15, 63, gui::kDefault},
};

}  // namespace

// These specs have namespace scope outside the anonymous namespace, so the dialog classes can name
// them; for example, ResortDialog passes kResortDialog to its base.
const gui::DialogSpec kMainDialog{"ИНСТРУМЕНТАЛЬНО-ИСПОЛНИТЕЛЬНАЯ СИСТЕМА ОБУЧЕНИЯ И ТЕСТИРОВАНИЯ ",
                                  308,
                                  229,
                                  kCourier,
                                  10,
                                  kMainControls};
const gui::DialogSpec kAboutBox{"О программе", 173, 110, "Arial Cyr", 10, kAboutControls};
const gui::DialogSpec kHelpWindow{
    "Руководство пользователя", 298, 222, kCourier, 10, kHelpControls};
const gui::DialogSpec kBaseDialog{
    "Выбор базы знаний для работы", 264, 72, "MS Sans Serif", 8, kBaseControls};
const gui::DialogSpec kExportDialog{"Экспорт", 295, 75, "MS Sans Serif", 8, kExportControls};
const gui::DialogSpec kResortDialog{"Оптимизация данных", 313, 104,
                                    "MS Sans Serif",      8,   kResortControls};

}  // namespace klio::desktop
