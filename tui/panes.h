#pragma once
// The text edition's own message box, text pane, framed memo and help viewer.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "tui/controls.h"
#include "tui/text.h"
#include "tui/window.h"

namespace klio::tui {

// The dialog behind msgBox: ends only through one of its buttons; Esc does nothing.
class TMsgDialog : public TDialog {
  public:
    TMsgDialog(const TRect& bounds, std::string title);
    void handleEvent(TEvent& event) override;
    std::uint16_t answer() const { return answer_; }

  private:
    std::uint16_t answer_ = 0;
};

// Builds the message box of `flags` (any of mfOKButton, mfCancelButton, mfYesButton, mfNoButton)
// without running it. Empty bounds mean (20,7)-(60,14). A text that needs more lines than the
// box has makes it taller (see grownBox); a text that fits keeps the bounds as given.
std::unique_ptr<TMsgDialog> makeMsgDialog(TRect bounds, std::string_view title,
                                          std::string_view text, std::uint16_t flags);
// Shows the box modally on the desktop and returns the flag of the pressed button. Title and
// text are 866 bytes. With no button flag at all it returns 0 at once (there would be no way out).
std::uint16_t msgBox(TRect bounds, std::string_view title, std::string_view text,
                     std::uint16_t flags);

// A framed window with one read-only terminal over its interior. Without a horizontal scroll
// bar its long lines wrap onto the next rows.
class TTextPane : public TWindow {
  public:
    // scrollOption 1: vertical scroll bar; 2: vertical and horizontal; anything else: none.
    TTextPane(const TRect& bounds, std::string title, int number, TTerminal*& terminal,
              std::size_t bufSize, int scrollOption);
    TTerminal* terminal() const { return terminal_; }

  private:
    TTerminal* terminal_;
};

// A memo with its own vertical scroll bar and a double-line frame made of labels linked to it.
// The constructor inserts the frame labels and the scroll bar into `owner`; the caller inserts
// the memo itself.
class TFramedMemo : public TMemo {
  public:
    TFramedMemo(TGroup& owner, const TRect& bounds, std::string_view title, std::size_t bufSize);
    TScrollBar* scrollBar() const { return scrollBar_; }
    // The top edge text for a frame `width` wide around `title` (866 bytes).
    static std::string topEdge(int width, std::string_view title);
    static std::string bottomEdge(int width);

  private:
    TFramedMemo(TGroup& owner, const TRect& bounds, std::string_view title, std::size_t bufSize,
                std::unique_ptr<TScrollBar> bar);
    TScrollBar* scrollBar_;
};

// Shows a help file ("help.txt" in the current directory unless told otherwise) in a movable
// window without buttons.
class THelpDialog : public TDialog {
  public:
    THelpDialog(const TRect& bounds, std::string title, const std::string& path = "help.txt");
    TTerminal* terminal() const { return terminal_; }
    // The guide is held in one terminal buffer; a longer file is shown up to here, with a notice.
    static constexpr std::size_t kMaxHelpBytes = 65532;
    // Reads a help file as text: CR LF becomes LF, a Ctrl-Z ends the text. Nothing when the file
    // cannot be read or is not a regular file.
    static std::optional<std::string> readHelpFile(const std::string& path,
                                                   std::size_t* fileSize = nullptr);

  private:
    TTerminal* terminal_ = nullptr;
};

}  // namespace klio::tui
