#include "gui/dialog.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScreen>
#include <algorithm>

#include "gui/buttons.h"
#include "gui/chisel.h"
#include "gui/choices.h"
#include "gui/fonts.h"
#include "gui/mnemonic.h"
#include "gui/shade.h"

namespace klio::gui {

Dialog::Dialog(const DialogSpec& resource, QWidget* parent)
    : QDialog(parent),
      units_(dialogFont(QString::fromUtf8(resource.fontFamily), resource.pointSize)) {
    setFont(dialogFont(QString::fromUtf8(resource.fontFamily), resource.pointSize));
    setWindowTitle(QString::fromUtf8(resource.caption));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setPalette(chisel::dialogPalette());
    setAutoFillBackground(true);
    // Set before the window is first shown, so that the window manager reads minimum = maximum
    // when it takes the window on: that, not the Motif hints, is what keeps a box from being
    // maximised. openbox still draws a maximise button on every titled window (it lets no hint
    // remove one); on a fixed-size window the button does nothing.
    setFixedSize(units_.size(resource.width, resource.height));
    build(resource);
}

void Dialog::build(const DialogSpec& resource) {
    for (const ControlSpec& c : resource.controls) {
        QWidget* widget = makeControl(c);
        widget->setGeometry(units_.rect(c.x, c.y, c.width, c.height));
        widget->installEventFilter(this);
        const QString text = c.text ? QString::fromUtf8(c.text) : QString();
        entries_.push_back({c.id, widget, parseMnemonic(text).letter, (c.style & kDefault) != 0});
        connectControl(c.id, widget);
    }
    // Panels lie under the controls drawn on them.
    for (const Entry& e : entries_) {
        if (qobject_cast<ShadePanel*>(e.widget)) e.widget->lower();
        if (auto* list = qobject_cast<ChoiceList*>(e.widget)) list->fitWholeRows();
    }
}

QWidget* Dialog::makeControl(const ControlSpec& c) {
    const QString text = c.text ? QString::fromUtf8(c.text) : QString();
    switch (c.kind) {
        case ControlKind::ShadePanel:
            return new ShadePanel(
                (c.style & kRaised) ? ShadePanel::Shape::Raised : ShadePanel::Shape::Recessed,
                this);
        case ControlKind::ShadeLine:
            return new ShadePanel(ShadePanel::Shape::Line, this);
        case ControlKind::PushButton:
            return new ChiselButton(text, this);
        case ControlKind::GlyphButton:
            return new GlyphButton(c.glyph, text, this);
        case ControlKind::PictureButton:
            return new PictureButton(this);
        case ControlKind::Radio:
            return new ChoiceButton(ChoiceButton::Shape::Radio, text, this);
        case ControlKind::Check:
            return new ChoiceButton(ChoiceButton::Shape::Check, text, this);
        case ControlKind::Static:
            return new StaticText(text, this);
        case ControlKind::Edit:
            if (c.style & kMultiLine) {
                auto* edit = new QPlainTextEdit(this);
                edit->setReadOnly(c.style & kReadOnly);
                // A read-only pane shows a scroll bar only when its text needs one.
                edit->setVerticalScrollBarPolicy((c.style & kReadOnly) ? Qt::ScrollBarAsNeeded
                                                                       : Qt::ScrollBarAlwaysOn);
                edit->setLineWrapMode(QPlainTextEdit::NoWrap);
                // Tab and Shift+Tab leave the field as in every other control; Ctrl+Tab types
                // a tab (see eventFilter).
                edit->setTabChangesFocus(true);
                return edit;
            } else {
                auto* edit = new QLineEdit(this);
                if (c.style & kPassword) edit->setEchoMode(QLineEdit::Password);
                edit->setReadOnly(c.style & kReadOnly);
                return edit;
            }
        case ControlKind::ListBox: {
            auto* list = new ChoiceList(this);
            list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            list->setSelectionMode(QAbstractItemView::SingleSelection);
            list->setUniformItemSizes(true);
            return list;
        }
    }
    return new QWidget(this);
}

void Dialog::connectControl(int id, QWidget* widget) {
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        connect(button, &QAbstractButton::clicked, this, [this, id] { notify(id); });
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        connect(edit, &QLineEdit::textChanged, this, [this, id] { notify(id); });
    } else if (auto* list = qobject_cast<QListWidget*>(widget)) {
        connect(list, &QListWidget::itemDoubleClicked, this, [this, id] { notify(id); });
    }
}

