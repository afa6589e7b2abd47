/*
 * Implements the dialog controls: push buttons, wrapped static text, labels, a one-line editor,
 * item clusters, scroll bars and a one-column list. Each control reads keys and the mouse in
 * handleEvent and repaints in draw. Keyboard handling depends on the owner's phase, so a plain
 * letter acts as a hot key only in the post-process pass. A scroll bar reports value changes to
 * its owner with cmScrollBarChanged. A list viewer drives its bar through setParams and also
 * follows that broadcast back.
 */
#include "tui/controls.h"

#include <algorithm>

namespace klio::tui {

namespace {
bool isTyped(const TEvent& event) {
    // Control keys give a character code below 32, so they never count as typed text.
    return event.keyDown.charCode() >= 32;
}

bool hotKeyMatches(const TView& view, const TEvent& event, std::uint8_t hot) {
    // A zero hot key never matches. The Alt code matches in any phase, but the bare letter,
    // compared after upper866, matches only while the owner runs its post-process pass.
    if (hot == 0) return false;
    std::uint16_t alt = getAltCode(hot);
    if (alt != 0 && event.keyDown.keyCode == alt) return true;
    bool lettersAllowed = view.owner() && view.owner()->phase() == Phase::postProcess;
    return lettersAllowed && isTyped(event) && upper866(event.keyDown.charCode()) == hot;
}
}  // namespace

// ---- TButton -------------------------------------------------------------------------------

TButton::TButton(const TRect& bounds, std::string title, std::uint16_t command, std::uint8_t flags)
    : TView(bounds), title_(std::move(title)), command_(command), flags_(flags) {
    options |= ofSelectable | ofFirstClick | ofPreProcess | ofPostProcess;
    // Adds broadcasts to the event mask so that cmDefault reaches the button.
    eventMask |= evBroadcast;
    if (!commandEnabled(command_)) state |= sfDisabled;
}

void TButton::draw(Canvas& canvas) {
    const int w = size.x;
    const int h = size.y;
    const bool disabled = !enabled() || !commandEnabled(command_);
    std::uint8_t face = disabled      ? color(Role::buttonDisabled)
                        : focused()   ? color(Role::buttonSelected)
                        : isDefault() ? color(Role::buttonDefault)
                                      : color(Role::buttonNormal);
    std::uint8_t hot = disabled ? face : color(Role::buttonShortcut);
    std::uint8_t shadow = color(Role::buttonShadow);
    // The face takes every row but the last, which holds the bottom shadow; a one-row button still
    // keeps one face row.
    const int faceRows = std::max(1, h - 1);
    const int titleRow = h >= 3 ? (h - 1) / 2 : 0;
    const int shift = down_ ? 1 : 0;
    canvas.fill(getExtent(), ' ', shadow);
    // While the button is pressed, the face fill starts one column right and covers the cell the
    // right shadow would use.
    canvas.fill(TRect(shift, 0, w - 1 + shift, faceRows), ' ', face);
    int len = cstrlen(title_);
    int x = std::max(0, (w - 1 - len) / 2) + shift;
    canvas.ctext(x, titleRow, title_, face, hot, w - 1);
    if (!down_ && h >= 2) {
        canvas.put(w - 1, 0, 0xDC, shadow);
        for (int y = 1; y < faceRows; ++y) canvas.put(w - 1, y, 0xDB, shadow);
        for (int i = 1; i < w; ++i) canvas.put(i, h - 1, 0xDF, shadow);
    }
}

void TButton::press() {
    // Posts the command through putEvent, with the button as its source, instead of acting on it
    // here.
    putEvent(TEvent::command(command_, this));
}

void TButton::handleEvent(TEvent& event) {
    const bool usable = enabled() && commandEnabled(command_);
    switch (event.what) {
        case evMouseDown:
            if (usable) {
                down_ = true;
                // down_ records that the press began on this button, so only a release after such
                // a press can fire it.
                mouseCapture() = this;
            }
            clearEvent(event);
            break;
        case evMouseUp:
            if (down_) {
                down_ = false;
                if (mouseCapture() == this) mouseCapture() = nullptr;
                if (mouseInView(event.mouse.where)) press();
            }
            clearEvent(event);
            break;
        case evMouseMove:
            if (down_) clearEvent(event);
            break;
        case evKeyDown: {
            if (!usable) break;
            // Space and Enter act only for the focused button during the focused pass; otherwise
            // only the title's hot key fires it.
            bool own = focused() && owner() && owner()->phase() == Phase::focused &&
                       (event.keyDown.charCode() == ' ' || event.keyDown.keyCode == kbEnter);
            if (own || hotKeyMatches(*this, event, hotKey(title_))) {
                press();
                clearEvent(event);
            }
            break;
        }
        case evBroadcast:
            // A cmDefault broadcast fires the button only if it has bfDefault and is usable and
            // visible; otherwise the broadcast goes on to other views.
            if (event.message.command == cmDefault && isDefault() && usable && visible()) {
                press();
                clearEvent(event);
            }
            break;
        default:
            break;
    }
}

// ---- TStaticText ---------------------------------------------------------------------------

TStaticText::TStaticText(const TRect& bounds, std::string text)
    : TView(bounds), text_(std::move(text)) {}

std::vector<std::string> TStaticText::wrap(std::string_view text, int width) {
    std::vector<std::string> lines;
    // A width of zero or less gives no lines. An empty text gives one empty line, and a trailing
    // newline adds a final empty line.
    if (width <= 0) return lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string para(text.substr(start, end - start));
        // Each newline starts a paragraph; carriage returns are dropped so that CRLF text wraps
        // like LF text.
        std::erase(para, '\r');
        while (static_cast<int>(para.size()) > width) {
            // The break is searched for at or before index width, so a word that ends exactly at
            // the limit still fits. Spaces before the break are trimmed, and with no usable space
            // the paragraph is cut hard at width. Example: ab cd ef at width 5 breaks at the space
            // at index 5, giving ab cd and ef.
            std::size_t cut = para.rfind(' ', static_cast<std::size_t>(width));
            std::size_t next;
            while (cut != std::string::npos && cut > 0 && para[cut - 1] == ' ') --cut;
            if (cut == std::string::npos || cut == 0) {
                cut = static_cast<std::size_t>(width);
                next = cut;
            } else {
                next = cut + 1;
            }
            lines.push_back(para.substr(0, cut));
            while (next < para.size() && para[next] == ' ') ++next;
            para.erase(0, next);
        }
        lines.push_back(para);
        if (end == text.size()) break;
        start = end + 1;
    }
    return lines;
}

