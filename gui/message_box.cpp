/*
 * Builds and runs a modal message box from a Message. Layout measures the text and caption in the
 * box's design font and turns them into a DialogSpec in dialog units. It owns the strings the spec
 * points at, so the spec is valid only while the Layout lives. MessageDialog builds its Dialog
 * from that spec, maps the button ids to answers, adds a painted IconView and sets the focus.
 * finish() records the answer and ends the loop. QtMessageBoxes::show runs the box with exec() and
 * returns the recorded answer.
 */
#include "gui/message_box.h"

#include <QClipboard>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <string>
#include <vector>

#include "gui/dialog.h"
#include "gui/fonts.h"

namespace klio::gui {
namespace {

// The box's design font and measures, in dialog units.
constexpr const char* kFamily = "MS Sans Serif";
constexpr int kPoints = 8;
constexpr int kMargin = 8;
constexpr int kIconSide = 22;
constexpr int kTextLeft = kMargin + kIconSide + 8;
// Text wraps at this width: a longer text gains rows instead of widening the box.
constexpr int kMaxTextWidth = 200;
// Caps only how far the caption can widen the box; the text and the button row are not held to it.
constexpr int kMaxWidth = 320;
// Pixels of a title bar besides its caption: the window menu, the close box and the margins.
constexpr int kTitleBarExtra = 96;
constexpr int kButtonWidth = 50;
constexpr int kButtonHeight = 20;
constexpr int kButtonGap = 8;
// Ids for Yes and No, distinct from Dialog::kOk (1) and kCancel (2), so each button reaches its
// own response.
constexpr int kIdYes = 6;
constexpr int kIdNo = 7;

struct ButtonInfo {
    int id;
    const char* text;
    Glyph glyph;
    Answer answer;
};
constexpr ButtonInfo kOkButton{Dialog::kOk, "&Ок", Glyph::Ok, Answer::Ok};
constexpr ButtonInfo kCancelButton{Dialog::kCancel, "&Отмена", Glyph::Cancel, Answer::Cancel};
constexpr ButtonInfo kYesButton{kIdYes, "&Да", Glyph::Yes, Answer::Yes};
constexpr ButtonInfo kNoButton{kIdNo, "&Нет", Glyph::No, Answer::No};
constexpr ButtonInfo kLatinYesButton{kIdYes, "&Yes", Glyph::Yes, Answer::Yes};
constexpr ButtonInfo kLatinNoButton{kIdNo, "&No", Glyph::No, Answer::No};

// Returns the buttons left to right; the first becomes the default. Buttons::Ok breaks out of the
// switch into the single OK button.
std::vector<ButtonInfo> buttonsOf(Buttons buttons) {
    switch (buttons) {
        case Buttons::OkCancel:
            return {kOkButton, kCancelButton};
        case Buttons::YesNo:
            return {kYesButton, kNoButton};
        case Buttons::YesNoLatin:
            return {kLatinYesButton, kLatinNoButton};
        case Buttons::YesNoCancel:
            return {kYesButton, kNoButton, kCancelButton};
        case Buttons::Ok:
            break;
    }
    return {kOkButton};
}

// Units that cover `pixels` at a base of `base` pixels per `per` units.
int unitsFor(int pixels, int base, int per) {
    // Rounds up. For example, 33 pixels at a base of 6 per 4 units gives (132 + 5) / 6 = 22 units,
    // and 22 units scale back to 33 pixels.
    return (pixels * per + base - 1) / base;
}

// The resource of one box, sized to its text.
class Layout {
  public:
    explicit Layout(const Message& m)
        : caption_(captionOf(m).toStdString()), text_(m.text.toStdString()) {
        const QFont font = dialogFont(QString::fromLatin1(kFamily), kPoints);
        const DialogUnits units(font);
        const QFontMetrics metrics(font);
        // Wraps at the text width in pixels with a practically unlimited height, so used holds the
        // wrapped block's real width and height.
        const QRect used = metrics.boundingRect(QRect(0, 0, units.x(kMaxTextWidth), 100000),
                                                Qt::TextWordWrap, m.text);
        // Two pixels are added to each measure before it is converted. The text height is never
        // below the icon's 22 units.
        const int textWidth = unitsFor(used.width() + 2, units.averageCharWidth(), 4);
        const int textHeight =
            std::max(kIconSide, unitsFor(used.height() + 2, units.charHeight(), 8));
        const std::vector<ButtonInfo> buttons = buttonsOf(m.buttons);
        // Width of the button row: three buttons take 3 × 58 − 8 = 166 units.
        const int row = static_cast<int>(buttons.size()) * (kButtonWidth + kButtonGap) - kButtonGap;
        const int textLeft = m.icon ? kTextLeft : kMargin;
        // The title bar holds the whole caption beside the close box: the box is no narrower.
        QFont titleFont = font;
        titleFont.setBold(true);
        const int captionWidth =
            unitsFor(QFontMetrics(titleFont).horizontalAdvance(captionOf(m)) + kTitleBarExtra,
                     units.averageCharWidth(), 4);
        // The box takes the widest of three measures: the text with its margins, the button row
        // with its margins, and the caption width capped at kMaxWidth.
        const int width = std::max(
            {textLeft + textWidth + kMargin, row + 2 * kMargin, std::min(captionWidth, kMaxWidth)});
        const int buttonsTop = kMargin + textHeight + kMargin;
        // Centres the buttons. A box 200 units wide with a two-button row of 108 units puts the
        // first button at x = 46.
        int x = (width - row) / 2;
        // Because textHeight is at least 22, the offset applies only when it is exactly 22. The
        // text then moves down (22 − 8) / 2 = 7 units, which centres a one-line text on the icon.
        controls_.push_back({kTextId, ControlKind::Static, text_.c_str(), textLeft,
                             kMargin + (textHeight > kIconSide ? 0 : (kIconSide - 8) / 2),
                             textWidth, textHeight});
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            const ButtonInfo& b = buttons[i];
            // The first button is the default, so Enter gives Yes or OK unless another push button
            // holds the focus.
            controls_.push_back({b.id, ControlKind::GlyphButton, b.text, x, buttonsTop,
                                 kButtonWidth, kButtonHeight, i == 0 ? kDefault : kPlain, b.glyph});
            x += kButtonWidth + kButtonGap;
        }
        // The height stacks margin, text, margin, button row and margin. The spec points into
        // caption_, text_ and controls_.
        resource_ = {caption_.c_str(), width,   buttonsTop + kButtonHeight + kMargin,
                     kFamily,          kPoints, controls_};
    }
    const DialogSpec& resource() const { return resource_; }
    static constexpr int kTextId = 100;

