#pragma once
// Command numbers of the control panel and the tags of its six name fields.

#include <cstdint>

#include "app/selection.h"

namespace klio::textmode {

enum : std::uint16_t {
    cmPassword = 199,
    cmPickGroup = 1091,
    cmPickStudent = 1092,
    cmAddItem = 1093,
    cmDeleteItem = 1096,
    cmLock = 1097,
    cmShowRegister = 1098,
    cmRenameItem = 1100,
    cmPickSubject = 1109,
    cmPickTopic = 1112,
    cmPickLesson = 1114,
    cmPickTest = 1116,
    cmPanelOK = 1998,
    cmPanelCancel = 1999,
    cmPanelHelp = 2000,
};

// Which input line the list feeds (`currentField`): the desktop edition's control ids of the same
// fields plus 1000. They are tags only and never sent as commands.
constexpr int kFieldNone = 0;
constexpr int kFieldSubject = app::fieldOf(Level::Subject, app::kTextFieldBase);
constexpr int kFieldTopic = app::fieldOf(Level::Topic, app::kTextFieldBase);
constexpr int kFieldLesson = app::fieldOf(Level::Lesson, app::kTextFieldBase);
constexpr int kFieldTest = app::fieldOf(Level::Test, app::kTextFieldBase);
constexpr int kFieldGroup = app::fieldOf(Level::Group, app::kTextFieldBase);
constexpr int kFieldStudent = app::fieldOf(Level::Student, app::kTextFieldBase);

}  // namespace klio::textmode
