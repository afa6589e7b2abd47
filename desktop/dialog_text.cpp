/*
 * Moves text between the knowledge base's code page 1251 and Qt edit controls, places dialogs and
 * asks the leave question. shownText lays out each block, converts it row by row and records where
 * each wrapped row starts, so that app::rowsAsLines can split the text as the editor shows it.
 */
#include "desktop/dialog_text.h"

#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextLayout>
#include <vector>

#include "app/origin_text.h"
#include "app/shown_lines.h"
#include "gui/codec.h"
#include "gui/dialog.h"

namespace klio::desktop {

QString originText(Catalogue& catalogue, CatalogueCode code, bool withLesson) {
    // The desktop's catalogue holds its names in code page 1251.
    return gui::fromAnsi(app::originText(catalogue, TextCodec::ansi(), code,
                                         withLesson ? app::Origin::Lesson : app::Origin::Topic));
}

QString editorText(std::string_view ansi) {
    QString text = gui::fromAnsi(ansi);
    // Stored lines end in CR LF; turning each into a single line feed keeps the editor from
    // showing stray carriage returns.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

void wrapAtWidth(QPlainTextEdit* edit) {
    edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    edit->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
}

std::string shownText(QPlainTextEdit* edit) {
    auto* layout = qobject_cast<QPlainTextDocumentLayout*>(edit->document()->documentLayout());
    std::string text;
    std::vector<std::size_t> rowStarts;
    for (QTextBlock block = edit->document()->begin(); block.isValid(); block = block.next()) {
        if (block != edit->document()->begin()) text.push_back('\n');
        // Forcing the layout makes lineCount reflect the wrapping even for blocks that have not
        // been painted yet.
        if (layout) layout->ensureBlockLayout(block);
        const QString line = block.text();
        const QTextLayout* rows = block.layout();
        const int count = rows ? rows->lineCount() : 0;
        // Converted row by row, so that the offsets count characters of code page 1251.
        for (int i = 0; i < count; ++i) {
            const QTextLine row = rows->lineAt(i);
            // Offsets are recorded only for the second and later rows of a block, since the first
            // row already follows a '\n'; a block wrapped into three rows adds two offsets.
            if (i > 0) rowStarts.push_back(text.size());
            text += gui::toAnsi(line.mid(row.textStart(), row.textLength()));
        }
        // A block that has no laid-out rows is converted whole.
        if (count == 0) text += gui::toAnsi(line);
    }
    return app::rowsAsLines(text, rowStarts);
}

void popUpOver(gui::Dialog& dialog, QWidget* parent, DialogOffset offset) {
    dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    if (!parent) return;
    const QPoint corner = parent->mapToGlobal(QPoint(0, 0));
    // The offset is turned from dialog units into pixels and added to the parent's top left corner
    // on the screen.
    dialog.move(corner + QPoint(dialog.units().x(offset.x), dialog.units().y(offset.y)));
}

Leave askLeave(gui::MessageBoxes& boxes, QWidget* owner) {
    const gui::Answer answer =
        boxes.show({QStringLiteral("Вы хотите выйти без записи?"), QStringLiteral("Внимание!"),
                    WinIcon::Question, gui::Buttons::YesNo, owner});
    // Only an explicit No saves; Yes, or dismissing the question, leaves without saving.
    return answer == gui::Answer::No ? Leave::Save : Leave::WithoutSaving;
}

}  // namespace klio::desktop