void TStaticText::draw(Canvas& canvas) {
    std::uint8_t attr = color(Role::staticText);
    canvas.fill(getExtent(), ' ', attr);
    auto lines = wrap(text_, size.x);
    // Wraps on every draw; lines past the view's height are not shown, and each line is clipped to
    // the width.
    for (int y = 0; y < size.y && y < static_cast<int>(lines.size()); ++y)
        canvas.text(0, y, lines[static_cast<std::size_t>(y)], attr, size.x);
}

// ---- TLabel --------------------------------------------------------------------------------

TLabel::TLabel(const TRect& bounds, std::string text, TView* link)
    : TStaticText(bounds, std::move(text)), link_(link) {
    // Pre- and post-processing let the label see keys around the focused view, so its hot key can
    // move focus to the linked control.
    options |= ofPreProcess | ofPostProcess;
}

void TLabel::draw(Canvas& canvas) {
    bool lit = link_ && link_->focused();
    std::uint8_t attr = color(lit ? Role::labelSelected : Role::labelNormal);
    canvas.fill(getExtent(), ' ', attr);
    canvas.ctext(1, 0, text(), attr, color(Role::labelShortcut), size.x - 1);
}

void TLabel::handleEvent(TEvent& event) {
    if (!link_) return;
    if (event.what == evMouseDown) {
        link_->focus();
        clearEvent(event);
    } else if (event.what == evKeyDown && hotKeyMatches(*this, event, hotKey(text()))) {
        link_->focus();
        clearEvent(event);
    }
}

// ---- TInputLine ----------------------------------------------------------------------------

TInputLine::TInputLine(const TRect& bounds, int maxLen) : TView(bounds), maxLen_(maxLen) {
    options |= ofSelectable | ofFirstClick;
    state |= sfCursorVis;
}

void TInputLine::setData(std::string_view text) {
    // Text longer than maxLen_ is cut, and a negative maxLen_ counts as zero. The cursor goes to
    // the end and nothing is selected.
    data_.assign(text.substr(0, static_cast<std::size_t>(std::max(0, maxLen_))));
    curPos_ = static_cast<int>(data_.size());
    firstPos_ = 0;
    allSelected_ = false;
    fitCursor();
}

