/*
 * Draws the emblem at `side` pixels square, with every coordinate a fraction of s so that the
 * picture scales: a rounded blue ground, two book pages, ruled lines on them and a green tick
 * above.
 */
#include "desktop/emblem.h"

#include <QPainter>
#include <QPainterPath>

namespace klio::desktop {

// An open book on a blue ground with a check mark over it: study and test.
QPixmap emblem(int side) {
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = side;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x10, 0x30, 0x90));
    p.drawRoundedRect(QRectF(0, 0, s, s), s * 0.12, s * 0.12);

    QPainterPath left, right;
    left.moveTo(s * 0.50, s * 0.42);
    left.cubicTo(s * 0.38, s * 0.36, s * 0.22, s * 0.36, s * 0.12, s * 0.40);
    left.lineTo(s * 0.12, s * 0.84);
    left.cubicTo(s * 0.22, s * 0.80, s * 0.38, s * 0.80, s * 0.50, s * 0.86);
    left.closeSubpath();
    // The right page is the left one mirrored by x → s − x, so the two meet at the middle, 0.5 s.
    right = QTransform(-1, 0, 0, 1, s, 0).map(left);
    p.setBrush(QColor(0xF4, 0xF0, 0xE0));
    p.setPen(QPen(QColor(0x40, 0x40, 0x40), s / 64.0));
    p.drawPath(left);
    p.drawPath(right);
    p.setPen(QPen(QColor(0x80, 0x80, 0x80), s / 80.0));
    // Four ruled lines per page, 0.08 s apart, each sloping 0.02 s downward toward the spine.
    for (int i = 0; i < 4; ++i) {
        const qreal y = s * (0.50 + 0.08 * i);
        p.drawLine(QPointF(s * 0.18, y), QPointF(s * 0.44, y + s * 0.02));
        p.drawLine(QPointF(s * 0.56, y + s * 0.02), QPointF(s * 0.82, y));
    }
    // The tick's pen is s/11 wide, with round caps and joins so that its ends and corner stay
    // smooth at any size.
    p.setPen(QPen(QColor(0x30, 0xC0, 0x30), s / 11.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath tick;
    tick.moveTo(s * 0.32, s * 0.20);
    tick.lineTo(s * 0.46, s * 0.32);
    tick.lineTo(s * 0.72, s * 0.08);
    p.drawPath(tick);
    return pixmap;
}

}  // namespace klio::desktop