  private:
    std::string caption_;
    std::string text_;
    std::vector<ControlSpec> controls_;
    DialogSpec resource_{};
};

class IconView : public QWidget {
  public:
    IconView(WinIcon icon, QWidget* parent) : QWidget(parent), icon_(icon) {}

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Inset a pixel so that the one-pixel outline is not cut off at the widget's edge. The
        // glyph letter is bold at 70% of the inner height.
        const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
        QFont f = font();
        f.setBold(true);
        f.setPixelSize(static_cast<int>(r.height() * 0.7));
        p.setFont(f);
        switch (icon_) {
            case WinIcon::Stop: {
                p.setBrush(QColor(0xC0, 0, 0));
                p.setPen(QPen(Qt::black, 1));
                p.drawEllipse(r);
                // The cross spans the middle 40% of the circle and is drawn with round caps, its
                // pen an eighth of the circle's width.
                p.setPen(QPen(Qt::white, r.width() / 8, Qt::SolidLine, Qt::RoundCap));
                const QRectF x = r.adjusted(r.width() * 0.3, r.height() * 0.3, -r.width() * 0.3,
                                            -r.height() * 0.3);
                p.drawLine(x.topLeft(), x.bottomRight());
                p.drawLine(x.topRight(), x.bottomLeft());
                break;
            }
            case WinIcon::Exclamation: {
                QPainterPath triangle;
                triangle.moveTo(r.center().x(), r.top());
                triangle.lineTo(r.right(), r.bottom());
                triangle.lineTo(r.left(), r.bottom());
                triangle.closeSubpath();
                p.setBrush(QColor(0xFF, 0xE0, 0x00));
                p.setPen(QPen(Qt::black, 1));
                p.drawPath(triangle);
                // The "!" is centred below the triangle's top fifth, in its wider part.
                p.drawText(r.adjusted(0, r.height() * 0.2, 0, 0), Qt::AlignCenter,
                           QStringLiteral("!"));
                break;
            }
            case WinIcon::Information:
            case WinIcon::Question: {
                // Information is drawn white on blue, Question blue on white.
                p.setBrush(icon_ == WinIcon::Information ? QColor(0x00, 0x00, 0xC0) : Qt::white);
                p.setPen(QPen(Qt::black, 1));
                p.drawEllipse(r);
                p.setPen(icon_ == WinIcon::Information ? Qt::white : QColor(0x00, 0x00, 0xC0));
                p.drawText(
                    r, Qt::AlignCenter,
                    icon_ == WinIcon::Information ? QStringLiteral("i") : QStringLiteral("?"));
                break;
            }
        }
    }