void TInputLine::selectedChanged(bool nowSelected) {
    // With selectsOnFocus_ set, gaining focus selects the whole text and moves the cursor to its
    // end. Empty text is never selected, and losing focus clears the selection.
    allSelected_ = nowSelected && selectsOnFocus_ && !data_.empty();
    if (allSelected_) {
        curPos_ = static_cast<int>(data_.size());
        fitCursor();
    }
}

// The selected text goes; the cursor stays where the text began.
void TInputLine::dropSelection() {
    if (!allSelected_) return;
    allSelected_ = false;
    data_.clear();
    curPos_ = 0;
    firstPos_ = 0;
}

void TInputLine::fitCursor() {
    // Column 0 and the last column are kept for scroll markers, so size.x - 2 characters show from
    // column 1. With size.x = 10, firstPos_ = 0 and curPos_ = 20, firstPos_ becomes 13 and the
    // cursor lands on column 8.
    const int visible = std::max(1, size.x - 2);
    if (curPos_ < firstPos_) firstPos_ = curPos_;
    if (curPos_ - firstPos_ > visible - 1) firstPos_ = curPos_ - (visible - 1);
    firstPos_ = std::max(0, firstPos_);
    setCursor(curPos_ - firstPos_ + 1, 0);
}

void TInputLine::draw(Canvas& canvas) {
    std::uint8_t attr = color(allSelected_ && focused() ? Role::inputSelected : Role::inputNormal);
    std::uint8_t arrows = color(Role::inputArrows);
    canvas.fill(getExtent(), ' ', attr);
    const int visible = std::max(0, size.x - 2);
    if (firstPos_ < static_cast<int>(data_.size()))
        canvas.text(1, 0, std::string_view(data_).substr(static_cast<std::size_t>(firstPos_)), attr,
                    visible);
    // A marker at an edge shows that text lies scrolled off on that side.
    if (firstPos_ > 0) canvas.put(0, 0, 0x11, arrows);
    if (static_cast<int>(data_.size()) - firstPos_ > visible)
        canvas.put(size.x - 1, 0, 0x10, arrows);
}

