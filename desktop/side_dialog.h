#pragma once
// What the small dialogs opened from the main dialog share: their place over it, and the
// program's picture as a decoration that takes no focus, and the tall button that carries out
// the dialog's one action.

#include <QWidget>

#include "gui/dialog.h"

namespace klio::desktop {

// Moves `dialog` to (x, y) dialog units from the top left corner of `parent`'s client area.
void placeOver(gui::Dialog& dialog, QWidget* parent, int x, int y);
// Shows the program's picture in the picture button `id`.
void showDecoration(gui::Dialog& dialog, int id);
// Draws the check mark of the picture button `id` as wide as the button.
void showActionMark(gui::Dialog& dialog, int id);

}  // namespace klio::desktop
