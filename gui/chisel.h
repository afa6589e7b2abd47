#pragma once
// The grey chiselled look shared by every custom control: the palette and the bevels.

#include <QColor>
#include <QPainter>
#include <QPalette>
#include <QRect>

namespace klio::gui::chisel {

inline const QColor kFace{0xC0, 0xC0, 0xC0};
inline const QColor kLight{0xFF, 0xFF, 0xFF};
inline const QColor kShadow{0x80, 0x80, 0x80};
inline const QColor kDark{0x00, 0x00, 0x00};

// A dialog's palette: grey face, white edit fields.
QPalette dialogPalette();

// Two-tone frame of `width` pixels: `topLeft` on the top and left edges, `bottomRight` on the
// others. Raised: light over shadow; sunken: the reverse.
void bevel(QPainter& p, QRect r, const QColor& topLeft, const QColor& bottomRight, int width = 1);
void raised(QPainter& p, QRect r, int width = 2);
void sunken(QPainter& p, QRect r, int width = 1);

// Draws a control's text with its "&" mnemonic underlined; greyed and embossed when disabled.
void text(QPainter& p, QRect r, int flags, const QString& markedText, bool enabled);

}  // namespace klio::gui::chisel
