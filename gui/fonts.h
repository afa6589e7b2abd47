#pragma once
// Dialog fonts by the family names the dialogs were designed in. fontconfig resolves them to
// metric-compatible faces: Liberation Mono for "Courier New Cyr", Liberation Sans for "Arial Cyr"
// and "MS Sans Serif", with DejaVu behind each.

#include <QFont>
#include <QString>
#include <QStringList>

namespace klio::gui {

// The faces a design family is drawn with, best first.
QStringList facesFor(const QString& designFamily);

// Registers the substitutions with Qt's font database; call once after the application exists.
void installFontSubstitutions();

// The dialog font: the design family at `points` (points, so that high-DPI screens scale it).
QFont dialogFont(const QString& designFamily, int points);

}  // namespace klio::gui
