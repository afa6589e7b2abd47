#include "gui/dialog_units.h"

#include <QFontMetrics>
#include <cmath>

namespace klio::gui {
namespace {

constexpr int kXPerChar = 4;
constexpr int kYPerChar = 8;

// units × base / per, rounded half away from zero (negative positions stay symmetric).
int scale(int units, int base, int per) {
    const long product = static_cast<long>(units) * base;
    const long half = per / 2;
    return static_cast<int>(product >= 0 ? (product + half) / per : -((-product + half) / per));
}

// The average character width is taken over the Latin alphabet, upper and lower case: the
// measure the dialogs were laid out with.
constexpr const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr int kAlphabetHalf = 26;

int averageWidth(const QFontMetrics& metrics) {
    const int width = metrics.horizontalAdvance(QString::fromLatin1(kAlphabet));
    return (width / kAlphabetHalf + 1) / 2;
}

}  // namespace

DialogUnits::DialogUnits(const QFont& font)
    : baseX_(averageWidth(QFontMetrics(font))), baseY_(QFontMetrics(font).height()) {}

int DialogUnits::x(int units) const {
    return scale(units, baseX_, kXPerChar);
}

int DialogUnits::y(int units) const {
    return scale(units, baseY_, kYPerChar);
}

QRect DialogUnits::rect(int x0, int y0, int width, int height) const {
    return QRect(x(x0), y(y0), x(width), y(height));
}

QSize DialogUnits::size(int width, int height) const {
    return QSize(x(width), y(height));
}

}  // namespace klio::gui
