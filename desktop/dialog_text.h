#pragma once
// Text moved between the knowledge base (code page 1251) and the edit controls of the test and
// authoring dialogs: where a node belongs, stored lines in an editor, and an editor's lines as
// it shows them.

#include <QString>
#include <string>
#include <string_view>

#include "desktop/test_resources.h"
#include "kb/catalogue.h"

class QPlainTextEdit;
class QWidget;

namespace klio::gui {
class Dialog;
}

namespace klio::desktop {

// "Предмет:…", then "Тема:…" and, with `withLesson`, "Урок:…", one per line.
QString originText(Catalogue& catalogue, CatalogueCode code, bool withLesson);
// Stored text (CR LF between lines) as an editor's plain text.
QString editorText(std::string_view ansi);
// Lines longer than the control wraps at word boundaries onto further rows.
void wrapAtWidth(QPlainTextEdit* edit);
// The editor's text in code page 1251, each row it shows as one line (line feeds between).
std::string shownText(QPlainTextEdit* edit);
// Opens `dialog` at `offset` dialog units from its parent's top left corner.
void placeOver(gui::Dialog& dialog, QWidget* parent, DialogOffset offset);

}  // namespace klio::desktop
