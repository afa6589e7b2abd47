#include "textmode/shell/panel_controls.h"

#include <algorithm>

namespace klio::textmode {

using namespace tui;

TPasswordLine::TPasswordLine(const TRect& bounds, std::function<void()> onSubmit)
    : TInputLine(bounds, kMaxLen), onSubmit_(std::move(onSubmit)) {
    hidden_.reserve(kMaxLen + 1);  // never reallocated, so no stray copy is left behind
    selectsOnFocus_ = false;       // the stars stand for hidden text: typing only appends
}

TPasswordLine::~TPasswordLine() {
    wipe();
}

void TPasswordLine::wipe() {
    // Overwrite before the memory is given back, so the password does not linger in the heap.
    volatile char* p = hidden_.data();
    for (std::size_t i = 0; i < hidden_.size(); ++i) p[i] = 0;
    hidden_.clear();
}

void TPasswordLine::handleEvent(TEvent& event) {
    if (event.what != evKeyDown) {
        TInputLine::handleEvent(event);
        return;
    }
    switch (event.keyDown.keyCode) {
        case kbEnd:
        case kbHome:
        case kbIns:
        case kbDel:
        case kbRight:
            clearEvent(event);
            return;
        case kbLeft:
            event.keyDown.keyCode = kbBack;
            break;
        default:
            break;
    }
    const std::uint8_t ch = event.keyDown.charCode();
    if (ch == 8) {
        if (!hidden_.empty()) {
            hidden_.back() = 0;
            hidden_.pop_back();
        }
    } else if (ch == 13) {
        clearEvent(event);
        if (onSubmit_) onSubmit_();
        return;
    } else if (ch >= 32) {
        if (hidden_.size() < static_cast<std::size_t>(kMaxLen)) hidden_ += static_cast<char>(ch);
        event.keyDown.keyCode = 0x092A;  // the '*' key
    }
    TInputLine::handleEvent(event);
}

void TPasswordLine::setData(std::string_view text) {
    wipe();
    hidden_.assign(text.substr(0, kMaxLen));
    TInputLine::setData(text);
}

TPickList::TPickList(const TRect& bounds, TScrollBar* scrollBar, std::function<void()> onPick)
    : TListBox(bounds, 1, scrollBar), onPick_(std::move(onPick)) {}

void TPickList::handleEvent(TEvent& event) {
    if (event.what == evKeyDown && event.keyDown.keyCode == kbEnter) {
        clearEvent(event);
        if (onPick_) onPick_();
        return;
    }
    if (event.what == evMouseDown && event.mouse.doubleClick) {
        // Let the list move its focus to the row under the mouse, then pick that row.
        event.mouse.doubleClick = false;
        TListBox::handleEvent(event);
        clearEvent(event);
        if (onPick_) onPick_();
        return;
    }
    TListBox::handleEvent(event);
}

}  // namespace klio::textmode
