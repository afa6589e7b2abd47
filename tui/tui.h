#pragma once
// Everything a text-mode window needs.

#include "tui/app.h"
#include "tui/controls.h"
#include "tui/panes.h"
#include "tui/screen.h"
#include "tui/text.h"
#include "tui/types.h"
#include "tui/view.h"
#include "tui/window.h"
