// The dialog layer: fonts, dialog units, controls by id, the response table, Esc and Enter,
// and mnemonics in the Russian and the Latin keyboard layout.
#include "gui/dialog.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFontInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <array>
#include <map>

#include "gui/fonts.h"

namespace klio::gui {
namespace {

// The design family the table asks for; FontsTest shows which face it resolves to.
constexpr const char* kFamily = "Courier New Cyr";
constexpr int kPoints = 10;

// Ids for the table's controls; Dialog::kOk comes from Dialog itself.
enum TestId {
    kPasswordButton = 10,
    kField = 11,
    kStudyRadio = 12,
    kResetButton = 13,
    kClearButton = 14,
    kNameLabel = 15,
    kNameField = 16,
    kList = 17,
    kReadyCheck = 18,
};

// Positions and sizes are in dialog units, and the letter after & is each control's mnemonic: П,
// З, R, К, И, Г, О.
constexpr std::array kControls = {
    ControlSpec{-1, ControlKind::ShadePanel, nullptr, -1, -1, 310, 231},
    ControlSpec{kPasswordButton, ControlKind::PushButton, "&Пароль", 5, 4, 37, 15},
    ControlSpec{kField, ControlKind::Edit, nullptr, 44, 4, 40, 15},
    ControlSpec{kStudyRadio, ControlKind::Radio, "И&зучение", 145, 3, 44, 10},
    ControlSpec{kResetButton, ControlKind::PushButton, "&R", 237, 103, 10, 29},
    ControlSpec{kClearButton, ControlKind::GlyphButton, "&Кэнсел", 234, 139, 32, 20, kPlain,
                Glyph::Cancel},
    ControlSpec{kNameLabel, ControlKind::Static, "&Имя:", 6, 101, 37, 15},
    ControlSpec{kNameField, ControlKind::Edit, nullptr, 50, 102, 180, 15},
    ControlSpec{kList, ControlKind::ListBox, nullptr, 9, 30, 289, 68},
    ControlSpec{kReadyCheck, ControlKind::Check, "&Готов", 6, 190, 60, 10},
    ControlSpec{Dialog::kOk, ControlKind::GlyphButton, "&Ок", 273, 139, 32, 20, kPlain, Glyph::Ok},
};
// Title, size in dialog units, font family and points, then the controls.
const DialogSpec kSpec{"Проба", 308, 229, kFamily, kPoints, kControls};

class TestDialog : public Dialog {
  public:
    // respond ties an id's notification to a member handler; kStudyRadio, kNameField, kReadyCheck
    // and kOk get none.
    TestDialog() : Dialog(kSpec, nullptr) {
        respond(kPasswordButton, &TestDialog::onPassword);
        respond(kField, &TestDialog::onField);
        respond(kResetButton, &TestDialog::onReset);
        respond(kClearButton, &TestDialog::onClear);
        respond(kList, &TestDialog::onList);
    }
    // Handler calls counted per id, compared whole against an expected map.
    std::map<int, int> hits;

  private:
    void onPassword() { ++hits[kPasswordButton]; }
    void onField() { ++hits[kField]; }
    void onReset() { ++hits[kResetButton]; }
    void onClear() { ++hits[kClearButton]; }
    void onList() { ++hits[kList]; }
};

// Alt with a key as the keyboard delivers it; Cyrillic keys carry their letter as the key code.
void altKey(QWidget* target, int key) {
    // The event's text is the lowercased letter, as typing gives it: Qt::Key_G becomes "g".
    const QChar letter(static_cast<char16_t>(key));
    QKeyEvent press(QEvent::KeyPress, key, Qt::AltModifier, QString(letter.toLower()));
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::AltModifier, QString(letter.toLower()));
    QApplication::sendEvent(target, &release);
}

// Each test gets a shown dialog; waiting until it is exposed makes its geometry and focus real.
class DialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    }
    TestDialog dialog;
};

TEST(FontsTest, DesignFamiliesResolveToMetricCompatibleFaces) {
    struct Case {
        const char* design;
        const char* face;
    };
    for (const Case& c :
         {Case{"Courier New Cyr", "Liberation Mono"}, Case{"Arial Cyr", "Liberation Sans"},
          Case{"MS Sans Serif", "Liberation Sans"}}) {
        // dialogFont maps the design name to the listed face at the size asked for.
        const QFont font = dialogFont(QString::fromUtf8(c.design), 8);
        EXPECT_EQ(QFontInfo(font).family(), QString::fromUtf8(c.face)) << c.design;
        EXPECT_EQ(QFontInfo(font).pointSize(), 8) << c.design;
        // A font asked for by the design name alone goes the same way.
        EXPECT_EQ(QFontInfo(QFont(QString::fromUtf8(c.design))).family(), QString::fromUtf8(c.face))
            << c.design;
    }
}

