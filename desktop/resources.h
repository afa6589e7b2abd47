#pragma once
// The dialog resources of klio: the main dialog, the About box, the help window and the
// compaction dialog, the knowledge-base choice and the export.

#include "gui/resource.h"

namespace klio::desktop {

extern const gui::DialogSpec kMainDialog;
extern const gui::DialogSpec kAboutBox;
extern const gui::DialogSpec kHelpWindow;
extern const gui::DialogSpec kResortDialog;
extern const gui::DialogSpec kBaseDialog;
extern const gui::DialogSpec kExportDialog;

}  // namespace klio::desktop