void TInputLine::handleEvent(TEvent& event) {
    if (event.what == evMouseDown) {
        const int len = static_cast<int>(data_.size());
        TPoint p = makeLocal(event.mouse.where);
        // Column 1 shows index firstPos_, so the click column maps to a text index, clamped to the
        // text's ends; a click also clears the selection.
        curPos_ = std::clamp(firstPos_ + p.x - 1, 0, len);
        allSelected_ = false;
        fitCursor();
        clearEvent(event);
        return;
    }
    if (event.what != evKeyDown) return;
    // The first pass settles the whole-text selection: cursor keys keep the text, Back and Del
    // erase all of it, and a typed character replaces it.
    switch (event.keyDown.keyCode) {
        case kbLeft:
        case kbRight:
        case kbHome:
        case kbEnd:
            allSelected_ = false;  // a cursor key keeps the text and moves from its end
            break;
        case kbBack:
        case kbDel:
            if (allSelected_) {
                dropSelection();
                fitCursor();
                clearEvent(event);
                return;
            }
            break;
        default:
            if (isTyped(event)) dropSelection();
            break;
    }
    // The second pass edits at curPos_; len is read after any selection has been dropped.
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
            // Ins flips sfCursorIns, which decides below whether a typed character overwrites or
            // is inserted.
            setState(sfCursorIns, !(state & sfCursorIns));
            break;
        default:
            // Non-text keys such as Enter or Tab leave the event uncleared for other views.
            if (!isTyped(event)) return;
            {
                char c = static_cast<char>(event.keyDown.charCode());
                // With sfCursorIns set, a character replaces the one under the cursor. At the end
                // of the text, or without the flag, it is inserted only while the text is shorter
                // than maxLen_; otherwise it is dropped.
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

// ---- TCluster ------------------------------------------------------------------------------

TCluster::TCluster(const TRect& bounds, std::vector<std::string> items)
    : TView(bounds), items_(std::move(items)) {
    options |= ofSelectable | ofFirstClick | ofPreProcess | ofPostProcess;
    state |= sfCursorVis;
    setCursor(2, 0);
}

int TCluster::column(int item) const {
    const int rows = std::max(1, size.y);
    if (item < rows) return 0;
    int width = 0;
    // Starting at -6 makes the first column's increment land on 0; each later column begins six
    // cells past the widest label before it.
    int col = -6;
    for (int i = 0; i <= item; ++i) {
        if (i % rows == 0) {
            col += width + 6;
            width = 0;
        }
        if (i < itemCount()) width = std::max(width, cstrlen(items_[static_cast<std::size_t>(i)]));
    }
    return col;
}

TPoint TCluster::itemPosition(int item) const {
    return {column(item), item % std::max(1, size.y)};
}

int TCluster::itemAt(TPoint local) const {
    for (int i = 0; i < itemCount(); ++i) {
        TPoint p = itemPosition(i);
        // Five cells cover the icon; a click on the right row but past the label, or between
        // columns, hits no item.
        int w = cstrlen(items_[static_cast<std::size_t>(i)]) + 5;
        if (local.y == p.y && local.x >= p.x && local.x < p.x + w) return i;
    }
    return -1;
}

void TCluster::draw(Canvas& canvas) {
    std::uint8_t normal = color(Role::clusterNormal);
    canvas.fill(getExtent(), ' ', normal);
    const bool isFocused = focused();
    for (int i = 0; i < itemCount(); ++i) {
        TPoint p = itemPosition(i);
        std::uint8_t attr = (isFocused && i == sel_) ? color(Role::clusterSelected) : normal;
        canvas.text(p.x, p.y, icon(), attr);
        // The mark goes on the middle cell of the five-cell icon, and the label starts right after
        // the icon.
        if (mark(i)) canvas.put(p.x + 2, p.y, markChar(), attr);
        canvas.ctext(p.x + 5, p.y, items_[static_cast<std::size_t>(i)], attr,
                     color(Role::clusterShortcut));
    }
}

void TCluster::moveSel(int item) {
    // Indices out of range are ignored, so sel_ stays valid; the cursor goes on the mark cell.
    if (item < 0 || item >= itemCount()) return;
    sel_ = item;
    TPoint p = itemPosition(item);
    setCursor(p.x + 2, p.y);
}

void TCluster::handleEvent(TEvent& event) {
    if (event.what == evMouseDown) {
        int item = itemAt(makeLocal(event.mouse.where));
        if (item >= 0) {
            moveSel(item);
            press(item);
        }
        clearEvent(event);
        return;
    }
    // Keys are ignored for an empty cluster, which also keeps the modulo arithmetic below from
    // dividing by zero.
    if (event.what != evKeyDown || itemCount() == 0) return;
    const bool own = focused() && owner() && owner()->phase() == Phase::focused;
    const int rows = std::max(1, size.y);
    int target = -1;
    if (own) {
        switch (event.keyDown.keyCode) {
            case kbUp:
                target = (sel_ + itemCount() - 1) % itemCount();
                break;
            case kbDown:
                target = (sel_ + 1) % itemCount();
                break;
            case kbLeft:
                target =
                    rows == 1 ? (sel_ + itemCount() - 1) % itemCount() : std::max(0, sel_ - rows);
                break;
            case kbRight:
                target =
                    rows == 1 ? (sel_ + 1) % itemCount() : std::min(itemCount() - 1, sel_ + rows);
                break;
            default:
                break;
        }
        if (target >= 0) {
            moveSel(target);
            movedTo(target);
            clearEvent(event);
            return;
        }
        if (event.keyDown.charCode() == ' ') {
            press(sel_);
            clearEvent(event);
            return;
        }
    }
    for (int i = 0; i < itemCount(); ++i) {
        std::uint8_t hot = hotKey(items_[static_cast<std::size_t>(i)]);
        bool letterHere = own && hot && isTyped(event) && upper866(event.keyDown.charCode()) == hot;
        // Either hot-key path first tries to take focus; if focus() fails nothing is pressed, but
        // the key is still consumed.
        if (letterHere || hotKeyMatches(*this, event, hot)) {
            if (focus()) {
                moveSel(i);
                press(i);
            }
            clearEvent(event);
            return;
        }
    }
}

// ---- TScrollBar ----------------------------------------------------------------------------

TScrollBar::TScrollBar(const TRect& bounds) : TView(bounds) {}

int TScrollBar::trackLength() const {
    // The track is the bar's length minus the two arrow cells at its ends.
    return std::max(0, (vertical() ? size.y : size.x) - 2);
}

int TScrollBar::thumbPos() const {
    int track = trackLength();
    if (track <= 0) return 1;
    if (max_ <= min_) return 1;
    // Maps value_ linearly onto cells 1 to track: track 10, min 0, max 100 and value 50 give 1 +
    // 50 * 9 / 100 = 5. The long long product keeps large ranges from overflowing, and an empty
    // track or range puts the thumb on cell 1.
    return 1 +
           static_cast<int>(static_cast<long long>(value_ - min_) * (track - 1) / (max_ - min_));
}

void TScrollBar::draw(Canvas& canvas) {
    std::uint8_t page = color(Role::scrollPage);
    std::uint8_t ctl = color(Role::scrollControls);
    const int len = vertical() ? size.y : size.x;
    auto at = [&](int i, std::uint8_t ch, std::uint8_t attr) {
        if (vertical())
            canvas.put(0, i, ch, attr);
        else
            canvas.put(i, 0, ch, attr);
    };
    // Track cells are drawn first, then the end arrows, then the thumb on top; a bar of two cells
    // or fewer shows no thumb.
    for (int i = 1; i < len - 1; ++i) at(i, 0xB1, page);
    at(0, vertical() ? 0x1E : 0x11, ctl);
    at(len - 1, vertical() ? 0x1F : 0x10, ctl);
    if (len > 2) at(thumbPos(), 0xFE, ctl);
}

void TScrollBar::setParams(int value, int min, int max, int pageStep, int arrowStep) {
    // A max below min is raised to min, and the value is clamped into the range. Only a change of
    // value broadcasts cmScrollBarChanged to the owner; a new range or new steps alone send
    // nothing.
    max = std::max(max, min);
    value = std::clamp(value, min, max);
    bool changed = value != value_;
    value_ = value;
    min_ = min;
    max_ = max;
    pageStep_ = pageStep;
    arrowStep_ = arrowStep;
    if (changed) message(owner(), evBroadcast, cmScrollBarChanged, this);
}

void TScrollBar::handleEvent(TEvent& event) {
    if (event.what == evMouseDown) {
        TPoint p = makeLocal(event.mouse.where);
        int pos = vertical() ? p.y : p.x;
        int len = vertical() ? size.y : size.x;
        message(owner(), evBroadcast, cmScrollBarClicked, this);
        // End cells step by arrowStep_, and track cells before or after the thumb step by
        // pageStep_; a click on the thumb itself changes nothing.
        if (pos <= 0)
            setValue(value_ - arrowStep_);
        else if (pos >= len - 1)
            setValue(value_ + arrowStep_);
        else if (pos < thumbPos())
            setValue(value_ - pageStep_);
        else if (pos > thumbPos())
            setValue(value_ + pageStep_);
        clearEvent(event);
        return;
    }
    // Keys act only when handlesKeyboard is set and the bar is visible; unknown keys return
    // without being cleared.
    if (event.what != evKeyDown || !handlesKeyboard || !visible()) return;
    int v = value_;
    if (vertical()) {
        switch (event.keyDown.keyCode) {
            case kbUp:
                v -= arrowStep_;
                break;
            case kbDown:
                v += arrowStep_;
                break;
            case kbPgUp:
                v -= pageStep_;
                break;
            case kbPgDn:
                v += pageStep_;
                break;
            case kbCtrlPgUp:
                v = min_;
                break;
            case kbCtrlPgDn:
                v = max_;
                break;
            default:
                return;
        }
    } else {
        switch (event.keyDown.keyCode) {
            case kbLeft:
                v -= arrowStep_;
                break;
            case kbRight:
                v += arrowStep_;
                break;
            case kbCtrlLeft:
                v -= pageStep_;
                break;
            case kbCtrlRight:
                v += pageStep_;
                break;
            case kbHome:
                v = min_;
                break;
            case kbEnd:
                v = max_;
                break;
            default:
                return;
        }
    }
    setValue(v);
    clearEvent(event);
}

// ---- TListViewer / TListBox ----------------------------------------------------------------

TListViewer::TListViewer(const TRect& bounds, TScrollBar* vScrollBar)
    : TView(bounds), vScrollBar_(vScrollBar) {
    options |= ofSelectable | ofFirstClick;
    eventMask |= evBroadcast;
}

void TListViewer::syncBar() {
    // The bar mirrors the focused item over 0 to range_ - 1 and pages by one less than the view's
    // height.
    if (vScrollBar_)
        vScrollBar_->setParams(focused_, 0, std::max(0, range_ - 1), std::max(1, size.y - 1), 1);
}

void TListViewer::setRange(int range) {
    range_ = std::max(0, range);
    // Shrinking the range below the focused or top item resets that index to 0.
    if (focused_ >= range_) focused_ = 0;
    if (top_ >= range_) top_ = 0;
    syncBar();
}

void TListViewer::focusItem(int item) {
    if (range_ == 0) {
        focused_ = top_ = 0;
        syncBar();
        return;
    }
    focused_ = std::clamp(item, 0, range_ - 1);
    // Clamps the target, then scrolls just enough to show it: height 5, top_ 0 and item 7 give
    // top_ 3.
    if (focused_ < top_) top_ = focused_;
    if (focused_ >= top_ + size.y) top_ = focused_ - size.y + 1;
    syncBar();
}

void TListViewer::selectItem(int item) {
    (void)item;
    message(owner(), evBroadcast, cmListItemSelected, this);
}

void TListViewer::draw(Canvas& canvas) {
    const bool active = focused();
    for (int row = 0; row < size.y; ++row) {
        int item = top_ + row;
        std::uint8_t attr = color(Role::listNormal);
        if (item < range_ && item == focused_)
            attr = color(active ? Role::listFocused : Role::listSelected);
        canvas.fill(TRect(0, row, size.x, row + 1), ' ', attr);
        if (item < range_) canvas.text(1, row, getText(item), attr, size.x - 1);
    }
}

void TListViewer::handleEvent(TEvent& event) {
    if (event.what == evMouseDown) {
        // A click on a row past the last item is swallowed without effect; a double click also
        // selects the item.
        int item = top_ + makeLocal(event.mouse.where).y;
        if (item < range_) {
            focusItem(item);
            if (event.mouse.doubleClick) selectItem(focused_);
        }
        clearEvent(event);
    } else if (event.what == evKeyDown) {
        int target;
        switch (event.keyDown.keyCode) {
            case kbUp:
                target = focused_ - 1;
                break;
            case kbDown:
                target = focused_ + 1;
                break;
            case kbPgUp:
                // Page keys move by one less than the height, and Home and End go to the first and
                // last visible rows; focusItem clamps any target out of range.
                target = focused_ - (size.y - 1);
                break;
            case kbPgDn:
                target = focused_ + (size.y - 1);
                break;
            case kbHome:
                target = top_;
                break;
            case kbEnd:
                target = top_ + size.y - 1;
                break;
            case kbCtrlPgUp:
                target = 0;
                break;
            case kbCtrlPgDn:
                target = range_ - 1;
                break;
            default:
                if (event.keyDown.charCode() == ' ' && focused_ < range_) {
                    selectItem(focused_);
                    clearEvent(event);
                }
                return;
        }
        focusItem(target);
        clearEvent(event);
    } else if (event.what == evBroadcast && event.message.command == cmScrollBarChanged &&
               vScrollBar_ && event.message.infoPtr == vScrollBar_) {
        // Follows only its own bar; comparing with focused_ keeps a change that syncBar made
        // itself from focusing again.
        if (vScrollBar_->value() != focused_) focusItem(vScrollBar_->value());
    }
}

TListBox::TListBox(const TRect& bounds, int numCols, TScrollBar* vScrollBar)
    : TListViewer(bounds, vScrollBar) {
    (void)numCols;  // one column is all the program uses
    // Starts empty, which also sets the bar's range to 0 to 0.
    setRange(0);
}

std::string TListBox::getText(int item) const {
    if (item < 0 || item >= static_cast<int>(items_.size())) return {};
    return items_[static_cast<std::size_t>(item)];
}

void TListBox::newList(std::vector<std::string> items) {
    items_ = std::move(items);
    // Replacing the list resets the range and focuses the first item, scrolling it into view.
    setRange(static_cast<int>(items_.size()));
    focusItem(0);
}

}  // namespace klio::tui
