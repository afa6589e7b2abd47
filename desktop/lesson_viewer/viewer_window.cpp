#include "desktop/lesson_viewer/viewer_window.h"

#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "gui/codec.h"
#include "gui/fonts.h"

namespace klio::viewer {
namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kPoints = 10;
// Each further viewer of a study opens this far right of and below the one before.
constexpr int kCascadeStep = 28;
constexpr int kCascadeDepth = 8;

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
    // Lessons are laid out in columns of characters: the fixed-pitch face keeps them aligned.
    text_->setFont(gui::dialogFont(QStringLiteral("Courier New Cyr"), kPoints));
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

void ViewerWindow::cascade(int place) {
    const QScreen* screen = this->screen();
    if (!screen || place < 0) return;
    const QRect area = screen->availableGeometry();
    const int step = (place % kCascadeDepth) * kCascadeStep;
    // The frame is placed, so that every title bar stays on the screen.
    move(area.topLeft() + QPoint(step, step));
}

QString ViewerWindow::text() const {
    return text_->toPlainText();
}

}  // namespace klio::viewer
