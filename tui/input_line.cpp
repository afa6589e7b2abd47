/*
 * A one-line editing field. handleEvent turns clicks and keys into moves of curPos_ and edits of
 * data_, and each path that changes either ends in fitCursor, which scrolls firstPos_ so the
 * cursor stays between the two end columns and places the cursor there. draw then shows data_ from
 * firstPos_, with markers in the end columns when text lies beyond either side. allSelected_ is
 * set on gaining focus and cleared by a click, a cursor key or an edit; while it holds, Back, Del
 * or a typed character first empties the text.
 */
#include "tui/input_line.h"

#include <algorithm>

#include "tui/hot_keys.h"

namespace klio::tui {

TInputLine::TInputLine(const TRect& bounds, int maxLen) : TView(bounds), maxLen_(maxLen) {
    options |= ofSelectable | ofFirstClick;
    state |= sfCursorVis;
}

void TInputLine::setData(std::string_view text) {
    drawView();
    // A text longer than maxLen_ is cut to its first maxLen_ bytes; a negative maxLen_ counts as 0
    // and leaves the line empty.
    data_.assign(text.substr(0, static_cast<std::size_t>(std::max(0, maxLen_))));
    // The cursor goes after the last character, and fitCursor scrolls firstPos_ forward from 0 so
    // that this end is visible.
    curPos_ = static_cast<int>(data_.size());
    firstPos_ = 0;
    allSelected_ = false;
    fitCursor();
}

void TInputLine::selectedChanged(bool nowSelected) {
    // Only gaining the focus, with selectsOnFocus_ set and some text held, selects; losing the
    // focus always clears the selection.
    allSelected_ = nowSelected && selectsOnFocus_ && !data_.empty();
    if (allSelected_) {
        curPos_ = static_cast<int>(data_.size());
        fitCursor();
    }
}

// The selected text goes; the cursor stays where the text began.
void TInputLine::dropSelection() {
    // Without a selection nothing changes. The caller runs fitCursor afterwards, since the cursor
    // has jumped to 0.
    if (!allSelected_) return;
    allSelected_ = false;
    data_.clear();
    curPos_ = 0;
    firstPos_ = 0;
}

void TInputLine::fitCursor() {
    const int visible = std::max(1, size.x - 2);
    if (curPos_ < firstPos_) firstPos_ = curPos_;
    // For example, with visible 8, firstPos_ 0 and curPos_ 20, firstPos_ becomes 13 and the cursor
    // lands on column 20 - 13 + 1 = 8, the last text column.
    if (curPos_ - firstPos_ > visible - 1) firstPos_ = curPos_ - (visible - 1);
    firstPos_ = std::max(0, firstPos_);
    setCursor(curPos_ - firstPos_ + 1, 0);
}

void TInputLine::draw(Canvas& canvas) {
    // The selected colour shows only while the line has the focus.
    std::uint8_t attr = color(allSelected_ && focused() ? Role::inputSelected : Role::inputNormal);
    std::uint8_t arrows = color(Role::inputArrows);
    canvas.fill(getExtent(), ' ', attr);
    const int visible = std::max(0, size.x - 2);
    // When firstPos_ is at or past the end, no text is drawn.
    if (firstPos_ < static_cast<int>(data_.size()))
        canvas.text(1, 0, std::string_view(data_).substr(static_cast<std::size_t>(firstPos_)), attr,
                    visible);
    if (firstPos_ > 0) canvas.put(0, 0, 0x11, arrows);
    if (static_cast<int>(data_.size()) - firstPos_ > visible)
        canvas.put(size.x - 1, 0, 0x10, arrows);
}

void TInputLine::handleEvent(TEvent& event) {
    if (event.what == evMouseDown) {
        const int len = static_cast<int>(data_.size());
        TPoint p = makeLocal(event.mouse.where);
        // Screen column 1 shows data_[firstPos_], so with firstPos_ 5 a click on column 3 puts the
        // cursor at 7; clicks beyond the text are clamped to 0..len.
        curPos_ = std::clamp(firstPos_ + p.x - 1, 0, len);
        allSelected_ = false;
        fitCursor();
        clearEvent(event);
        return;
    }
    if (event.what != evKeyDown) return;
    // The first switch settles the selection, the second does the edit.
    switch (event.keyDown.keyCode) {
        case kbLeft:
        case kbRight:
        case kbHome:
        case kbEnd:
            allSelected_ = false;  // a cursor key keeps the text and moves from its end
            break;
        case kbBack:
        case kbDel:
            // Over a selection, Back and Del only empty the text; without one they fall through
            // and erase a single character.
            if (allSelected_) {
                dropSelection();
                fitCursor();
                clearEvent(event);
                return;
            }
            break;
        default:
            // A typed character replaces a selection: the text is emptied before the insert below.
            // Keys that are not typed leave the selection as it is.
            if (isTyped(event)) dropSelection();
            break;
    }
    // Read after dropSelection, so it is 0 when a selection was just dropped.
    const int len = static_cast<int>(data_.size());
    switch (event.keyDown.keyCode) {
        case kbLeft:
            if (curPos_ > 0) --curPos_;
            break;
        case kbRight:
            if (curPos_ < len) ++curPos_;
            break;
        case kbHome:
            curPos_ = 0;
            break;
        case kbEnd:
            curPos_ = len;
            break;
        case kbBack:
            if (curPos_ > 0) {
                data_.erase(static_cast<std::size_t>(curPos_ - 1), 1);
                --curPos_;
            }
            break;
        case kbDel:
            if (curPos_ < len) data_.erase(static_cast<std::size_t>(curPos_), 1);
            break;
        case kbIns:
            setState(sfCursorIns, !(state & sfCursorIns));
            break;
        default:
            // An untyped key returns with the event uncleared, so the owner can handle it.
            if (!isTyped(event)) return;
            {
                char c = static_cast<char>(event.keyDown.charCode());
                // Overwrite mode changes a character in place even at maxLen_; at the end of the
                // text it falls to the insert, which is skipped once the text holds maxLen_
                // characters.
                if ((state & sfCursorIns) && curPos_ < len) {
                    data_[static_cast<std::size_t>(curPos_)] = c;
                    ++curPos_;
                } else if (len < maxLen_) {
                    data_.insert(data_.begin() + curPos_, c);
                    ++curPos_;
                }
            }
            break;
    }
    fitCursor();
    clearEvent(event);
}

}  // namespace klio::tui
