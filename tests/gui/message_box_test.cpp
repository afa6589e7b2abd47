// The real message box: caption, buttons with their Russian labels and glyphs, task-modality,
// the answer of each button and of Esc.
#include "gui/message_box.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QTimerEvent>
#include <functional>

#include "gui/buttons.h"
#include "gui/dialog.h"

namespace klio::gui {
namespace {

// Control ids by which the box's Yes and No buttons are looked up; OK and Cancel use Dialog's own
// constants.
constexpr int kIdYes = 6;
constexpr int kIdNo = 7;

// Hands the modal box to `act` once it is up: a zero timer fires in the box's own event loop.
class BoxActor final : public QObject {
  public:
    // A zero-interval timer fires on the first pass of the next event loop, which here is the
    // modal loop inside show(). act_ and acted_ are references, so both must outlive the actor, as
    // they do inside showAndAct.
    BoxActor(const std::function<void(Dialog&)>& act, bool& acted) : act_(act), acted_(acted) {
        startTimer(0);
    }

  protected:
    void timerEvent(QTimerEvent* event) override {
        // Killed on the first event, so act runs once even when it leaves the box open.
        killTimer(event->timerId());
        auto* box = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        // The ASSERT returns from this handler only; act is then skipped and acted stays false,
        // which showAndAct's check reports.
        ASSERT_NE(box, nullptr);
        // Set before act, so a check that fails inside act still counts as the box having been
        // reached.
        acted_ = true;
        act_(*box);
    }

