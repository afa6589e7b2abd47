#pragma once
// Dialog controls, each in a header of its own. Texts are 866 bytes; a letter between tildes is
// the control's hot key.

#include "tui/button.h"
#include "tui/check_boxes.h"
#include "tui/cluster.h"
#include "tui/input_line.h"
#include "tui/label.h"
#include "tui/list_box.h"
#include "tui/list_viewer.h"
#include "tui/radio_buttons.h"
#include "tui/scroll_bar.h"
#include "tui/static_text.h"