QWidget* Dialog::control(int id) const {
    for (const Entry& e : entries_) {
        if (e.id == id) return e.widget;
    }
    return nullptr;
}

std::vector<QWidget*> Dialog::controls(int id) const {
    std::vector<QWidget*> found;
    for (const Entry& e : entries_) {
        if (e.id == id) found.push_back(e.widget);
    }
    return found;
}

QLineEdit* Dialog::edit(int id) const {
    return controlAs<QLineEdit>(id);
}
QListWidget* Dialog::listBox(int id) const {
    return controlAs<QListWidget>(id);
}
QAbstractButton* Dialog::button(int id) const {
    return controlAs<QAbstractButton>(id);
}

QString Dialog::text(int id) const {
    QWidget* w = control(id);
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
    if (auto* e = qobject_cast<QPlainTextEdit*>(w)) return e->toPlainText();
    if (auto* s = qobject_cast<StaticText*>(w)) return parseMnemonic(s->markedText()).display;
    if (auto* b = qobject_cast<ChiselButton*>(w)) return parseMnemonic(b->markedText()).display;
    if (auto* b = qobject_cast<ChoiceButton*>(w)) return parseMnemonic(b->markedText()).display;
    return {};
}

void Dialog::setText(int id, const QString& text) {
    QWidget* w = control(id);
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        e->setText(text);
    } else if (auto* e = qobject_cast<QPlainTextEdit*>(w)) {
        e->setPlainText(text);
    } else if (auto* s = qobject_cast<StaticText*>(w)) {
        // Shown as given: a "&" in a name is no mnemonic.
        s->setMarkedText(QString(text).replace(QLatin1Char('&'), QLatin1String("&&")));
    }
}

bool Dialog::isChecked(int id) const {
    auto* b = button(id);
    return b && b->isChecked();
}

void Dialog::setChecked(int id, bool checked) {
    auto* b = button(id);
    if (!b) return;
    const bool exclusive = b->autoExclusive();
    if (!checked) b->setAutoExclusive(false);  // an exclusive button refuses to be unchecked
    b->setChecked(checked);
    b->setAutoExclusive(exclusive);
}

void Dialog::setEnabled(int id, bool enabled) {
    for (QWidget* w : controls(id)) w->setEnabled(enabled);
}

void Dialog::setVisible(int id, bool visible) {
    for (QWidget* w : controls(id)) w->setVisible(visible);
}

void Dialog::notify(int id) {
    if (auto found = responses_.find(id); found != responses_.end()) {
        found->second();
    } else if (id == kOk) {
        accept();
    } else if (id == kCancel) {
        reject();
    }
}

int Dialog::defaultId() const {
    for (const Entry& e : entries_) {
        if (e.isDefault && e.widget->isEnabled()) return e.id;
    }
    return kOk;
}

void Dialog::activate(const Entry& entry) {
    QWidget* w = entry.widget;
    if (qobject_cast<StaticText*>(w)) {
        // A label's letter moves the focus to the control after it.
        bool after = false;
        for (const Entry& e : entries_) {
            if (after && e.widget->isVisible() && e.widget->isEnabled() &&
                e.widget->focusPolicy() != Qt::NoFocus) {
                e.widget->setFocus(Qt::ShortcutFocusReason);
                return;
            }
            after = after || e.widget == w;
        }
        return;
    }
    w->setFocus(Qt::ShortcutFocusReason);
    if (auto* b = qobject_cast<QAbstractButton*>(w)) b->click();
}