  private:
    const std::function<void(Dialog&)>& act_;
    bool& acted_;
};

// Shows `m` and, once the box is up, hands it to `act`, which must close it.
Answer showAndAct(const Message& m, const std::function<void(Dialog&)>& act) {
    bool acted = false;
    // Created before show(), so its timer is already pending when the box's loop starts.
    BoxActor actor(act, acted);
    QtMessageBoxes boxes;
    const Answer a = boxes.show(m);
    EXPECT_TRUE(acted);
    return a;
}

struct ButtonLook {
    int id;
    const char* label;
    Glyph glyph;
};

TEST(MessageBoxTest, EachButtonSetShowsItsLabelsAndGlyphsAndEscGivesTheSafeAnswer) {
    struct Case {
        Buttons buttons;
        std::vector<ButtonLook> look;
        Answer onEsc;
    };
    // For each button set: the id, label and glyph of every button, and the answer Esc must give.
    // That answer is Ok when OK is the only button, Cancel when Cancel is present, and otherwise
    // No.
    const Case cases[] = {
        {Buttons::Ok, {{Dialog::kOk, "Ок", Glyph::Ok}}, Answer::Ok},
        {Buttons::OkCancel,
         {{Dialog::kOk, "Ок", Glyph::Ok}, {Dialog::kCancel, "Отмена", Glyph::Cancel}},
         Answer::Cancel},
        {Buttons::YesNo, {{kIdYes, "Да", Glyph::Yes}, {kIdNo, "Нет", Glyph::No}}, Answer::No},
        // For a text that says "Yes" and "No".
        {Buttons::YesNoLatin, {{kIdYes, "Yes", Glyph::Yes}, {kIdNo, "No", Glyph::No}}, Answer::No},
        {Buttons::YesNoCancel,
         {{kIdYes, "Да", Glyph::Yes},
          {kIdNo, "Нет", Glyph::No},
          {Dialog::kCancel, "Отмена", Glyph::Cancel}},
         Answer::Cancel},
    };
    for (const Case& c : cases) {
        // The text's leading space must reach control 100, which holds the message text,
        // unchanged.
        Message m{QStringLiteral(" Подтвердите удаление - ОК"), QStringLiteral("ВНИМАНИЕ!"),
                  WinIcon::Stop, c.buttons};
        const Answer a = showAndAct(m, [&](Dialog& box) {
            // Checked inside act, while the box is up, since the box is gone once show() returns.
            EXPECT_EQ(box.windowModality(), Qt::ApplicationModal);
            EXPECT_EQ(box.windowTitle(), QStringLiteral("ВНИМАНИЕ!"));
            EXPECT_EQ(box.text(100), m.text);
            for (const ButtonLook& b : c.look) {
                auto* button = box.controlAs<GlyphButton>(b.id);
                ASSERT_NE(button, nullptr) << b.label;
                EXPECT_EQ(box.text(b.id), QString::fromUtf8(b.label));
                EXPECT_EQ(button->glyph(), b.glyph) << b.label;
            }
            // Esc closes the box, and its answer is the one compared below.
            QTest::keyClick(&box, Qt::Key_Escape);
        });
        EXPECT_EQ(a, c.onEsc);
    }
}

TEST(MessageBoxTest, ButtonsAndTheirMnemonicsGiveTheirAnswers) {
    const Message question{QStringLiteral("Вы действительно хотите завершить выполнение этой "
                                          "программы ?"),
                           QStringLiteral("Подтверждение"), WinIcon::Question, Buttons::YesNo};
    // Four ways to answer the same Yes/No box, each in its own showing: a click, two Alt mnemonics
    // and Enter.
    EXPECT_EQ(showAndAct(question, [](Dialog& b) { b.button(kIdYes)->click(); }), Answer::Yes);
    // Д lies on L, Н on Y.
    EXPECT_EQ(
        showAndAct(question, [](Dialog& b) { QTest::keyClick(&b, Qt::Key_L, Qt::AltModifier); }),
        Answer::Yes);
    EXPECT_EQ(
        showAndAct(question, [](Dialog& b) { QTest::keyClick(&b, Qt::Key_Y, Qt::AltModifier); }),
        Answer::No);
    EXPECT_EQ(showAndAct(question, [](Dialog& b) { QTest::keyClick(&b, Qt::Key_Return); }),
              Answer::Yes)
        << "Enter presses the first button";
    // A box without a caption also answers Cancel from its Cancel button.
    const Message cancel{QStringLiteral("x"), std::nullopt, WinIcon::Stop, Buttons::OkCancel};
    EXPECT_EQ(showAndAct(cancel, [](Dialog& b) { b.button(Dialog::kCancel)->click(); }),
              Answer::Cancel);
}

TEST(MessageBoxTest, ANullCaptionShowsTheProgramsNameAnEmptyOneNothing) {
    Message m{QStringLiteral("Выбираемая строка списка пуста"), std::nullopt, WinIcon::Information,
              Buttons::Ok};
    // captionOf resolves a missing caption to kNullCaption before any box is shown, and the shown
    // title matches it.
    EXPECT_EQ(captionOf(m), QString::fromLatin1(kNullCaption));
    showAndAct(m, [](Dialog& b) {
        EXPECT_EQ(b.windowTitle(), QString::fromLatin1(kNullCaption));
        b.button(Dialog::kOk)->click();
    });
    // An empty but present caption takes the other branch from a missing one.
    m.caption = QString();
    showAndAct(m, [](Dialog& b) {
        // Not empty to the window system, which would show "klio" instead.
        EXPECT_EQ(b.windowTitle(), QStringLiteral(" "));
        b.button(Dialog::kOk)->click();
    });
}

TEST(MessageBoxTest, ABoxIsFixedInSizeAndWideEnoughForItsWholeCaption) {
    // A short text: the caption alone sets the width.
    const Message m{QStringLiteral("Нет"), QStringLiteral("Ошибка редактирования"),
                    WinIcon::Exclamation, Buttons::Ok};
    showAndAct(m, [](Dialog& b) {
        QFont bold = b.font();
        bold.setBold(true);
        // The width must exceed the caption's bold advance plus 64 pixels; with a one-word text,
        // only the caption can make the box that wide.
        EXPECT_GT(
            b.width(),
            QFontMetrics(bold).horizontalAdvance(QStringLiteral("Ошибка редактирования")) + 64);
        // Equal minimum and maximum sizes fix the size, and the title bar offers no maximise
        // button.
        EXPECT_EQ(b.minimumSize(), b.maximumSize());
        EXPECT_FALSE(b.windowFlags() & Qt::WindowMaximizeButtonHint);
        b.button(Dialog::kOk)->click();
    });
}

TEST(MessageBoxTest, CtrlCCopiesTheCaptionAndTheText) {
    const Message m{QStringLiteral("   Ваша оценка - 5"), QString(), WinIcon::Information,
                    Buttons::Ok};
    // Cleared first, so the expected text can only come from the Ctrl+C in this showing.
    QGuiApplication::clipboard()->clear();
    showAndAct(m, [](Dialog& b) {
        QTest::keyClick(&b, Qt::Key_C, Qt::ControlModifier);
        // Ctrl+C copies without closing the box.
        EXPECT_TRUE(b.isVisible());
        b.button(Dialog::kOk)->click();
    });
    // The empty caption gives an empty first line, and the text follows one line break with its
    // leading spaces kept.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("\n   Ваша оценка - 5"));
}

TEST(MessageBoxTest, AnAmpersandInTheTextIsShownAsIs) {
    const Message m{QStringLiteral("A&B"), QStringLiteral("c"), WinIcon::Exclamation, Buttons::Ok};
    showAndAct(m, [](Dialog& b) {
        // The text control keeps the ampersand instead of taking it as a mnemonic marker.
        EXPECT_EQ(b.text(100), QStringLiteral("A&B"));
        QTest::keyClick(&b, Qt::Key_B, Qt::AltModifier);  // no mnemonic: the box stays
        EXPECT_TRUE(b.isVisible());
        b.button(Dialog::kOk)->click();
    });
}

TEST(MessageBoxTest, ABoxWithoutAnIconStartsItsTextAtTheMargin) {
    Message m{QStringLiteral("Выбор темы доступен после выбора предмета"),
              QStringLiteral("Неверный выбор"), WinIcon::Information, Buttons::Ok};
    int withIcon = 0;
    showAndAct(m, [&](Dialog& b) {
        EXPECT_NE(b.findChild<QWidget*>(QStringLiteral("icon")), nullptr);
        // Records the text's x with the icon present, so the second showing can compare against
        // it.
        withIcon = b.control(100)->x();
        b.button(Dialog::kOk)->click();
    });
    // The same message without an icon: there is no child named icon, and the text starts further
    // left.
    m.icon = std::nullopt;
    showAndAct(m, [&](Dialog& b) {
        EXPECT_EQ(b.findChild<QWidget*>(QStringLiteral("icon")), nullptr);
        EXPECT_LT(b.control(100)->x(), withIcon);
        b.button(Dialog::kOk)->click();
    });
}

}  // namespace
}  // namespace klio::gui