// With a character 7 wide and 15 high, x is units × 7/4 and y is units × 15/8, rounded to nearest:
// 4 gives 7 and 7.5 → 8; −1 gives −1.75 → −2 and −1.875 → −2.
TEST(DialogUnitsTest, QuarterCharacterAcrossEighthDownRoundedToNearest) {
    const DialogUnits u(7, 15);
    struct Case {
        int units, x, y;
    };
    for (const Case& c : {Case{0, 0, 0}, Case{1, 2, 2}, Case{2, 4, 4}, Case{4, 7, 8},
                          Case{-1, -2, -2}, Case{8, 14, 15}, Case{-32, -56, -60}}) {
        EXPECT_EQ(u.x(c.units), c.x) << c.units;
        EXPECT_EQ(u.y(c.units), c.y) << c.units;
    }
}

TEST_F(DialogTest, ControlsLieWhereTheTableSaysThroughTheDialogFontsUnits) {
    // Units built from the same font as the dialog's, so the expected rects follow the same
    // metrics.
    const DialogUnits units(dialogFont(QString::fromUtf8(kFamily), kPoints));
    EXPECT_EQ(dialog.units().averageCharWidth(), units.averageCharWidth());
    EXPECT_EQ(dialog.units().charHeight(), QFontMetrics(dialog.font()).height());
    EXPECT_EQ(dialog.size(), units.size(kSpec.width, kSpec.height));
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize()) << "a dialog is not resizable";
    for (const ControlSpec& c : kControls) {
        ASSERT_NE(dialog.control(c.id), nullptr) << c.id;
        QRect expected = units.rect(c.x, c.y, c.width, c.height);
        if (c.kind == ControlKind::ListBox) {
            // A list is shortened to whole rows: by less than one row.
            auto* list = dialog.listBox(c.id);
            // One item gives the row height; the list is cleared again right after.
            list->addItem(QStringLiteral("X"));
            const int row = list->sizeHintForRow(0);
            list->clear();
            const int shorter = expected.height() - list->height();
            EXPECT_TRUE(shorter >= 0 && shorter < row) << shorter << " of a row of " << row;
            EXPECT_EQ((list->height() - 2 * list->frameWidth()) % row, 0) << "whole rows";
            expected.setHeight(list->height());
        }
        EXPECT_EQ(dialog.control(c.id)->geometry(), expected) << c.id;
    }
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Проба"));
    EXPECT_EQ(dialog.text(kPasswordButton), QStringLiteral("Пароль"));
}

