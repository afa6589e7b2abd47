/*
 * Paints beveled push buttons on one base: ChiselButton fills the face, draws a dark border and a
 * raised or sunken bevel, then centred marked text and a focus outline. GlyphButton and
 * PictureButton reuse its frame, content area and focus drawing, adding a drawn glyph beside a
 * small label or a scaled picture. drawGlyph builds each glyph from vector shapes sized by the box
 * width.
 */
#include "gui/buttons.h"

#include <QPainter>
#include <QPainterPath>

#include "gui/chisel.h"
#include "gui/fonts.h"

namespace klio::gui {
namespace {

// Bevel width in pixels, used by both contentRect and the raised frame, so text stays inside the
// bevel.
constexpr int kBevel = 2;
constexpr int kFocusInset = 3;
constexpr int kGlyphLabelPoints = 8;

const QColor kGreen{0x00, 0x80, 0x00};
const QColor kRed{0xC0, 0x00, 0x00};
const QColor kBlue{0x00, 0x00, 0xA0};

}  // namespace

ChiselButton::ChiselButton(const QString& markedText, QWidget* parent)
    : QAbstractButton(parent), marked_(markedText) {
    // Strong focus takes both Tab and click, so the focus outline can appear.
    setFocusPolicy(Qt::StrongFocus);
}

void ChiselButton::setMarkedText(const QString& text) {
    marked_ = text;
    update();
}

QRect ChiselButton::contentRect() const {
    // Inside the border and bevel on each side: a 75x23 button gives a 69x17 area at (3,3); while
    // pressed it moves one pixel down and right, so the label seems to sink.
    QRect r = rect().adjusted(1 + kBevel, 1 + kBevel, -1 - kBevel, -1 - kBevel);
    return isDown() ? r.translated(1, 1) : r;
}

void ChiselButton::paintFrame(QPainter& p) {
    const QRect r = rect();
    p.fillRect(r, chisel::kFace);
    p.setPen(chisel::kDark);
    // A one-pixel outline spans width plus one, so the rect is shrunk by one to keep the border
    // inside the widget.
    p.drawRect(r.adjusted(0, 0, -1, -1));
    const QRect inner = r.adjusted(1, 1, -1, -1);
    if (isDown()) {
        chisel::bevel(p, inner, chisel::kShadow, chisel::kFace, 1);
    } else {
        chisel::raised(p, inner, kBevel);
    }
}

void ChiselButton::paintFocus(QPainter& p, QRect around) {
    if (!hasFocus()) return;
    // The focused button's outline doubles, so that it shows from afar, and its text is framed
    // by dots.
    p.setPen(chisel::kDark);
    p.setBrush(Qt::NoBrush);
    // A second outline one pixel inside the border doubles it.
    p.drawRect(rect().adjusted(1, 1, -2, -2));
    QPen dots(chisel::kDark, 1, Qt::DotLine);
    p.setPen(dots);
    p.setBrush(Qt::NoBrush);
    // The dotted frame is clipped to 3 pixels inside the widget, clear of border and bevel, so a
    // wide label's frame never covers them.
    p.drawRect(around.adjusted(-1, -1, 0, 0)
                   .intersected(rect().adjusted(kFocusInset, kFocusInset, -kFocusInset - 1,
                                                -kFocusInset - 1)));
}

void ChiselButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintFrame(p);
    const QRect c = contentRect();
    chisel::text(p, c, Qt::AlignCenter, marked_, isEnabled());
    paintFocus(p, c.adjusted(1, 1, -1, -1));
}

GlyphButton::GlyphButton(Glyph glyph, const QString& markedText, QWidget* parent)
    : ChiselButton(markedText, parent), glyph_(glyph) {
    // The label beside the glyph is set small, so that both fit the stock button size.
    QFont small = dialogFont(QStringLiteral("MS Sans Serif"), kGlyphLabelPoints);
    small.setBold(true);
    setFont(small);
}

void GlyphButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintFrame(p);
    const QRect c = contentRect();
    // The glyph takes a square on the left, the text the rest.
    const int side = std::min(c.height() - 4, c.width() / 3);
    const QRectF glyphBox(c.left() + 2, c.center().y() - side / 2.0, side, side);
    drawGlyph(p, glyph_, glyphBox, isEnabled());
    p.setRenderHint(QPainter::Antialiasing, false);
    // The text box runs from just right of the glyph to the content's right edge.
    const QRect textBox(static_cast<int>(glyphBox.right()) + 1, c.top(),
                        c.right() - static_cast<int>(glyphBox.right()), c.height());
    // A label wider than its place is set smaller until it fits, never cut at the edge.
    const int needed =
        fontMetrics().boundingRect(textBox, Qt::TextShowMnemonic, markedText()).width() + 2;
    if (needed > textBox.width()) {
        QFont smaller = font();
        // The point size is scaled by available over needed width: a label needing 60 pixels in a
        // 45-pixel box is set at three quarters of its size.
        smaller.setPointSizeF(font().pointSizeF() * textBox.width() / needed);
        p.setFont(smaller);
    }
    chisel::text(p, textBox, Qt::AlignCenter, markedText(), isEnabled());
    // Resets the painter to the widget font after a shrunk label.
    p.setFont(font());
    paintFocus(p, textBox.adjusted(1, 2, -1, -2));
}

