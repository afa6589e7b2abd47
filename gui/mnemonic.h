#pragma once
// "&" mnemonics of control texts, and the keys that reach them. A Cyrillic mnemonic answers to
// Alt with its own letter (Russian layout) and to Alt with the Latin key it sits on in the
// standard Russian layout (Latin layout); a Latin one the other way round.

#include <QChar>
#include <QString>
#include <vector>

namespace klio::gui {

struct Mnemonic {
    QString display;    // the text without the marking "&" ("&&" shows one "&")
    int position = -1;  // index of the mnemonic letter in `display`, -1 for none
    QChar letter;       // upper case; null for none
};

Mnemonic parseMnemonic(const QString& text);

// The letters a key (a Qt::Key value) stands for, the key's own letter first and then the
// letter on the same key in the other layout. Empty for keys that carry no letter.
std::vector<QChar> lettersOfKey(int qtKey);

}  // namespace klio::gui
