/*
 * Implements two scrollable text views. TTerminal keeps an append-only string trimmed to its
 * buffer size. On each change updateLimits rebuilds a vector of display rows from it, and draw,
 * the scroll bars and scrollTo's clamping all read those rows. TMemo edits one string in place
 * with a byte cursor and finds lines on demand by scanning for CR and LF rather than caching them.
 * Because of that, moves go through setCursorPtr or trackCursor to keep the scroll offset, the
 * screen cursor and the scroll bars in step. Both views follow their scroll bars through
 * cmScrollBarChanged broadcasts and call drawView before changing what they show.
 */
#include "tui/text.h"

#include <algorithm>

#include "tui/controls.h"

namespace klio::tui {

// ---- TTerminal -------------------------------------------------------------------------------

TTerminal::TTerminal(const TRect& bounds, TScrollBar* hScrollBar, TScrollBar* vScrollBar,
                     std::size_t bufSize)
    : TView(bounds), hScrollBar_(hScrollBar), vScrollBar_(vScrollBar), bufSize_(bufSize) {
    // Selectable so it can take the focus; broadcasts are needed to hear the scroll bars' change
    // messages. With an empty text, updateLimits builds a single empty row.
    options |= ofSelectable;
    eventMask |= evBroadcast;
    updateLimits();
}

// Strictly less: write trims as soon as the text reaches bufSize_, so a text of exactly bufSize_
// characters would already lose its oldest line.
bool TTerminal::canInsert(std::size_t amount) const {
    return text_.size() + amount < bufSize_;
}

void TTerminal::write(std::string_view text) {
    text_.append(text);
    // A full buffer gives up its oldest lines.
    while (bufSize_ > 0 && text_.size() >= bufSize_) {
        // Drops everything through the first line feed; with no line feed left, the text is cut
        // from the front down to bufSize_ - 1 characters. E.g. bufSize_ 10 and text
        // "abc\ndefghijk" (12): one pass drops 4, leaving 8, which ends the loop.
        std::size_t nl = text_.find('\n');
        std::size_t drop = nl == std::string::npos ? text_.size() - (bufSize_ - 1) : nl + 1;
        text_.erase(0, drop);
    }
    // A zero-sized buffer skips the loop above, because its condition needs bufSize_ > 0, so the
    // text is emptied here instead.
    if (bufSize_ == 0) text_.clear();
    updateLimits();
    // Each write follows the end: the top row moves so the last row sits on the bottom line, and
    // the sideways offset is kept.
    scrollTo(delta_.x, std::max(0, lineCount() - size.y));
}

void TTerminal::clear() {
    text_.clear();
    updateLimits();
    scrollTo(0, 0);
}

int TTerminal::lineCount() const {
    return static_cast<int>(rows_.size());
}

void TTerminal::setWrap(bool on) {
    wrap_ = on;
    updateLimits();
    // Turning wrapping on or off changes the row count, so the old offset is clamped again against
    // the new rows.
    scrollTo(delta_.x, delta_.y);
}

void TTerminal::updateLimits() {
    // Marks the old contents for repainting before rows_ are rebuilt.
    drawView();
    rows_.clear();
    if (wrap_ && size.x > 0) {
        // The wrap width is the view width; a view of zero width falls back to whole lines.
        rows_ = TStaticText::wrap(text_, size.x);
    } else {
        // Splits on every line feed. A trailing line feed yields a final empty row and an empty
        // text yields one empty row, so this branch never leaves rows_ empty.
        std::size_t start = 0;
        while (true) {
            std::size_t nl = text_.find('\n', start);
            std::size_t end = nl == std::string::npos ? text_.size() : nl;
            rows_.push_back(text_.substr(start, end - start));
            if (nl == std::string::npos) break;
            start = nl + 1;
        }
    }
    // maxWidth_ is the longest row in bytes and bounds the sideways scroll.
    maxWidth_ = 0;
    for (const std::string& row : rows_)
        maxWidth_ = std::max(maxWidth_, static_cast<int>(row.size()));
    // The bar runs from 0 to rows minus height, with a page step one row less than the height and
    // at least 1. E.g. 30 rows in a 10-row view give range 0..20 and page 9.
    if (vScrollBar_)
        vScrollBar_->setParams(delta_.y, 0, std::max(0, lineCount() - size.y),
                               std::max(1, size.y - 1), 1);
    if (hScrollBar_)
        hScrollBar_->setParams(delta_.x, 0, std::max(0, maxWidth_ - size.x),
                               std::max(1, size.x - 1), 1);
}

void TTerminal::scrollTo(int x, int y) {
    drawView();
    // The last row or column can reach the bottom or right edge but not go past it; a text smaller
    // than the view pins the offset at 0.
    delta_.x = std::clamp(x, 0, std::max(0, maxWidth_ - size.x));
    delta_.y = std::clamp(y, 0, std::max(0, lineCount() - size.y));
    if (vScrollBar_) vScrollBar_->setValue(delta_.y);
    if (hScrollBar_) hScrollBar_->setValue(delta_.x);
}

void TTerminal::draw(Canvas& canvas) {
    std::uint8_t attr = color(Role::staticText);
    canvas.fill(getExtent(), ' ', attr);
    // Stops after the last row, leaving the rest of the area blank; a row shorter than the
    // horizontal offset stays blank too.
    for (int row = 0; row < size.y && delta_.y + row < lineCount(); ++row) {
        std::string_view line =
            rows_[static_cast<std::size_t>(delta_.y) + static_cast<std::size_t>(row)];
        if (static_cast<int>(line.size()) > delta_.x)
            canvas.text(0, row, line.substr(static_cast<std::size_t>(delta_.x)), attr, size.x);
    }
}

void TTerminal::handleEvent(TEvent& event) {
    // Only this view's own scroll bars are followed. The offsets are copied from the bars without
    // clamping, and the event is not cleared, so other views still see it.
    if (event.what == evBroadcast && event.message.command == cmScrollBarChanged &&
        event.message.infoPtr &&
        (event.message.infoPtr == vScrollBar_ || event.message.infoPtr == hScrollBar_)) {
        delta_.x = hScrollBar_ ? hScrollBar_->value() : delta_.x;
        delta_.y = vScrollBar_ ? vScrollBar_->value() : delta_.y;
        drawView();
    }
}

// ---- TMemo -----------------------------------------------------------------------------------

TMemo::TMemo(const TRect& bounds, TScrollBar* hScrollBar, TScrollBar* vScrollBar, TView* indicator,
             std::size_t bufSize)
    : TView(bounds), hScrollBar_(hScrollBar), vScrollBar_(vScrollBar), bufSize_(bufSize) {
    (void)indicator;  // no position indicator is ever shown
    // The cursor is shown from the start and is placed at the top left of the empty buffer.
    options |= ofSelectable | ofFirstClick;
    state |= sfCursorVis;
    eventMask |= evBroadcast;
    syncBars();
    setCursor(0, 0);
}

// Either character ends a line; callers treat CR LF as one pair.
static bool isBreak(char c) {
    return c == '\r' || c == '\n';
}

// Walks back to just after the previous break, or to 0.
std::size_t TMemo::lineStart(std::size_t pos) const {
    while (pos > 0 && !isBreak(buffer_[pos - 1])) --pos;
    return pos;
}

// Stops on the first break at or after pos, or at the end of the text; the result indexes the
// break itself.
std::size_t TMemo::lineEnd(std::size_t pos) const {
    while (pos < buffer_.size() && !isBreak(buffer_[pos])) ++pos;
    return pos;
}

// Steps over the break, taking CR LF as one. On the last line it returns the end of the text, so a
// caller sees no progress when pos already was the end.
std::size_t TMemo::nextLine(std::size_t pos) const {
    std::size_t e = lineEnd(pos);
    if (e >= buffer_.size()) return buffer_.size();
    if (buffer_[e] == '\r' && e + 1 < buffer_.size() && buffer_[e + 1] == '\n') return e + 2;
    return e + 1;
}

// Returns 0 on the first line. Otherwise it backs over the break before this line (both bytes of
// CR LF) and finds the start of the previous line. E.g. "ab\r\ncd" with pos 5: s is 4, p is 3 (an
// LF after a CR), so p becomes 2 and the result is 0.
std::size_t TMemo::prevLine(std::size_t pos) const {
    std::size_t s = lineStart(pos);
    if (s == 0) return 0;
    std::size_t p = s - 1;
    if (buffer_[p] == '\n' && p > 0 && buffer_[p - 1] == '\r') --p;
    return lineStart(p);
}

namespace {
// Anything but blanks and breaks counts as part of a word, punctuation included.
bool isWordChar(char c) {
    return c != ' ' && c != '\t' && c != '\r' && c != '\n';
}
}  // namespace

// The start of the word before `pos` (blanks and line breaks between are skipped).
std::size_t TMemo::wordLeft(std::size_t pos) const {
    while (pos > 0 && !isWordChar(buffer_[pos - 1])) --pos;
    while (pos > 0 && isWordChar(buffer_[pos - 1])) --pos;
    return pos;
}

// The start of the next word after `pos`, or the end of the text.
std::size_t TMemo::wordRight(std::size_t pos) const {
    while (pos < buffer_.size() && isWordChar(buffer_[pos])) ++pos;
    while (pos < buffer_.size() && !isWordChar(buffer_[pos])) ++pos;
    return pos;
}

// Walks forward line by line. Asking for a line past the last returns the start of the last line,
// so callers compare lineOf of the result with the line they asked for.
std::size_t TMemo::lineAt(int line) const {
    std::size_t pos = 0;
    for (int i = 0; i < line; ++i) {
        std::size_t next = nextLine(pos);
        if (next == pos || (next == buffer_.size() && lineEnd(pos) == buffer_.size())) return pos;
        pos = next;
    }
    return pos;
}

int TMemo::lineOf(std::size_t pos) const {
    int line = 0;
    for (std::size_t i = 0; i < pos && i < buffer_.size(); ++i) {
        // A line ends at LF, CR LF or a lone CR.
        const bool lf = buffer_[i] == '\n';
        const bool loneCr =
            buffer_[i] == '\r' && !(i + 1 < buffer_.size() && buffer_[i + 1] == '\n');
        if (lf || loneCr) ++line;
    }
    return line;
}

// One more line than breaks, so an empty text, or one ending in a break, has an empty last line.
int TMemo::lineCount() const {
    return lineOf(buffer_.size()) + 1;
}

// Clamps the column to the line, from its start up to its break; a negative column gives the
// start.
std::size_t TMemo::charPtr(std::size_t lineBegin, int column) const {
    return std::min(lineBegin + static_cast<std::size_t>(std::max(0, column)), lineEnd(lineBegin));
}

// The column is the byte offset from the line start; a tab counts as one column, as draw shows it.
TPoint TMemo::cursorPos() const {
    return {static_cast<int>(cur_ - lineStart(cur_)), lineOf(cur_)};
}

void TMemo::syncBars() {
    int lines = lineCount();
    if (vScrollBar_)
        vScrollBar_->setParams(delta_.y, 0, std::max(0, lines - size.y), std::max(1, size.y - 1),
                               1);
    // The horizontal range is fixed at 0..255 and does not follow the longest line.
    if (hScrollBar_) hScrollBar_->setParams(delta_.x, 0, 255, std::max(1, size.x - 1), 1);
}

void TMemo::trackCursor() {
    TPoint c = cursorPos();
    if (c.y < delta_.y) delta_.y = c.y;
    if (c.y >= delta_.y + size.y) delta_.y = c.y - size.y + 1;
    if (c.x < delta_.x) delta_.x = c.x;
    if (c.x >= delta_.x + size.x) delta_.x = c.x - size.x + 1;
    setCursor(c.x - delta_.x, c.y - delta_.y);
    syncBars();
}

// Unlike trackCursor, this may leave the cursor outside the view. The vertical offset can go as
// far as the last line, and the horizontal one has no upper bound.
void TMemo::scrollTo(int x, int y) {
    drawView();
    delta_.x = std::max(0, x);
    delta_.y = std::clamp(y, 0, std::max(0, lineCount() - 1));
    TPoint c = cursorPos();
    setCursor(c.x - delta_.x, c.y - delta_.y);
    syncBars();
}

void TMemo::setCursorPtr(std::size_t pos) {
    drawView();
    // Positions past the text are pulled back to its end.
    cur_ = std::min(pos, buffer_.size());
    // Never inside a CR LF pair.
    if (cur_ > 0 && cur_ < buffer_.size() && buffer_[cur_ - 1] == '\r' && buffer_[cur_] == '\n')
        --cur_;
    trackCursor();
}

void TMemo::setData(std::string_view text) {
    drawView();
    // Text longer than the buffer is cut to bufSize_ bytes; the cursor and offsets start over at
    // the top.
    buffer_.assign(text.substr(0, bufSize_));
    cur_ = 0;
    delta_ = {};
    modified_ = false;
    trackCursor();
}

bool TMemo::insertText(std::string_view text) {
    // An insert that would overflow is refused whole, leaving the text and the cursor unchanged.
    if (buffer_.size() + text.size() > bufSize_) return false;
    buffer_.insert(cur_, text);
    drawView();
    cur_ += text.size();
    modified_ = true;
    // Any edit forgets the column kept for vertical moves.
    wantedColumn_ = -1;
    trackCursor();
    return true;
}

// Leaves the cursor at the start of the removed range without scrolling; callers follow with
// trackCursor.
void TMemo::deleteRange(std::size_t from, std::size_t to) {
    if (to <= from) return;
    drawView();
    buffer_.erase(from, to - from);
    cur_ = from;
    modified_ = true;
}

void TMemo::draw(Canvas& canvas) {
    std::uint8_t attr = color(Role::textNormal);
    canvas.fill(getExtent(), ' ', attr);
    // If delta_.y is past the last line, lineAt returns an earlier line; that is detected here and
    // only the blank fill is drawn.
    std::size_t pos = lineAt(delta_.y);
    int firstLine = lineOf(pos);
    if (firstLine != delta_.y) return;  // scrolled past the end
    for (int row = 0; row < size.y; ++row) {
        std::size_t end = lineEnd(pos);
        std::string_view line(buffer_.data() + pos, end - pos);
        for (int x = 0; x < size.x; ++x) {
            // Columns are byte offsets and a tab shows as one space, so the columns match
            // cursorPos.
            std::size_t i = static_cast<std::size_t>(x) + static_cast<std::size_t>(delta_.x);
            if (i >= line.size()) break;
            char c = line[i];
            canvas.put(x, row, c == '\t' ? ' ' : static_cast<std::uint8_t>(c), attr);
        }
        // The last line has no break after it, so there is no next line to move to.
        if (end >= buffer_.size()) break;
        pos = nextLine(pos);
    }
}

void TMemo::handleEvent(TEvent& event) {
    if (event.what == evBroadcast) {
        if (event.message.command == cmScrollBarChanged && event.message.infoPtr &&
            (event.message.infoPtr == vScrollBar_ || event.message.infoPtr == hScrollBar_)) {
            // The offsets follow the bars, while the text cursor stays on its character, possibly
            // outside the view.
            if (vScrollBar_) delta_.y = vScrollBar_->value();
            if (hScrollBar_) delta_.x = hScrollBar_->value();
            TPoint c = cursorPos();
            setCursor(c.x - delta_.x, c.y - delta_.y);
            drawView();
        }
        return;
    }
    // A click puts the cursor at the clicked column, clamped to the line's end. A click below the
    // last line moves nothing, but the event is still taken.
    if (event.what == evMouseDown) {
        TPoint p = makeLocal(event.mouse.where);
        std::size_t begin = lineAt(delta_.y + p.y);
        if (lineOf(begin) == delta_.y + p.y) setCursorPtr(charPtr(begin, delta_.x + p.x));
        wantedColumn_ = -1;
        clearEvent(event);
        return;
    }
    if (event.what != evKeyDown) return;
    const std::uint16_t key = event.keyDown.keyCode;
    if (key == kbTab || key == kbShiftTab) return;  // the dialog moves the focus
    // From here `size` is the text length; the view height is this->size.
    const std::size_t size = buffer_.size();
    bool vertical = false;
    switch (key) {
        case kbLeft:
            // Left steps over a CR LF as one character, so the cursor never lands between the two
            // bytes.
            if (cur_ > 0)
                setCursorPtr(cur_ >= 2 && buffer_[cur_ - 1] == '\n' && buffer_[cur_ - 2] == '\r'
                                 ? cur_ - 2
                                 : cur_ - 1);
            break;
        case kbRight:
            if (cur_ < size)
                setCursorPtr(nextLine(cur_) == cur_ + 2 && buffer_[cur_] == '\r' ? cur_ + 2
                                                                                 : cur_ + 1);
            break;
        case kbUp:
        case kbDown:
        case kbPgUp:
        case kbPgDn: {
            vertical = true;
            // wantedColumn_ keeps the column of the first vertical move, so passing over a short
            // line does not lose it.
            if (wantedColumn_ < 0) wantedColumn_ = cursorPos().x;
            // Page keys move one row less than the height, at least one row.
            int steps = (key == kbUp || key == kbDown) ? 1 : std::max(1, this->size.y - 1);
            std::size_t line = lineStart(cur_);
            for (int i = 0; i < steps; ++i) {
                std::size_t next = (key == kbUp || key == kbPgUp) ? prevLine(line) : nextLine(line);
                if (key == kbDown || key == kbPgDn) {
                    if (lineEnd(line) >= size) break;
                }
                line = next;
            }
            // The page keys also scroll by the same number of rows; trackCursor then pulls the
            // offset back if the cursor would fall outside the view.
            if (key == kbPgUp) delta_.y = std::max(0, delta_.y - steps);
            if (key == kbPgDn) delta_.y += steps;
            // charPtr stops at the line's break, so the cursor lands on a CR and never between CR
            // and LF.
            cur_ = charPtr(line, wantedColumn_);
            trackCursor();
            break;
        }
        case kbCtrlLeft:
            setCursorPtr(wordLeft(cur_));
            break;
        case kbCtrlRight:
            setCursorPtr(wordRight(cur_));
            break;
        case kbHome:
            setCursorPtr(lineStart(cur_));
            break;
        case kbEnd:
            setCursorPtr(lineEnd(cur_));
            break;
        case kbCtrlPgUp:
        case kbCtrlHome:
            setCursorPtr(0);
            break;
        case kbCtrlPgDn:
        case kbCtrlEnd:
            setCursorPtr(size);
            break;
        case kbIns:
            overwrite_ = !overwrite_;
            // sfCursorIns changes only the cursor's shape; setState repaints nothing for it.
            setState(sfCursorIns, overwrite_);
            break;
        case kbEnter:
            // Enter always inserts a CR LF pair, refused whole when it does not fit.
            insertText("\r\n");
            break;
        case kbBack:
            if (cur_ > 0) {
                // Backspace removes a CR LF as one break.
                std::size_t from =
                    cur_ >= 2 && buffer_[cur_ - 1] == '\n' && buffer_[cur_ - 2] == '\r' ? cur_ - 2
                                                                                        : cur_ - 1;
                deleteRange(from, cur_);
                trackCursor();
            }
            break;
        case kbDel:
            if (cur_ < size) {
                // Delete likewise removes a whole CR LF pair.
                std::size_t to =
                    buffer_[cur_] == '\r' && cur_ + 1 < size && buffer_[cur_ + 1] == '\n'
                        ? cur_ + 2
                        : cur_ + 1;
                deleteRange(cur_, to);
                trackCursor();
            }
            break;
        case kbCtrlY: {
            // Deletes the current line with its break. On the last line it removes from the line
            // start to the end of the text, keeping the break before it.
            std::size_t from = lineStart(cur_);
            deleteRange(from, nextLine(from));
            trackCursor();
            break;
        }
        default: {
            std::uint8_t c = event.keyDown.charCode();
            // Control characters and keys with no character (low byte 0) are ignored, and the
            // event stays unhandled.
            if (c < 32) return;
            // Overwrite replaces one byte but never a break, so lines are not joined; at a break
            // or the end of the text it inserts instead.
            if (overwrite_ && cur_ < size && !isBreak(buffer_[cur_])) {
                buffer_[cur_] = static_cast<char>(c);
                ++cur_;
                modified_ = true;
                trackCursor();
            } else {
                insertText(std::string(1, static_cast<char>(c)));  // refused when full
            }
            break;
        }
    }
    // Every key that is not vertical forgets the kept column.
    if (!vertical) wantedColumn_ = -1;
    // Every key that reaches here is taken, even one that changed nothing, such as Left at the
    // start.
    clearEvent(event);
}

}  // namespace klio::tui
