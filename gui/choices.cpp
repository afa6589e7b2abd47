/*
 * Paints radio buttons, check boxes and static texts in the chiselled look. A ChoiceButton draws
 * its indicator box first, then its marked text just past the box, then a dotted focus frame. A
 * StaticText wraps its marked text through chisel::text and repaints when that text changes.
 */
#include "gui/choices.h"

#include <QPainter>

#include "gui/chisel.h"

namespace klio::gui {
namespace {

constexpr int kGap = 4;

}  // namespace

ChoiceButton::ChoiceButton(Shape shape, const QString& markedText, QWidget* parent)
    : QAbstractButton(parent), shape_(shape), marked_(markedText) {
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    // Radio buttons of one dialog behave as one group; see Dialog::setChecked for clearing it.
    setAutoExclusive(shape == Shape::Radio);
}

void ChoiceButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The box is two pixels shorter than either the widget or the font's line height, whichever is
    // less, and is centred vertically at x = 1.
    const int side = std::min(height() - 2, fontMetrics().height() - 2);
    const QRect box(1, (height() - side) / 2, side, side);
    const QColor mark = isEnabled() ? chisel::kDark : chisel::kShadow;
    if (shape_ == Shape::Radio) {
        p.setRenderHint(QPainter::Antialiasing);
        const QPointF c = QRectF(box).center();
        const qreal r = side / 2.0;
        // The corners lie on the midpoints of the box's edges. The outline is drawn in shadow,
        // then the right-to-bottom and bottom-to-left edges are redrawn light, so the diamond
        // looks recessed.
        const QPolygonF diamond{QPointF(c.x(), c.y() - r), QPointF(c.x() + r, c.y()),
                                QPointF(c.x(), c.y() + r), QPointF(c.x() - r, c.y())};
        p.setBrush(isDown() ? chisel::kShadow : chisel::kFace);
        p.setPen(QPen(chisel::kShadow, 1.5));
        p.drawPolygon(diamond);
        p.setPen(QPen(chisel::kLight, 1.5));
        p.drawLine(diamond[1], diamond[2]);
        p.drawLine(diamond[2], diamond[3]);
        if (isChecked()) {
            // The checked mark is a diamond at 45% of the radius: a side of 12 gives r = 6 and k =
            // 2.7.
            const qreal k = r * 0.45;
            p.setPen(Qt::NoPen);
            p.setBrush(mark);
            p.drawPolygon(QPolygonF{QPointF(c.x(), c.y() - k), QPointF(c.x() + k, c.y()),
                                    QPointF(c.x(), c.y() + k), QPointF(c.x() - k, c.y())});
        }
        p.setRenderHint(QPainter::Antialiasing, false);
    } else {
        p.fillRect(box, isEnabled() ? chisel::kLight : chisel::kFace);
        chisel::sunken(p, box, 1);
        if (isChecked()) {
            p.setRenderHint(QPainter::Antialiasing);
            // The tick's pen is side/7 wide, but never under 1.5. The tick runs from the left
            // middle of the box inset by 20%, down to its bottom centre, and on to its top right.
            p.setPen(QPen(mark, std::max(1.5, side / 7.0)));
            const QRectF in =
                QRectF(box).adjusted(side * 0.2, side * 0.2, -side * 0.2, -side * 0.2);
            p.drawLine(QPointF(in.left(), in.center().y()), QPointF(in.center().x(), in.bottom()));
            p.drawLine(QPointF(in.center().x(), in.bottom()), in.topRight());
            p.setRenderHint(QPainter::Antialiasing, false);
        }
    }
    const QRect textBox = rect().adjusted(box.right() + kGap, 0, 0, 0);
    chisel::text(p, textBox, Qt::AlignLeft | Qt::AlignVCenter, marked_, isEnabled());
    if (hasFocus()) {
        // Only the outline: the brush may still hold the radio's filled mark.
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(chisel::kDark, 1, Qt::DotLine));
        // The frame spans the union of both measures of the text. It is widened a pixel to each
        // side and clipped so that it stays inside the widget.
        const QRect used = p.boundingRect(textBox, Qt::AlignLeft | Qt::AlignVCenter, text());
        p.drawRect(fontMetrics()
                       .boundingRect(textBox,
                                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic,
                                     marked_)
                       .united(used)
                       .adjusted(-1, 0, 1, -1)
                       .intersected(rect().adjusted(0, 0, -1, -1)));
    }
}

StaticText::StaticText(const QString& markedText, QWidget* parent)
    : QWidget(parent), marked_(markedText) {
    setFocusPolicy(Qt::NoFocus);
}

void StaticText::setMarkedText(const QString& text) {
    marked_ = text;
    update();
}

void StaticText::paintEvent(QPaintEvent*) {
    QPainter p(this);
    chisel::text(p, rect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, marked_, isEnabled());
}

}  // namespace klio::gui
