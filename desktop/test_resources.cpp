/*
 * Static layout tables, in dialog units, for the answering dialog and the two authoring dialogs.
 * They are keyed by the control ids, and ShowTest hands its table to gui::Dialog to build the
 * window.
 */
#include "desktop/test_resources.h"

#include <array>

#include "desktop/ids.h"
#include "desktop/test_ids.h"

namespace klio::desktop {
namespace {

using gui::ControlSpec;
using gui::Glyph;
using enum gui::ControlKind;

constexpr const char* kArial = "Arial Cyr";
// Multi-line and read-only: text the student reads but cannot change, such as the origin, the task
// and the hint or reference pane.
constexpr unsigned kPane = gui::kMultiLine | gui::kReadOnly;

// The task and the unit label are the same in both test dialogs.
constexpr const char* kTaskLabel = "ТЕСТИРУЮЩЕЕ ЗАДАНИЕ";
constexpr const char* kTimeLabel = "Лимит времени на подготовку";
constexpr const char* kSecondsLabel = "cek";  // Latin letters

// The rows leave a gap at y 169 to 183, since the seconds edit ends at 168 and the buttons start
// at 184. ShowTest places the time bar there at y 172 with a height of 7.
constexpr std::array kShowTestControls = {
    ControlSpec{id::kAnswerOrigin, Edit, nullptr, 8, 5, 294, 30, kPane},
    ControlSpec{id::kUnnamed, Static, kTaskLabel, 10, 39, 86, 8},
    ControlSpec{id::kAnswerTask, Edit, nullptr, 7, 49, 151, 102, kPane},
    ControlSpec{id::kUnnamed, Static, "ОТВЕT", 164, 39, 23, 8},  // Latin T
    ControlSpec{id::kAnswerField, Edit, nullptr, 163, 49, 139, 70, gui::kMultiLine},
    ControlSpec{id::kAnswerPaneLabel, Static, "ПОДСКАЗКА", 165, 125, 95, 8},
    ControlSpec{id::kAnswerPane, Edit, nullptr, 163, 137, 139, 75, kPane},
    ControlSpec{id::kUnnamed, Static, kTimeLabel, 7, 157, 100, 10},
    ControlSpec{id::kAnswerSeconds, Edit, nullptr, 111, 156, 19, 12, gui::kReadOnly},
    ControlSpec{id::kUnnamed, Static, kSecondsLabel, 133, 157, 16, 9},
    // OK and the close button after the verdict share a place, each the default while shown, so
    // that Ctrl+Enter hands the answer in and Enter then goes on.
    ControlSpec{id::kAnswerCheck, GlyphButton, "&OK", 55, 184, 52, 20, gui::kDefault, Glyph::Ok},
    ControlSpec{id::kAnswerClose, GlyphButton, "&Закрыть", 55, 184, 52, 20, gui::kDefault,
                Glyph::Abort},
    ControlSpec{id::kAnswerHint, GlyphButton, "&Подсказка", 200, 164, 66, 20, gui::kPlain,
                Glyph::Help},
    ControlSpec{id::kAnswerVerdict, Static, nullptr, 23, 210, 121, 8},
};

// Only the lesson text is editable; the origin above it is a read-only pane.
constexpr std::array kMakeUrokControls = {
    ControlSpec{id::kLessonOrigin, Edit, nullptr, 7, 1, 283, 21, kPane},
    ControlSpec{id::kLessonText, Edit, nullptr, 7, 24, 284, 169, gui::kMultiLine},
    ControlSpec{id::kOk, GlyphButton, "&OK", 133, 198, 32, 21, gui::kDefault, Glyph::Ok},
};

// Uses the same grid as the answering dialog, with the answer and hint panes in the same places
// but editable. It adds the time edit and two check boxes.
constexpr std::array kMakeTestControls = {
    ControlSpec{id::kTestOrigin, Edit, nullptr, 8, 5, 294, 30, kPane},
    ControlSpec{id::kUnnamed, Static, kTaskLabel, 10, 39, 86, 8},
    ControlSpec{id::kTestTask, Edit, nullptr, 7, 49, 151, 102, gui::kMultiLine},
    ControlSpec{id::kUnnamed, Static, "ЭТАЛОННЫЙ ОТВЕT", 164, 39, 71, 8},  // Latin T
    ControlSpec{id::kTestAnswer, Edit, nullptr, 163, 49, 139, 70, gui::kMultiLine},
    ControlSpec{id::kUnnamed, Static, "ПОДСКАЗКА", 165, 125, 41, 8},
    ControlSpec{id::kTestHint, Edit, nullptr, 163, 137, 139, 75, gui::kMultiLine},
    ControlSpec{id::kUnnamed, Static, kTimeLabel, 7, 162, 101, 10},
    ControlSpec{id::kTestTime, Edit, nullptr, 111, 161, 19, 12},
    ControlSpec{id::kUnnamed, Static, kSecondsLabel, 132, 162, 16, 10},
    ControlSpec{id::kTestHard, Check, "Тест повышенной сложности", 6, 183, 107, 10},
    ControlSpec{id::kTestReady, Check, "Готовность к эксплуатации", 6, 200, 107, 10},
    ControlSpec{id::kOk, GlyphButton, "&OK", 121, 188, 32, 20, gui::kDefault, Glyph::Ok},
};

}  // namespace

// Both test dialogs are 310 by 223 units in the same font, so their shared grid lines up. The
// lesson dialog uses a fixed-pitch font instead.
const gui::DialogSpec kShowTestDialog{"Тестирование", 310, 223, kArial, 10, kShowTestControls};
const gui::DialogSpec kMakeUrokDialog{"Разработка урока", 298, 222,
                                      "Courier New Cyr",  10,  kMakeUrokControls};
const gui::DialogSpec kMakeTestDialog{"Разработка теста", 310, 223, kArial, 10, kMakeTestControls};

}  // namespace klio::desktop
