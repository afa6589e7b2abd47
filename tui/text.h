#pragma once
// Multi-line text views: the read-only terminal and the memo editor.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "tui/view.h"

namespace klio::tui {

class TScrollBar;

// A read-only text area over a buffer of a fixed size; lines end with line feeds. Writing more
// than the buffer holds drops the oldest lines, as a circular buffer does. A line wider than the
// area is cut at its right edge (to be scrolled sideways), or with setWrap(true) continues on the
// rows below it; the text itself stays as written.
class TTerminal : public TView {
  public:
    TTerminal(const TRect& bounds, TScrollBar* hScrollBar, TScrollBar* vScrollBar,
              std::size_t bufSize);
    void draw(Canvas& canvas) override;
    void handleEvent(TEvent& event) override;

    // True when `amount` more characters fit without dropping anything.
    bool canInsert(std::size_t amount) const;
    void write(std::string_view text);
    void clear();
    void scrollTo(int x, int y);
    void setWrap(bool on);
    bool wraps() const { return wrap_; }

    std::size_t bufSize() const { return bufSize_; }
    const std::string& text() const { return text_; }
    // The rows the text takes: its lines, or more when long lines wrap.
    int lineCount() const;
    TPoint delta() const { return delta_; }

  private:
    void updateLimits();
    TScrollBar* hScrollBar_;
    TScrollBar* vScrollBar_;
    std::size_t bufSize_;
    std::string text_;
    std::vector<std::string> rows_;
    bool wrap_ = false;
    TPoint delta_;
    int maxWidth_ = 0;
};

// A multi-line editor over a buffer of at most `bufSize` characters. Line breaks are CR LF (a
// lone LF or CR also ends a line). Tab is left to the dialog, so it moves the focus. Ctrl-Left
// and Ctrl-Right move by words, Ctrl-Home and Ctrl-End to the ends of the text.
class TMemo : public TView {
  public:
    TMemo(const TRect& bounds, TScrollBar* hScrollBar, TScrollBar* vScrollBar, TView* indicator,
          std::size_t bufSize);
    void draw(Canvas& canvas) override;
    void handleEvent(TEvent& event) override;

    // Inserts at the cursor; counts as a change. Refused (false) when it would not fit.
    bool insertText(std::string_view text);
    // Replaces the whole text without marking a change.
    void setData(std::string_view text);
    const std::string& getData() const { return buffer_; }
    bool modified() const { return modified_; }
    void setModified(bool on) { modified_ = on; }
    std::size_t bufSize() const { return bufSize_; }
    std::size_t curPtr() const { return cur_; }
    TPoint cursorPos() const;  // column and line of the cursor
    TPoint delta() const { return delta_; }
    void scrollTo(int x, int y);
    void setCursorPtr(std::size_t pos);

  private:
    std::size_t lineStart(std::size_t pos) const;
    std::size_t lineEnd(std::size_t pos) const;
    std::size_t nextLine(std::size_t pos) const;
    std::size_t prevLine(std::size_t pos) const;
    std::size_t lineAt(int line) const;
    std::size_t wordLeft(std::size_t pos) const;
    std::size_t wordRight(std::size_t pos) const;
    int lineOf(std::size_t pos) const;
    int lineCount() const;
    std::size_t charPtr(std::size_t lineBegin, int column) const;
    void deleteRange(std::size_t from, std::size_t to);
    void trackCursor();
    void syncBars();

    TScrollBar* hScrollBar_;
    TScrollBar* vScrollBar_;
    std::size_t bufSize_;
    std::string buffer_;
    std::size_t cur_ = 0;
    int wantedColumn_ = -1;
    TPoint delta_;
    bool modified_ = false;
    bool overwrite_ = false;
};

}  // namespace klio::tui
