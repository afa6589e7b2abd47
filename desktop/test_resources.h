#pragma once
// The dialog resources of a test's answering dialog and of the lesson and test authoring dialogs.

#include "gui/resource.h"

namespace klio::desktop {

extern const gui::DialogSpec kShowTestDialog;
extern const gui::DialogSpec kMakeUrokDialog;
extern const gui::DialogSpec kMakeTestDialog;

// Where each dialog opens, in dialog units from its parent's top left corner.
struct DialogOffset {
    int x, y;
};
constexpr DialogOffset kShowTestOffset{0, 11};
constexpr DialogOffset kMakeUrokOffset{7, -20};
constexpr DialogOffset kMakeTestOffset{0, 11};

// The time bar of the answering dialog, which the resource tables cannot describe.
struct UnitRect {
    int x, y, width, height;
};
constexpr UnitRect kTimeBarRect{7, 172, 144, 7};

}  // namespace klio::desktop
