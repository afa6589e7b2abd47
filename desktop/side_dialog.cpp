/*
 * Helpers that the small dialogs call to place themselves and fill their picture buttons. Each one
 * returns quietly when the parent or the control is missing.
 */
#include "desktop/side_dialog.h"

#include <QPainter>

#include "desktop/emblem.h"
#include "gui/buttons.h"

namespace klio::desktop {

void placeOver(gui::Dialog& dialog, QWidget* parent, int x, int y) {
    if (!parent) return;
    // Dialog units become pixels first, and then the point in the parent's client area becomes a
    // screen position.
    dialog.move(parent->mapToGlobal(QPoint(dialog.units().x(x), dialog.units().y(y))));
}

void showDecoration(gui::Dialog& dialog, int id) {
    auto* picture = dialog.controlAs<gui::PictureButton>(id);
    if (!picture) return;
    const QSize size = picture->size();
    picture->setPicture(emblem(std::min(size.width(), size.height())));
    picture->setFocusPolicy(Qt::NoFocus);
}

void showActionMark(gui::Dialog& dialog, int id) {
    auto* button = dialog.controlAs<gui::PictureButton>(id);
    if (!button) return;
    const int side = button->width();
    QPixmap mark(side, side);
    mark.fill(Qt::transparent);
    QPainter p(&mark);
    p.setRenderHint(QPainter::Antialiasing);
    // The mark is inset 2 px on each side, so a 40 px button gets a 36 by 36 mark.
    gui::drawGlyph(p, gui::Glyph::Ok, QRectF(2, 2, side - 4, side - 4), true);
    p.end();
    button->setPicture(mark);
}

}  // namespace klio::desktop
