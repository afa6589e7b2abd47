#include "desktop/side_dialog.h"

#include "desktop/emblem.h"
#include "gui/buttons.h"

namespace klio::desktop {

void placeOver(gui::Dialog& dialog, QWidget* parent, int x, int y) {
    if (!parent) return;
    dialog.move(parent->mapToGlobal(QPoint(dialog.units().x(x), dialog.units().y(y))));
}

void showDecoration(gui::Dialog& dialog, int id) {
    auto* picture = dialog.controlAs<gui::PictureButton>(id);
    if (!picture) return;
    const QSize size = picture->size();
    picture->setPicture(emblem(std::min(size.width(), size.height())));
    picture->setFocusPolicy(Qt::NoFocus);
}

}  // namespace klio::desktop