PictureButton::PictureButton(QWidget* parent) : ChiselButton(QString(), parent) {}

void PictureButton::setPicture(const QPixmap& picture) {
    picture_ = picture;
    update();
}

void PictureButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintFrame(p);
    // A null picture leaves only the frame.
    if (!picture_.isNull()) {
        const QRect c = contentRect();
        // Scaled to fit the content area with its aspect ratio kept, then centred.
        const QPixmap scaled =
            picture_.scaled(c.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        p.drawPixmap(c.center() - QPoint(scaled.width() / 2, scaled.height() / 2), scaled);
    }
}

void drawGlyph(QPainter& p, Glyph glyph, QRectF r, bool enabled) {
    // Coloured parts turn to the shadow colour when the button is disabled.
    auto colour = [enabled](const QColor& c) { return enabled ? c : chisel::kShadow; };
    const qreal w = r.width();
    // A sixth of the box width but at least 2 pixels: a 13-pixel box gives about 2.17.
    const qreal stroke = std::max<qreal>(2.0, w / 6.0);
    // save and restore keep the pen, brush and the Help glyph's font from reaching the caller's
    // painter.
    p.save();
    p.setBrush(Qt::NoBrush);
    switch (glyph) {
        case Glyph::Ok:
        case Glyph::Yes: {
            p.setPen(QPen(colour(kGreen), stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            QPainterPath tick;
            // y also uses fractions of the width, which assumes a square box as GlyphButton
            // passes.
            tick.moveTo(r.left() + w * 0.12, r.top() + w * 0.55);
            tick.lineTo(r.left() + w * 0.40, r.top() + w * 0.82);
            tick.lineTo(r.left() + w * 0.90, r.top() + w * 0.18);
            p.drawPath(tick);
            break;
        }
        case Glyph::Cancel: {
            p.setPen(QPen(colour(kRed), stroke, Qt::SolidLine, Qt::RoundCap));
            const QRectF x = r.adjusted(w * 0.18, w * 0.18, -w * 0.18, -w * 0.18);
            p.drawLine(x.topLeft(), x.bottomRight());
            p.drawLine(x.topRight(), x.bottomLeft());
            break;
        }
        case Glyph::No: {
            p.setPen(QPen(colour(kRed), stroke * 0.8));
            const QRectF ring = r.adjusted(w * 0.12, w * 0.12, -w * 0.12, -w * 0.12);
            p.drawEllipse(ring);
            p.drawLine(
                QPointF(ring.left() + ring.width() * 0.15, ring.bottom() - ring.height() * 0.15),
                QPointF(ring.right() - ring.width() * 0.15, ring.top() + ring.height() * 0.15));
            break;
        }
        case Glyph::Help: {
            QFont f = p.font();
            f.setBold(true);
            f.setPixelSize(static_cast<int>(w * 0.95));
            p.setFont(f);
            p.setPen(colour(kBlue));
            p.drawText(r, Qt::AlignCenter, QStringLiteral("?"));
            break;
        }
        case Glyph::Abort: {
            p.setPen(Qt::NoPen);
            p.setBrush(colour(kRed));
            const QRectF s = r.adjusted(w * 0.1, w * 0.1, -w * 0.1, -w * 0.1);
            // A corner cut of 0.29 of the side, about 1/(2+√2), gives eight nearly equal edges.
            const qreal k = s.width() * 0.29;
            QPolygonF octagon;
            octagon << QPointF(s.left() + k, s.top()) << QPointF(s.right() - k, s.top())
                    << QPointF(s.right(), s.top() + k) << QPointF(s.right(), s.bottom() - k)
                    << QPointF(s.right() - k, s.bottom()) << QPointF(s.left() + k, s.bottom())
                    << QPointF(s.left(), s.bottom() - k) << QPointF(s.left(), s.top() + k);
            p.drawPolygon(octagon);
            // The bar across the middle stays light whether or not the button is enabled.
            p.setPen(QPen(chisel::kLight, stroke * 0.7));
            p.drawLine(QPointF(s.left() + k * 0.8, s.center().y()),
                       QPointF(s.right() - k * 0.8, s.center().y()));
            break;
        }
        case Glyph::None:
            break;
    }
    p.restore();
}

}  // namespace klio::gui
