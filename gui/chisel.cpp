/*
 * Paints the shared chiselled look: a grey dialog palette, two-tone bevels drawn inward one ring
 * per pixel of width, raised and sunken as the same bevel with its colours swapped, and marked
 * text that is greyed and embossed when disabled.
 */
#include "gui/chisel.h"

namespace klio::gui::chisel {

QPalette dialogPalette() {
    QPalette pal;
    pal.setColor(QPalette::Window, kFace);
    pal.setColor(QPalette::Button, kFace);
    pal.setColor(QPalette::Base, kLight);
    pal.setColor(QPalette::WindowText, kDark);
    pal.setColor(QPalette::ButtonText, kDark);
    pal.setColor(QPalette::Text, kDark);
    pal.setColor(QPalette::Disabled, QPalette::Base, kFace);
    pal.setColor(QPalette::Disabled, QPalette::Text, kShadow);
    return pal;
}

void bevel(QPainter& p, QRect r, const QColor& topLeft, const QColor& bottomRight, int width) {
    // Each pass draws one ring and then shrinks r by a pixel on every side, stopping once it is a
    // pixel wide or high: width 2 on a 3×3 rect draws only one ring. The top and left lines stop a
    // pixel short, so the bottom-right colour owns the top-right and bottom-left corners.
    for (int i = 0; i < width && r.width() > 1 && r.height() > 1; ++i) {
        p.setPen(topLeft);
        p.drawLine(r.topLeft(), r.topRight() - QPoint(1, 0));
        p.drawLine(r.topLeft(), r.bottomLeft() - QPoint(0, 1));
        p.setPen(bottomRight);
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
        r.adjust(1, 1, -1, -1);
    }
}

void raised(QPainter& p, QRect r, int width) {
    bevel(p, r, kLight, kShadow, width);
}

void sunken(QPainter& p, QRect r, int width) {
    bevel(p, r, kShadow, kLight, width);
}

void text(QPainter& p, QRect r, int flags, const QString& markedText, bool enabled) {
    flags |= Qt::TextShowMnemonic;
    if (!enabled) {
        p.setPen(kLight);
        p.drawText(r.translated(1, 1), flags, markedText);
        p.setPen(kShadow);
    } else {
        p.setPen(kDark);
    }
    p.drawText(r, flags, markedText);
}

}  // namespace klio::gui::chisel
