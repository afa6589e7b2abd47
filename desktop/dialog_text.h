#pragma once
// What the test and authoring dialogs share: text moved between the knowledge base (code page
// 1251) and their edit controls (where a node belongs, stored lines in an editor, an editor's lines
// as it shows them), and how they open over the main dialog.

#include <QString>
#include <string>
#include <string_view>

#include "app/knowledge_base.h"
#include "desktop/test_resources.h"
#include "gui/message_box.h"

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
// Makes `dialog` a popup with a caption, a system menu and a close box (no minimize or maximize)
// that opens at `offset` dialog units from its parent's top left corner.
void popUpOver(gui::Dialog& dialog, QWidget* parent, DialogOffset offset);

// An authoring dialog left by Esc or its close box with changes: "Вы хотите выйти без записи?".
// Yes (and Esc or the close box of the question) leaves without saving, No saves first.
enum class Leave { WithoutSaving, Save };
Leave askLeave(gui::MessageBoxes& boxes, QWidget* owner);

}  // namespace klio::desktop
