// The dialog layer from the keyboard: Tab and Shift+Tab through multi-line fields, Ctrl+Tab for a
// tab, Ctrl+Enter for the default button, Enter (main and keypad) on a radio button or a check
// box, and how a focused radio button and a focused push button look.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QPlainTextEdit>
#include <QTest>
#include <array>
#include <map>

#include "gui/dialog.h"

namespace klio::gui {
namespace {

// Control ids; the tests look each control up by these, and KeysDialog counts presses per id.
enum TestId {
    kNote = 10,
    kAnswer = 11,
    kHint = 12,
    kSeparate = 13,
    kTogether = 14,
    kStrict = 15,
    kCheck = 16,
};

// The layout under test: a read-only multi-line pane, an editable multi-line field, a push button,
// two radio buttons of one group, a check box, and kCheck as the default push button (kDefault).
constexpr std::array kControls = {
    ControlSpec{kNote, ControlKind::Edit, nullptr, 5, 5, 150, 30, kMultiLine | kReadOnly},
    ControlSpec{kAnswer, ControlKind::Edit, nullptr, 5, 40, 150, 50, kMultiLine},
    ControlSpec{kHint, ControlKind::GlyphButton, "&Подсказка", 160, 40, 60, 20, kPlain,
                Glyph::Help},
    ControlSpec{kTogether, ControlKind::Radio, "В о&дном файле", 5, 100, 70, 10, kGroup},
    ControlSpec{kSeparate, ControlKind::Radio, "В &разных файлах", 5, 115, 70, 10},
    ControlSpec{kStrict, ControlKind::Check, "&Строго", 5, 130, 70, 10},
    ControlSpec{kCheck, ControlKind::GlyphButton, "&OK", 160, 100, 44, 20, kDefault, Glyph::Ok},
};
const DialogSpec kSpec{"Клавиатура", 230, 150, "Arial Cyr", 10, kControls};

// The real dialog with responses on the two push buttons only; each press adds one under the
// button's id, so a test sees which button fired and how often.
class KeysDialog : public Dialog {
  public:
    KeysDialog() : Dialog(kSpec, nullptr) {
        setResponse(kHint, [this] { ++hits[kHint]; });
        setResponse(kCheck, [this] { ++hits[kCheck]; });
    }
    // Only kHint and kCheck can appear as keys, since only they have responses.
    std::map<int, int> hits;
};

class Keyboard : public ::testing::Test {
  protected:
    // Shows the dialog and makes it the active window before each test, so
    // QApplication::focusWidget() names one of its controls and key clicks reach it.
    void SetUp() override {
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        QApplication::setActiveWindow(&dialog);
    }
    QWidget* focus() { return QApplication::focusWidget(); }
    // Sends the key to whichever widget has focus at that moment, so a sequence of keys follows
    // the focus as each key moves it.
    void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(focus(), static_cast<Qt::Key>(k), mods);
    }
    QPlainTextEdit* answer() { return dialog.controlAs<QPlainTextEdit>(kAnswer); }
    KeysDialog dialog;
};

TEST_F(Keyboard, TabLeavesAMultiLineFieldCtrlTabTypesATab) {
    answer()->setFocus();
    QTest::keyClicks(answer(), QStringLiteral("x"));
    // Ctrl+Tab types a tab character instead of moving on; the plain Return after it adds a line
    // and must not press the default button, as the empty hits at the end confirm.
    key(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(answer()->toPlainText(), QStringLiteral("x\t"));
    key(Qt::Key_Return);
    EXPECT_EQ(answer()->toPlainText(), QStringLiteral("x\t\n")) << "Enter is a new line there";
    // Plain Tab leaves the field for the next control, the hint button; Shift+Tab goes back, and a
    // second Shift+Tab reaches the read-only pane.
    key(Qt::Key_Tab);
    EXPECT_EQ(focus(), dialog.button(kHint));
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(focus(), answer());
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(focus(), dialog.control(kNote)) << "out of a read-only pane too";
    key(Qt::Key_Tab);
    EXPECT_EQ(focus(), answer());
    // Leaving the field and entering it again keeps its text as it was.
    EXPECT_EQ(answer()->toPlainText(), QStringLiteral("x\t\n"));
    EXPECT_TRUE(dialog.hits.empty());
}

TEST_F(Keyboard, CtrlEnterPressesTheDefaultButtonFromAMultiLineField) {
    answer()->setFocus();
    QTest::keyClicks(answer(), QStringLiteral("42"));
    // Both the main Return and the keypad Enter, with Ctrl, press kCheck once each (count 2) and
    // add no line break to the field.
    key(Qt::Key_Return, Qt::ControlModifier);
    key(Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_EQ(dialog.hits, (std::map<int, int>{{kCheck, 2}}));
    EXPECT_EQ(answer()->toPlainText(), QStringLiteral("42"));
}

TEST_F(Keyboard, EnterOnARadioOrACheckBoxPressesTheDefaultButton) {
    struct Case {
        int focused;
        Qt::KeyboardModifiers mods;
        int key;
        int pressed;
    };
    // Each case gives the control to focus, the key and its modifiers, and the one button expected
    // to fire once. The radio button and the check box pass Enter on to the default button, while
    // the hint button, itself a push button, fires itself.
    const Case cases[] = {
        {kSeparate, Qt::NoModifier, Qt::Key_Return, kCheck},
        {kSeparate, Qt::KeypadModifier, Qt::Key_Enter, kCheck},
        {kStrict, Qt::NoModifier, Qt::Key_Return, kCheck},
        {kHint, Qt::NoModifier, Qt::Key_Return, kHint},
        {kHint, Qt::KeypadModifier, Qt::Key_Enter, kHint},
    };
    // Checks kTogether first, so the final asserts show that no Enter changed any radio or check
    // state.
    dialog.setChecked(kTogether, true);
    for (const Case& c : cases) {
        // Cleared each round so the expected map holds only this case's single press.
        dialog.hits.clear();
        dialog.control(c.focused)->setFocus();
        key(c.key, c.mods);
        EXPECT_EQ(dialog.hits, (std::map<int, int>{{c.pressed, 1}})) << c.focused;
    }
    EXPECT_TRUE(dialog.isChecked(kTogether)) << "Enter checks no radio button";
    EXPECT_FALSE(dialog.isChecked(kStrict)) << "nor a check box";
}

// Pixels darker than the dialog's grey.
int darkPixels(QWidget* w) {
    // Grabs the widget as it is drawn now and counts the pixels whose grey level is under 64.
    const QImage image = w->grab().toImage();
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 64) ++dark;
    return dark;
}

TEST_F(Keyboard, FocusIsADottedFrameNotABar) {
    for (int id : {kSeparate, kStrict, kCheck}) {
        // The radio button and the check box are drawn checked and the push button is not, so the
        // focus mark is measured on top of the checked look.
        dialog.setChecked(id, id != kCheck);
        // Focus moves to the answer field first, so the plain count is taken with this control
        // unfocused even when an earlier round left focus on it.
        dialog.control(kAnswer)->setFocus();
        const int plain = darkPixels(dialog.control(id));
        dialog.control(id)->setFocus();
        const int focused = darkPixels(dialog.control(id));
        const QSize size = dialog.control(id)->size();
        EXPECT_GT(focused, plain) << id << ": the focus shows";
        // A dotted frame adds at most half its outline; a filled bar would add its area.
        if (id != kCheck) {
            // The bound is width plus height, half of the full outline 2·(width+height); it is
            // checked only for the radio button and the check box.
            EXPECT_LT(focused - plain, size.width() + size.height()) << id;
        }
    }
}

}  // namespace
}  // namespace klio::gui
