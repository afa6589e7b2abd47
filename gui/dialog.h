#pragma once
// A dialog built from its resource table. It reaches its controls by id and routes their
// notifications through a response table from id to member function; Esc sends the Cancel id,
// Enter presses the focused push button or else sends the default button's id (or OK), Ctrl+Enter
// always the default's; Tab and Shift+Tab move between controls (multi-line fields included,
// where Ctrl+Tab types a tab), and Alt with a mnemonic letter presses its control in the Russian
// and in the Latin keyboard layout.

#include <QDialog>
#include <QListWidget>
#include <functional>
#include <map>
#include <vector>

#include "gui/dialog_units.h"
#include "gui/resource.h"

class QAbstractButton;
class QLineEdit;

namespace klio::gui {

class Dialog : public QDialog {
    Q_OBJECT

  public:
    static constexpr int kOk = 1;
    static constexpr int kCancel = 2;

    // Builds the window and every control of `resource`; `parent` owns it and is the window it is
    // modal over.
    Dialog(const DialogSpec& resource, QWidget* parent);

    // The first control with `id`, or nullptr.
    QWidget* control(int id) const;
    template <class W>
    W* controlAs(int id) const {
        return qobject_cast<W*>(control(id));
    }
    QLineEdit* edit(int id) const;
    QListWidget* listBox(int id) const;
    QAbstractButton* button(int id) const;

    // Every control with `id` (a dialog may have two, as the hidden default OK of a box).
    std::vector<QWidget*> controls(int id) const;

    // The text of a control without mnemonic marks, and setting it (edits and statics).
    QString text(int id) const;
    void setText(int id, const QString& text);
    bool isChecked(int id) const;
    // Unchecking the checked radio button of a group leaves the group with none checked.
    void setChecked(int id, bool checked);
    void setEnabled(int id, bool enabled);
    void setVisible(int id, bool visible);

    const DialogUnits& units() const { return units_; }

    // Runs the response to a notification of `id`: the table's entry, or for OK and Cancel
    // without an entry, closing the dialog with that result.
    void notify(int id);

    // Plugs a command in by id from outside the dialog class (commands that live in other
    // layers); replaces any response the dialog had for `id`.
    void setResponse(int id, std::function<void()> response) {
        responses_[id] = std::move(response);
    }

    // Presses the control whose mnemonic a key (a Qt::Key value) stands for; false when none.
    bool pressMnemonic(int qtKey);

  protected:
    template <class D>
    void respond(int id, void (D::*handler)()) {
        responses_[id] = [this, handler] { (static_cast<D*>(this)->*handler)(); };
    }

    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct Entry {
        int id;
        QWidget* widget;
        QChar mnemonic;
        bool isDefault;
    };
    void build(const DialogSpec& resource);
    QWidget* makeControl(const ControlSpec& c);
    void connectControl(int id, QWidget* widget);
    void activate(const Entry& entry);
    int defaultId() const;
    // Enter: the focused push button when `focusedButtonFirst`, else the default button's id.
    void pressEnter(bool focusedButtonFirst);

    DialogUnits units_;
    std::vector<Entry> entries_;  // in tab order
    std::map<int, std::function<void()>> responses_;
};

// A dialog's list box: single selection, and a move of the keyboard that stays on the current row
// (Home on the first) selects that row when none is selected.
class ChoiceList : public QListWidget {
    Q_OBJECT

  public:
    using QListWidget::QListWidget;
    // Shortens the list to a whole number of rows, so that no half row shows at the bottom.
    void fitWholeRows();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// Places a window (before it is shown) in the middle of its screen's free area, its frame's top
// left corner never off the screen, so that its title bar can always be reached.
void placeOnScreen(QWidget* window);

// A list offered for a choice: its first row current (where the first arrow key starts) but no row
// selected, so that nothing acts on a row the user has not chosen.
void makeFirstRowCurrent(QListWidget* list);

}  // namespace klio::gui