  private:
    WinIcon icon_;
};

class MessageDialog : public Dialog {
  public:
    // The temporary Layout lives until the delegated constructor returns, so the spec's strings
    // stay valid while Dialog builds its controls.
    explicit MessageDialog(const Message& m) : MessageDialog(Layout(m), m) {}

    Answer answer() const { return answer_; }

  protected:
    // Ctrl+C copies the caption and the text, so that a message can be quoted or read by a
    // screen reader's helper.
    void keyPressEvent(QKeyEvent* event) override {
        // Ctrl+C is consumed here. Every other key goes on to Dialog's handling of Esc, Enter and
        // Alt letters.
        if (event->matches(QKeySequence::Copy)) {
            QGuiApplication::clipboard()->setText(caption_ + QLatin1Char('\n') + text_);
            return;
        }
        Dialog::keyPressEvent(event);
    }

  private:
    MessageDialog(const Layout& layout, const Message& m) : Dialog(layout.resource(), m.owner) {
        caption_ = captionOf(m);
        text_ = m.text;
        const bool yesNo = m.buttons == Buttons::YesNo || m.buttons == Buttons::YesNoLatin;
        // The starting answer is Ok for a lone OK, No for Yes-No, and Cancel otherwise. It stands
        // whenever the box closes without finish().
        answer_ = m.buttons == Buttons::Ok ? Answer::Ok : (yesNo ? Answer::No : Answer::Cancel);
        // These entries in the response table replace Dialog's plain accept() and reject() for OK
        // and Cancel, so pressing either goes through finish().
        respond(kOk, &MessageDialog::onOk);
        respond(kIdYes, &MessageDialog::onYes);
        respond(kIdNo, &MessageDialog::onNo);
        // Esc and the close box send Cancel: the safe answer of each box.
        if (m.buttons == Buttons::Ok) {
            respond(kCancel, &MessageDialog::onOk);
        } else if (yesNo) {
            respond(kCancel, &MessageDialog::onNo);
        } else {
            respond(kCancel, &MessageDialog::onCancel);
        }
        setText(Layout::kTextId, m.text);  // as given: a "&" in it is no mnemonic
        // An empty caption stays empty on screen: the window system would put the program's
        // name there in its own spelling.
        if (windowTitle().isEmpty()) setWindowTitle(QStringLiteral(" "));
        if (m.icon) {
            // The icon is a child painted over the top-left margin. It is not among the dialog's
            // entries, so it has no id and no mnemonic.
            auto* icon = new IconView(*m.icon, this);
            icon->setGeometry(units().rect(kMargin, kMargin, kIconSide, kIconSide));
            icon->setObjectName(QStringLiteral("icon"));
        }
        setWindowModality(Qt::ApplicationModal);
        // Yes-No-Cancel asks before something is overwritten: the focus rests on Cancel.
        const int focused = m.buttons == Buttons::YesNoCancel ? kCancel : (yesNo ? kIdYes : kOk);
        // The guard skips setting the focus if no control carries that id.
        if (auto* first = control(focused)) first->setFocus();
    }
    void finish(Answer a) {
        answer_ = a;
        // exec() returns the answer's enum value plus one. Callers read answer() rather than that
        // code.
        done(static_cast<int>(a) + 1);
    }
    void onOk() { finish(Answer::Ok); }
    void onCancel() { finish(Answer::Cancel); }
    void onYes() { finish(Answer::Yes); }
    void onNo() { finish(Answer::No); }

    Answer answer_;
    QString caption_;
    QString text_;
};

}  // namespace

QString captionOf(const Message& message) {
    // A message without a caption shows kNullCaption.
    return message.caption ? *message.caption : QString::fromLatin1(kNullCaption);
}

Answer QtMessageBoxes::show(const Message& message) {
    MessageDialog box(message);
    // exec() blocks in a local event loop until finish() runs or the window closes. answer() then
    // holds either the chosen answer or the starting one.
    box.exec();
    return box.answer();
}

}  // namespace klio::gui
