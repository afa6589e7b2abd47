/*
 * Reads the user's guide and shows it in the help dialog. loadGuide tries each path in order and
 * takes the first file that opens and reads without a stream error. It converts that file's bytes
 * from code page 866 through UTF-8 and turns CRLF into LF. The constructor offsets the dialog from
 * the parent's top-level window and fills the guide control.
 */
#include "desktop/help_window.h"

#include <QPlainTextEdit>
#include <QTextCursor>
#include <fstream>
#include <iterator>

#include "common/codepage.h"
#include "desktop/ids.h"
#include "desktop/resources.h"

namespace klio::desktop {
namespace {

// Where the box lies over its parent, in dialog units.
constexpr int kOffsetX = 7;
constexpr int kOffsetY = -20;

}  // namespace

QString HelpWindow::loadGuide(const std::vector<std::filesystem::path>& helpFiles) {
    for (const auto& file : helpFiles) {
        std::ifstream in(file, std::ios::binary);
        if (!in) continue;
        const std::string bytes{std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>()};
        // A read that fails partway skips to the next file.
        if (in.bad()) continue;
        // Straight from 866 to Unicode, so that box-drawing characters, which the 1251 page
        // lacks, still show.
        QString text = QString::fromStdString(cp::cp866ToUtf8(bytes));
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        return text;
    }
    // This is also the result for an empty list of files.
    return QStringLiteral("Файл klio-help.txt с руководством пользователя не найден.");
}

HelpWindow::HelpWindow(QWidget* parent, const std::vector<std::filesystem::path>& helpFiles)
    : Dialog(kHelpWindow, parent) {
    if (parent) {
        move(parent->window()->geometry().topLeft() +
             QPoint(units().x(kOffsetX), units().y(kOffsetY)));
    }
    auto* guide = controlAs<QPlainTextEdit>(id::kGuide);
    guide->setPlainText(loadGuide(helpFiles));
    // The view opens at the top of the guide.
    guide->moveCursor(QTextCursor::Start);
    guide->setFocus();
}

}  // namespace klio::desktop
