#pragma once
// Chiselled buttons: a plain one with a text, one with a stock glyph beside its text, and one
// showing a picture. Their "&" letters are handled by the dialog (both keyboard layouts), so
// they never register Qt's own mnemonic shortcuts.

#include <QAbstractButton>
#include <QPixmap>

#include "gui/resource.h"

namespace klio::gui {

class ChiselButton : public QAbstractButton {
    Q_OBJECT

  public:
    ChiselButton(const QString& markedText, QWidget* parent);
    const QString& markedText() const { return marked_; }
    void setMarkedText(const QString& text);

  protected:
    void paintEvent(QPaintEvent*) override;
    // The area inside the bevel, shifted while the button is held down.
    QRect contentRect() const;
    void paintFrame(QPainter& p);
    void paintFocus(QPainter& p, QRect around);

  private:
    QString marked_;
};

class GlyphButton : public ChiselButton {
    Q_OBJECT

  public:
    GlyphButton(Glyph glyph, const QString& markedText, QWidget* parent);
    Glyph glyph() const { return glyph_; }

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    Glyph glyph_;
};

class PictureButton : public ChiselButton {
    Q_OBJECT

  public:
    explicit PictureButton(QWidget* parent);
    void setPicture(const QPixmap& picture);

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    QPixmap picture_;
};

// Draws a stock glyph into `r`.
void drawGlyph(QPainter& p, Glyph glyph, QRectF r, bool enabled);

}  // namespace klio::gui
