#pragma once
// The message box of the desktop edition behind one interface, so that tests can answer it.
// Task-modal: while it is shown no other window of the program takes input.

#include <QString>
#include <optional>

#include "common/notices.h"

class QWidget;

namespace klio::gui {

// YesNoLatin: Yes and No labelled "&Yes" and "&No", for a text that names them so.
enum class Buttons { Ok, OkCancel, YesNo, YesNoLatin, YesNoCancel };
enum class Answer { Ok, Cancel, Yes, No };

struct Message {
    QString text;
    // nullopt: no caption given (the box shows the program's name, kNullCaption); "": an empty one.
    std::optional<QString> caption;
    std::optional<WinIcon> icon = WinIcon::Information;  // nullopt: the box shows no icon
    Buttons buttons = Buttons::Ok;
    QWidget* owner = nullptr;  // nullptr: no owner window
};

// What the title bar shows for a box given no caption.
inline constexpr const char* kNullCaption = "KLIO";

class MessageBoxes {
  public:
    virtual ~MessageBoxes() = default;
    virtual Answer show(const Message& message) = 0;
};

// The real box: a chiselled dialog with a drawn icon and glyph buttons ("&Да", "&Нет", "&Ок",
// "&Отмена"). Esc answers Cancel or No; the close box the same. Ctrl+C copies the caption and
// the text.
class QtMessageBoxes final : public MessageBoxes {
  public:
    Answer show(const Message& message) override;
};

// The window title a message shows.
QString captionOf(const Message& message);

}  // namespace klio::gui
