#pragma once
// Command numbers of the control panel and the tags of its six name fields.

#include <cstdint>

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

// Which input line the list feeds (`currentField`). Minus 1000 these are the desktop edition's
// control ids of the same fields; they are tags only and never sent as commands.
enum : int {
    kFieldNone = 0,
    kFieldSubject = 1090,
    kFieldTopic = 1113,
    kFieldLesson = 1115,
    kFieldTest = 1117,
    kFieldGroup = 1094,
    kFieldStudent = 1095,
};

}  // namespace klio::textmode
