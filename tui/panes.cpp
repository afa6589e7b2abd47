/*
 * Builds the text edition's message boxes, text-pane windows, framed memos and help viewer on top
 * of the shared dialog, window and terminal views. makeMsgDialog sizes the box to its wrapped text
 * and lays out its buttons in the fixed order OK, Cancel, Yes, No. msgBox runs that box modally
 * and returns the answer TMsgDialog recorded when a button's command passed through it.
 * TFramedMemo draws its frame as labels linked to the memo, so a click on the frame focuses the
 * memo.
 */
#include "tui/panes.h"

#include <algorithm>

#include "common/bounded_read.h"
#include "common/codepage.h"
#include "tui/app.h"

namespace klio::tui {

// ---- msgBox ----------------------------------------------------------------------------------

namespace {
// Rows of a message box that are not text: the frame, the gap and the row of buttons.
constexpr int kMsgBoxChromeRows = 5;
}  // namespace

TMsgDialog::TMsgDialog(const TRect& bounds, std::string title) : TDialog(bounds, std::move(title)) {
    flags = 0;
}

void TMsgDialog::handleEvent(TEvent& event) {
    if (event.what == evCommand) {
        const std::uint16_t cmd = event.message.command;
        if (cmd == cmCancel) {
            clearEvent(event);  // Esc does nothing: only a button ends the box
            return;
        }
        // Each button's command is its own flag. It is recorded in answer_ and passed on as cmOK,
        // so the dialog treats every button like OK.
        if (cmd == mfOKButton || cmd == mfCancelButton || cmd == mfYesButton || cmd == mfNoButton) {
            answer_ = cmd;
            event.message.command = cmOK;
        }
    }
    TDialog::handleEvent(event);
}

std::unique_ptr<TMsgDialog> makeMsgDialog(TRect bounds, std::string_view title,
                                          std::string_view text, std::uint16_t flags) {
    if (bounds == TRect(0, 0, 0, 0)) bounds = TRect(20, 7, 60, 14);
    // A text that needs more lines than the box has makes the box taller, never cut.
    const int textRows = bounds.height() - kMsgBoxChromeRows;
    // Two columns are kept clear on each side. With the default height 7 the box has 2 text rows,
    // so a text that wraps to 4 lines asks grownBox for 2 more.
    const int needed = static_cast<int>(TStaticText::wrap(text, bounds.width() - 4).size());
    bounds = grownBox(bounds, needed - textRows);
    auto dialog = std::make_unique<TMsgDialog>(bounds, std::string(title));
    const int w = bounds.width();
    const int h = bounds.height();
    // The text takes rows 1 to h-5, above the button row at h-3.
    dialog->insert(std::make_unique<TStaticText>(TRect(2, 1, w - 2, h - 4), std::string(text)));

    struct Choice {
        std::uint16_t flag;
        const char* title;
    };
    static const Choice kOrder[] = {{mfOKButton, "O~k~"},
                                    {mfCancelButton, "~C~ancel"},
                                    {mfYesButton, "~Y~es"},
                                    {mfNoButton, "~N~o"}};
    int n = 0;
    for (const Choice& c : kOrder)
        if (flags & c.flag) ++n;
    // With no button flag the box has no buttons, and the division below is never reached.
    if (n == 0) return dialog;
    // With w 40 and two buttons, gap is (40 - 4 - 20) / 2 = 8: the first button spans x 8 to 18
    // and the second starts at 8 + 10 + 8 = 26. Each later button moves on by 9 + gap.
    const int gap = (w - 4 - 10 * n) / n;
    int x = gap;
    bool first = true;
    for (const Choice& c : kOrder) {
        if (!(flags & c.flag)) continue;
        dialog->insert(std::make_unique<TButton>(TRect(x, h - 3, x + 10, h - 1),
                                                 std::string(c.title), c.flag, TButton::bfNormal));
        x += (first ? 10 : 9) + gap;
        first = false;
    }
    return dialog;
}

std::uint16_t msgBox(TRect bounds, std::string_view title, std::string_view text,
                     std::uint16_t flags) {
    TProgram* app = TProgram::application();
    if (!app) return 0;
    // A box with no button flag is never shown.
    if (!(flags & (mfOKButton | mfCancelButton | mfYesButton | mfNoButton))) return 0;
    auto dialog = makeMsgDialog(bounds, title, text, flags);
    app->desktop()->execView(*dialog);
    // The answer is 0 unless one of the buttons ended the run.
    return dialog->answer();
}

// ---- TTextPane -------------------------------------------------------------------------------

TTextPane::TTextPane(const TRect& bounds, std::string title, int number, TTerminal*& terminal,
                     std::size_t bufSize, int scrollOption)
    : TWindow(bounds, std::move(title), number) {
    windowPalette = WindowPalette::gray;
    TScrollBar* v = nullptr;
    TScrollBar* h = nullptr;
    if (scrollOption == 1 || scrollOption == 2)
        v = standardScrollBar(sbVertical | sbHandleKeyboard);
    if (scrollOption == 2) h = standardScrollBar(sbHorizontal | sbHandleKeyboard);
    TRect interior = getExtent();
    // The terminal fills the window inside its one-cell frame.
    interior.grow(-1, -1);
    terminal_ = insert(std::make_unique<TTerminal>(interior, h, v, bufSize));
    // Without a way to scroll sideways a long line continues on the next row, so that a reader
    // sees all of it.
    terminal_->setWrap(h == nullptr);
    // The caller's pointer and terminal() give the same view.
    terminal = terminal_;
}

// ---- TFramedMemo -----------------------------------------------------------------------------

std::string TFramedMemo::topEdge(int width, std::string_view title) {
    const int len = static_cast<int>(title.size());
    // k centres the title. With width 20 and a 6-byte title, k is 5: corner, 5 fill bytes, the
    // spaced title (14 bytes), then fill up to 19 bytes and the closing corner, for 20 in all.
    const int k = (width - len - 2) / 2 - 1;
    std::string edge(1, '\xC9');
    edge.append(static_cast<std::size_t>(std::max(0, k)), '\xCD');
    edge += ' ';
    edge.append(title);
    edge += ' ';
    while (static_cast<int>(edge.size()) < width - 1) edge += '\xCD';
    edge += '\xBB';
    return edge;
}

std::string TFramedMemo::bottomEdge(int width) {
    std::string edge(1, '\xC8');
    edge.append(static_cast<std::size_t>(std::max(0, width - 2)), '\xCD');
    edge += '\xBC';
    return edge;
}

// The bar is built first, in the last column of b between its top and bottom rows, so the private
// constructor can hand bar.get() to TMemo before the bar is moved into owner.
TFramedMemo::TFramedMemo(TGroup& owner, const TRect& b, std::string_view title, std::size_t bufSize)
    : TFramedMemo(owner, b, title, bufSize,
                  std::make_unique<TScrollBar>(TRect(b.b.x - 1, b.a.y + 1, b.b.x, b.b.y - 1))) {}

TFramedMemo::TFramedMemo(TGroup& owner, const TRect& b, std::string_view title, std::size_t bufSize,
                         std::unique_ptr<TScrollBar> bar)
    : TMemo(TRect(b.a.x + 1, b.a.y + 1, b.b.x - 1, b.b.y - 1), nullptr, bar.get(), nullptr,
            bufSize),
      scrollBar_(bar.get()) {
    const int w = b.width();
    // TLabel::draw starts its text at column 1, so each label begins one column left of b to put
    // its first character on b's edge.
    owner.insert(std::make_unique<TLabel>(TRect(b.a.x - 1, b.a.y, b.b.x, b.a.y + 1),
                                          topEdge(w, title), this));
    owner.insert(
        std::make_unique<TLabel>(TRect(b.a.x - 1, b.b.y - 1, b.b.x, b.b.y), bottomEdge(w), this));
    // Only the left edge is drawn row by row; the scroll bar takes the right column.
    for (int y = b.a.y + 1; y <= b.b.y - 2; ++y)
        owner.insert(std::make_unique<TLabel>(TRect(b.a.x - 1, y, b.a.x + 1, y + 1), "\xBA", this));
    owner.insert(std::move(bar));
}

// ---- THelpDialog -----------------------------------------------------------------------------

std::optional<std::string> THelpDialog::readHelpFile(const std::string& path,
                                                     std::size_t* fileSize) {
    // A FIFO or a device at the name is refused instead of waited on.
    const BoundedRead read = readBoundedFile(path, kMaxHelpBytes);
    if (!read.ok()) return std::nullopt;
    const std::string& raw = read.bytes;
    // fileSize is the raw byte count, taken before CR and Ctrl-Z are removed.
    if (fileSize) *fileSize = raw.size();
    std::string text;
    text.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        char c = raw[i];
        if (c == '\x1A') break;  // Ctrl-Z ends a text file
        // Only a CR directly before an LF is dropped; a lone CR stays.
        if (c == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') continue;
        text += c;
    }
    // A file cut at kMaxHelpBytes gets a notice after its text.
    if (read.truncated)
        text += cp::utf8ToCp866("\n\n [Файл справки слишком велик: показано его начало.]\n");
    return text;
}

THelpDialog::THelpDialog(const TRect& bounds, std::string title, const std::string& path)
    : TDialog(bounds, std::move(title)) {
    std::size_t fileSize = 0;
    std::optional<std::string> text = readHelpFile(path, &fileSize);
    std::string shown =
        text ? *text : cp::utf8ToCp866("\n Файл справки help.txt не найден или не читается.");
    // Without a file, the buffer is sized to the notice itself.
    if (!text) fileSize = shown.size();
    TScrollBar* bar = standardScrollBar(sbVertical | sbHandleKeyboard);
    terminal_ = insert(std::make_unique<TTerminal>(TRect(1, 1, size.x - 1, size.y - 1), nullptr,
                                                   bar, std::max(fileSize, shown.size()) + 3));
    flags &= static_cast<std::uint8_t>(~(wfGrow | wfZoom));
    // The text is written only if the terminal reports room for all of it; afterwards the view
    // returns to the start.
    if (terminal_->canInsert(shown.size())) terminal_->write(shown);
    terminal_->scrollTo(0, 0);
}

}  // namespace klio::tui
