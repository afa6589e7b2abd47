#include "gui/shade.h"

#include <QPainter>

#include "gui/chisel.h"

namespace klio::gui {

ShadePanel::ShadePanel(Shape shape, QWidget* parent) : QWidget(parent), shape_(shape) {
    setFocusPolicy(Qt::NoFocus);
    // Panels lie behind the controls drawn over them and take no clicks from them.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ShadePanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect r = rect();
    if (shape_ == Shape::Line && r.height() > r.width()) {
        // An upright line (the sides of a frame, a column rule) runs from top to bottom.
        const int x = r.left();
        p.setPen(chisel::kShadow);
        p.drawLine(x, r.top(), x, r.bottom());
        p.setPen(chisel::kLight);
        p.drawLine(x + 1, r.top(), x + 1, r.bottom());
        return;
    }
    if (shape_ == Shape::Line) {
        const int y = r.center().y();
        p.setPen(chisel::kShadow);
        p.drawLine(r.left(), y, r.right(), y);
        p.setPen(chisel::kLight);
        p.drawLine(r.left(), y + 1, r.right(), y + 1);
        return;
    }
    if (shape_ == Shape::Raised) {
        chisel::raised(p, r, 1);
    } else {
        chisel::sunken(p, r, 1);
    }
}

}  // namespace klio::gui
