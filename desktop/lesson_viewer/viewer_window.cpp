#include "desktop/lesson_viewer/viewer_window.h"

#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/codec.h"

namespace klio::viewer {
namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

}  // namespace

QString titleOf(const QString& text) {
    return text.section(QLatin1Char('\n'), 0, 0).remove(QLatin1Char('\r'));
}

ViewerWindow::ViewerWindow(std::string_view ansi) : text_(new QPlainTextEdit(this)) {
    QString text = gui::fromAnsi(ansi);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    setWindowTitle(titleOf(text));
    setWindowFlags(Qt::Window);
    text_->setReadOnly(true);
    text_->setPlainText(text);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* close =
        buttons->addButton(QStringLiteral("&Закрыть"), QDialogButtonBox::RejectRole);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text_);
    layout->addWidget(buttons);
    resize(kWidth, kHeight);
    close->setDefault(true);
}

QString ViewerWindow::text() const {
    return text_->toPlainText();
}

}  // namespace klio::viewer
