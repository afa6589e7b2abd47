/*
 * Maps each design family to an installed face with one fallback behind it, registers those
 * mappings with Qt, and builds dialog fonts from the same list.
 */
#include "gui/fonts.h"

#include <array>

namespace klio::gui {
namespace {

struct Substitution {
    const char* design;
    const char* face;
    const char* fallback;
};

constexpr std::array<Substitution, 3> kSubstitutions{{
    {"Courier New Cyr", "Liberation Mono", "DejaVu Sans Mono"},
    {"Arial Cyr", "Liberation Sans", "DejaVu Sans"},
    {"MS Sans Serif", "Liberation Sans", "DejaVu Sans"},
}};

}  // namespace

QStringList facesFor(const QString& designFamily) {
    for (const Substitution& s : kSubstitutions) {
        if (designFamily == QLatin1String(s.design))
            return {QString::fromLatin1(s.face), QString::fromLatin1(s.fallback)};
    }
    // An unknown family is tried as named, with DejaVu Sans behind it.
    return {designFamily, QStringLiteral("DejaVu Sans")};
}

void installFontSubstitutions() {
    for (const Substitution& s : kSubstitutions)
        QFont::insertSubstitutions(QString::fromLatin1(s.design), facesFor(s.design));
}

QFont dialogFont(const QString& designFamily, int points) {
    QFont font;
    font.setFamilies(facesFor(designFamily));
    font.setPointSize(points);
    // The style hint lets Qt choose a monospaced or sans face when none of the listed families
    // exists. Any family beginning with "Courier" counts as monospaced.
    font.setStyleHint(designFamily.startsWith(QLatin1String("Courier")) ? QFont::Monospace
                                                                        : QFont::SansSerif);
    return font;
}

}  // namespace klio::gui