bool Dialog::pressMnemonic(int qtKey) {
    for (QChar letter : lettersOfKey(qtKey)) {
        for (const Entry& e : entries_) {
            if (e.mnemonic == letter && e.widget->isVisible() && e.widget->isEnabled()) {
                activate(e);
                return true;
            }
        }
    }
    return false;
}

void Dialog::pressEnter(bool focusedButtonFirst) {
    // Only a push button is pressed by Enter: on a radio button or a check box Enter means the
    // dialog's default, as everywhere else.
    auto* b = qobject_cast<ChiselButton*>(focusWidget());
    if (focusedButtonFirst && b && b->isVisible() && b->isEnabled()) {
        b->click();
    } else {
        notify(defaultId());
    }
}

void Dialog::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Escape:
            notify(kCancel);
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            pressEnter(true);
            return;
        case Qt::Key_F4:
            // Alt+F4 is the window's own close command, as from its system menu.
            if (event->modifiers() & Qt::AltModifier) {
                close();
                return;
            }
            QDialog::keyPressEvent(event);
            return;
        default:
            if ((event->modifiers() & Qt::AltModifier) && pressMnemonic(event->key())) return;
            QDialog::keyPressEvent(event);
    }
}

bool Dialog::eventFilter(QObject* watched, QEvent* event) {
    // Alt+letter reaches the dialog before the focused control can take it as text; one that
    // matches no mnemonic types nothing either.
    // On a button, which takes no text, the letter alone does the same.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const auto mods = key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
        const bool hasLetter = !lettersOfKey(key->key()).empty();
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Ctrl+Enter presses the default button from anywhere, a multi-line field included,
        // where Enter itself starts a new line.
        if (mods == Qt::ControlModifier && enter) {
            pressEnter(false);
            return true;
        }
        // Ctrl+Tab types the tab that Tab no longer types in a multi-line field.
        if (mods == Qt::ControlModifier && key->key() == Qt::Key_Tab) {
            if (auto* text = qobject_cast<QPlainTextEdit*>(watched); text && !text->isReadOnly()) {
                text->insertPlainText(QStringLiteral("\t"));
                return true;
            }
        }
        if (mods == Qt::AltModifier && hasLetter) {
            pressMnemonic(key->key());
            return true;
        }
        if (mods == Qt::NoModifier && hasLetter && qobject_cast<QAbstractButton*>(watched) &&
            key->key() != Qt::Key_Space) {
            return pressMnemonic(key->key());
        }
    }
    return QDialog::eventFilter(watched, event);
}

void ChoiceList::fitWholeRows() {
    addItem(QStringLiteral("X"));
    const int row = sizeHintForRow(0);
    delete takeItem(0);
    if (row <= 0) return;
    const int frame = 2 * frameWidth();
    const int rows = std::max(1, (height() - frame) / row);
    resize(width(), rows * row + frame);
}

void ChoiceList::keyPressEvent(QKeyEvent* event) {
    QListWidget::keyPressEvent(event);
    // A move that stays on the current row (Home on the first row, Up on it) still chooses it.
    static constexpr int kMoves[] = {Qt::Key_Up,     Qt::Key_Down,     Qt::Key_Home, Qt::Key_End,
                                     Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Left, Qt::Key_Right};
    const bool move =
        std::find(std::begin(kMoves), std::end(kMoves), event->key()) != std::end(kMoves);
    if (move && selectedItems().isEmpty() && currentRow() >= 0)
        setCurrentRow(currentRow(), QItemSelectionModel::ClearAndSelect);
}

void placeOnScreen(QWidget* window) {
    const QScreen* screen = window->screen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    const QSize size = window->frameGeometry().size();
    // move() places a window's frame, not its client area: the title bar stays on the screen.
    window->move(area.left() + std::max(0, (area.width() - size.width()) / 2),
                 area.top() + std::max(0, (area.height() - size.height()) / 2));
}

void makeFirstRowCurrent(QListWidget* list) {
    list->clearSelection();
    if (list->count() > 0) list->setCurrentRow(0, QItemSelectionModel::NoUpdate);
}

}  // namespace klio::gui