TEST_F(DialogTest, NotificationsRunTheResponseOfTheirId) {
    dialog.button(kPasswordButton)->click();
    dialog.edit(kField)->setText(QStringLiteral("абв"));
    dialog.listBox(kList)->addItems({QStringLiteral("один"), QStringLiteral("два")});
    QListWidget* list = dialog.listBox(kList);
    // A double-click on an item is the list's notification.
    emit list->itemDoubleClicked(list->item(1));
    // Setting the edit's text counts as its notification; only ids with a response appear in the
    // map.
    EXPECT_EQ(dialog.hits, (std::map<int, int>{{kPasswordButton, 1}, {kField, 1}, {kList, 1}}));

    // A control without a response does nothing; OK without one closes with "accepted".
    dialog.button(kStudyRadio)->click();
    EXPECT_TRUE(dialog.isVisible());
    dialog.button(Dialog::kOk)->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(DialogTest, EscSendsCancelWhichClosesUnlessTheDialogTakesIt) {
    // With a cancel response set, Esc runs it and the dialog stays open.
    int taken = 0;
    dialog.setResponse(Dialog::kCancel, [&taken] { ++taken; });
    QTest::keyClick(dialog.edit(kField), Qt::Key_Escape);
    EXPECT_EQ(taken, 1);
    EXPECT_TRUE(dialog.isVisible());

    // A second dialog with no cancel response closes on Esc as Rejected.
    TestDialog plain;
    plain.show();
    QTest::keyClick(plain.edit(kField), Qt::Key_Escape);
    EXPECT_FALSE(plain.isVisible());
    EXPECT_EQ(plain.result(), QDialog::Rejected);
}

TEST_F(DialogTest, EnterPressesTheFocusedButtonElseOk) {
    // Enter on a focused button clicks it; from an edit it goes to OK, which closes the dialog as
    // Accepted.
    dialog.button(kPasswordButton)->setFocus();
    QTest::keyClick(dialog.button(kPasswordButton), Qt::Key_Return);
    EXPECT_EQ(dialog.hits[kPasswordButton], 1);
    EXPECT_TRUE(dialog.isVisible());
    dialog.edit(kNameField)->setFocus();
    QTest::keyClick(dialog.edit(kNameField), Qt::Key_Return);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(DialogTest, MnemonicsAnswerInTheRussianAndTheLatinLayout) {
    struct Case {
        int key;
        int pressed;  // 0: nothing
        const char* why;
    };
    // Cyrillic keys come as their letters' code points: 0x041F П, 0x041A К, 0x0419 Й.
    const Case cases[] = {
        {0x041F, kPasswordButton, "Alt+П, Russian layout"},
        {Qt::Key_G, kPasswordButton, "Alt+G: П lies on G"},
        {Qt::Key_R, kResetButton, "Alt+R: the Latin mnemonic R comes before К on the same key"},
        {0x041A, kClearButton, "Alt+К, Russian layout"},
        {0x0419, 0, "Alt+Й: no control has it"},
        {Qt::Key_Q, 0, "Alt+Q: Й lies on Q, still none"},
    };
    for (const Case& c : cases) {
        // For each case the hits are cleared and focus goes back to the edit, which must stay
        // empty: a mnemonic key is never typed into it.
        dialog.hits.clear();
        dialog.edit(kField)->setFocus();
        altKey(dialog.edit(kField), c.key);
        if (c.pressed) {
            EXPECT_EQ(dialog.hits, (std::map<int, int>{{c.pressed, 1}})) << c.why;
        } else {
            EXPECT_TRUE(dialog.hits.empty()) << c.why;
        }
        EXPECT_TRUE(dialog.edit(kField)->text().isEmpty()) << c.why << ": no text typed";
    }
}

TEST_F(DialogTest, MnemonicsCheckRadiosFocusTheFieldAfterALabelAndSkipDisabledControls) {
    altKey(dialog.edit(kField), Qt::Key_P);  // З lies on P
    EXPECT_TRUE(dialog.isChecked(kStudyRadio));
    altKey(dialog.edit(kField), 0x0418);  // И
    // The label's mnemonic moves focus to the next control in the table, the name field.
    EXPECT_EQ(dialog.focusWidget(), dialog.edit(kNameField));

    // On a button the letter alone is enough; in an edit it is text.
    QTest::keyClick(dialog.button(kResetButton), Qt::Key_G);
    EXPECT_EQ(dialog.hits[kPasswordButton], 1);
    QTest::keyClick(dialog.edit(kField), Qt::Key_G);
    EXPECT_EQ(dialog.hits[kPasswordButton], 1);
    EXPECT_EQ(dialog.edit(kField)->text(), QStringLiteral("g"));

    // A disabled control ignores its mnemonic.
    dialog.setEnabled(kPasswordButton, false);
    altKey(dialog.edit(kField), Qt::Key_G);
    EXPECT_EQ(dialog.hits[kPasswordButton], 1);
}

TEST_F(DialogTest, UncheckingTheCheckedRadioLeavesNoneChecked) {
    dialog.setChecked(kStudyRadio, true);
    // setChecked(false) leaves the checked radio off rather than keeping one of the group on.
    dialog.setChecked(kStudyRadio, false);
    EXPECT_FALSE(dialog.isChecked(kStudyRadio));
}

TEST_F(DialogTest, ACheckBoxTogglesOnItsOwnBesideTheRadios) {
    dialog.setChecked(kStudyRadio, true);
    // The check box toggles without touching the radio, and a click turns it back off.
    altKey(dialog.edit(kField), Qt::Key_U);  // Г lies on U
    EXPECT_TRUE(dialog.isChecked(kReadyCheck));
    EXPECT_TRUE(dialog.isChecked(kStudyRadio));
    dialog.button(kReadyCheck)->click();
    EXPECT_FALSE(dialog.isChecked(kReadyCheck));
}

}  // namespace
}  // namespace klio::gui
