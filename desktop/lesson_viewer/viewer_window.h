#pragma once
// The lesson viewer's window: the text of one lesson file (code page 1251), read-only and
// scrolling, titled with the file's first line, with a Close button.

#include <QDialog>
#include <QString>

class QPlainTextEdit;

namespace klio::viewer {

class ViewerWindow : public QDialog {
  public:
    // `ansi`: the file's bytes.
    explicit ViewerWindow(std::string_view ansi);

    QString text() const;
    // Places the window as the `place`-th (from 0) of the viewers a study opened together, each
    // a step right of and below the one before.
    void cascade(int place);

  private:
    QPlainTextEdit* text_;
};

// The window title for a file's text: its first line.
QString titleOf(const QString& text);

}  // namespace klio::viewer
