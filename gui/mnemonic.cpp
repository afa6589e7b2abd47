/*
 * Strips the "&" marks from control texts to find the mnemonic letter, and maps a pressed key to
 * the letters it reaches in both the Latin and the Russian layout, using one table of the Latin
 * key under each Cyrillic capital that is searched in both directions.
 */
#include "gui/mnemonic.h"

#include <array>

namespace klio::gui {
namespace {

// The Latin key of each Cyrillic capital А..Я in the standard Russian (ЙЦУКЕН) layout.
constexpr std::array<char, 32> kKeyOfCyrillic = {
    'F', ',', 'D', 'U', 'L', 'T', ';', 'P', 'B', 'Q', 'R', 'K', 'V', 'Y',  'J', 'G',
    'H', 'C', 'N', 'E', 'A', '[', 'W', 'X', 'I', 'O', ']', 'S', 'M', '\'', '.', 'Z'};
constexpr char16_t kCyrillicA = u'А';
constexpr char16_t kCyrillicYo = u'Ё';
constexpr char kKeyOfYo = '`';

// Searches the table linearly; a key that sits under no Cyrillic letter gives a null QChar.
QChar cyrillicOnKey(char latinKey) {
    if (latinKey == kKeyOfYo) return QChar(kCyrillicYo);
    for (std::size_t i = 0; i < kKeyOfCyrillic.size(); ++i) {
        if (kKeyOfCyrillic[i] == latinKey) return QChar(static_cast<char16_t>(kCyrillicA + i));
    }
    return {};
}

char keyOfCyrillic(QChar letter) {
    if (letter == QChar(kCyrillicYo)) return kKeyOfYo;
    // Ё lies outside the contiguous А..Я block, so it is checked before the index; any other
    // character outside that block gives an index outside 0..31 and returns 0.
    const int i = letter.unicode() - kCyrillicA;
    return i >= 0 && i < static_cast<int>(kKeyOfCyrillic.size()) ? kKeyOfCyrillic[i] : 0;
}

}  // namespace

// Only the first single "&" marks the letter: "&&a&Bc" gives display "&aBc", position 2 and letter
// 'B', and a trailing "&" is kept as text.
Mnemonic parseMnemonic(const QString& text) {
    Mnemonic m;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size()) {
            ++i;
            if (text[i] != QLatin1Char('&') && m.position < 0) {
                m.position = static_cast<int>(m.display.size());
                m.letter = text[i].toUpper();
            }
        }
        m.display.append(text[i]);
    }
    return m;
}

std::vector<QChar> lettersOfKey(int qtKey) {
    if (qtKey <= 0 || qtKey > 0xFFFF) return {};
    const QChar own = QChar(static_cast<char16_t>(qtKey)).toUpper();
    if (own.unicode() < 0x80) {
        const char latin = static_cast<char>(own.unicode());
        const QChar other = cyrillicOnKey(latin);
        if (other.isNull())
            return own.isLetterOrNumber() ? std::vector<QChar>{own} : std::vector<QChar>{};
        return {own, other};
    }
    const char latin = keyOfCyrillic(own);
    if (latin == 0) return own.isLetter() ? std::vector<QChar>{own} : std::vector<QChar>{};
    return {own, QChar(static_cast<char16_t>(latin))};
}

}  // namespace klio::gui
