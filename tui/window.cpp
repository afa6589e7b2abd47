/*
 * Draws framed windows and runs their mouse and keyboard handling on top of the group's event
 * routing. TWindow paints its frame, title, number and close and zoom icons in drawBackground,
 * starts a mouse move or resize from a click on the top row or the bottom-right corner, and holds
 * mouseCapture() until the button is released. A cmResize command switches it into a keyboard drag
 * mode in which dragKeys takes every key until Enter or Esc. TDialog narrows the window flags,
 * turns Esc and Enter into commands, and ends a modal run on the standard reply commands.
 */
#include "tui/window.h"

#include <algorithm>

#include "tui/app.h"
#include "tui/controls.h"

namespace klio::tui {

namespace {
constexpr int kMinWidth = 16;
constexpr int kMinHeight = 6;

struct FrameChars {
    std::uint8_t h, v, tl, tr, bl, br;
};
constexpr FrameChars kDouble = {0xCD, 0xBA, 0xC9, 0xBB, 0xC8, 0xBC};
constexpr FrameChars kSingle = {0xC4, 0xB3, 0xDA, 0xBF, 0xC0, 0xD9};
}  // namespace

TWindow::TWindow(const TRect& bounds, std::string aTitle, int aNumber)
    : TGroup(bounds), title(std::move(aTitle)), number(aNumber) {
    options |= ofSelectable | ofTopSelect;
    state |= sfShadow;
    eventMask |= evBroadcast;
}

void TWindow::drawBackground(Canvas& canvas) {
    const int w = size.x;
    const int h = size.y;
    // A modal window is drawn as active even without sfActive; the same flag picks the frame set
    // and whether the icons are shown.
    const bool active = getState(sfActive) || (state & sfModal);
    const std::uint8_t attr = color(active ? Role::frameActive : Role::framePassive);
    const std::uint8_t icon = color(Role::frameIcon);
    // The interior is filled first, so the frame and title drawn afterwards are never overwritten.
    canvas.fill(TRect(1, 1, w - 1, h - 1), ' ', color(Role::interior));
    const FrameChars& f = active ? kDouble : kSingle;
    for (int x = 1; x < w - 1; ++x) {
        canvas.put(x, 0, f.h, attr);
        canvas.put(x, h - 1, f.h, attr);
    }
    for (int y = 1; y < h - 1; ++y) {
        canvas.put(0, y, f.v, attr);
        canvas.put(w - 1, y, f.v, attr);
    }
    canvas.put(0, 0, f.tl, attr);
    canvas.put(w - 1, 0, f.tr, attr);
    canvas.put(0, h - 1, f.bl, attr);
    canvas.put(w - 1, h - 1, f.br, attr);

    // The title is clipped to w - 4 and centred with a blank on each side. For w = 20 and a
    // four-character title: x = (20 - 4 - 2) / 2 = 7, a blank at 7, the text at 8..11, a blank at
    // 12.
    if (!title.empty() && w > 4) {
        int len = std::min(static_cast<int>(title.size()), w - 4);
        int x = (w - len - 2) / 2;
        canvas.put(x, 0, ' ', attr);
        canvas.text(x + 1, 0, title, attr, len);
        canvas.put(x + 1 + len, 0, ' ', attr);
    }
    // Only numbers 1 to 9 are shown. The digit sits at w - 3, or at w - 7 when the zoom icon takes
    // w - 5..w - 3.
    if (number > 0 && number < 10) {
        int x = w - ((flags & wfZoom) ? 7 : 3);
        canvas.put(x, 0, static_cast<std::uint8_t>('0' + number), attr);
    }
    // The close icon at columns 2..4 and the zoom icon at w - 5..w - 3 are the same cells
    // handleEvent hit-tests on a click.
    if (active && (flags & wfClose)) canvas.text(2, 0, "[\xFE]", icon);
    if (active && (flags & wfZoom))
        canvas.text(w - 5, 0, zoomRect_.empty() ? "[\x18]" : "[\x12]", icon);
}

TScrollBar* TWindow::standardScrollBar(std::uint16_t aOptions) {
    // Both rectangles stay off the frame corners: the vertical bar uses rows 1..size.y - 2 of the
    // right column, and the horizontal bar uses columns 2..size.x - 3 of the bottom row.
    TRect r = (aOptions & sbVertical) ? TRect(size.x - 1, 1, size.x, size.y - 1)
                                      : TRect(2, size.y - 1, size.x - 2, size.y);
    auto* bar = insert(std::make_unique<TScrollBar>(r));
    if (aOptions & sbHandleKeyboard) {
        bar->handlesKeyboard = true;
        // ofPostProcess lets the bar see keys after the focused view has had its chance at them.
        bar->options |= ofPostProcess;
    }
    return bar;
}

void TWindow::setState(std::uint16_t flag, bool enable) {
    TGroup::setState(flag, enable);
}

void TWindow::close() {
    // valid(cmClose) can veto the close, and a window with no owner is left alone.
    if (!valid(cmClose) || !owner()) return;
    TGroup* o = owner();
    // The removed window is handed to the application to destroy later, because close() runs from
    // inside this window's own handleEvent and destroying it at once would delete the object
    // mid-call. Without an application the window is only hidden.
    if (TProgram* app = TProgram::application())
        app->destroyLater(o->remove(this));
    else
        hide();
}

void TWindow::zoom() {
    if (!owner()) return;
    // An empty zoomRect_ means "not zoomed": the current bounds are saved and the window fills its
    // owner. Zooming again restores the saved bounds and empties the field.
    if (zoomRect_.empty()) {
        zoomRect_ = getBounds();
        changeBounds(owner()->getExtent());
    } else {
        changeBounds(zoomRect_);
        zoomRect_ = TRect();
    }
}

bool TWindow::dragKeys(TEvent& event) {
    if (!owner()) return false;
    TRect r = getBounds();
    const TRect limits = owner()->getExtent();
    // Arrow keys move the whole rectangle, while shifted arrows move only its bottom-right corner
    // and so resize it. Every path returns true, so the caller always clears the key.
    switch (event.keyDown.keyCode) {
        case kbEnter:
        case kbEsc:
            keyboardDrag_ = false;
            return true;
        case kbLeft:
            r.move(-1, 0);
            break;
        case kbRight:
            r.move(1, 0);
            break;
        case kbUp:
            r.move(0, -1);
            break;
        case kbDown:
            r.move(0, 1);
            break;
        case kbShiftLeft:
            r.b.x -= 1;
            break;
        case kbShiftRight:
            r.b.x += 1;
            break;
        case kbShiftUp:
            r.b.y -= 1;
            break;
        case kbShiftDown:
            r.b.y += 1;
            break;
        default:
            return true;  // every other key is swallowed while dragging
    }
    // An unchanged size means the key moved the window; the move and grow flags are then checked
    // separately.
    bool moving = r.width() == size.x && r.height() == size.y;
    if (moving && !(flags & wfMove)) return true;
    if (!moving && !(flags & wfGrow)) return true;
    // A step that would go below the minimum size or outside the owner's extent is ignored rather
    // than clamped.
    if (r.width() < kMinWidth || r.height() < kMinHeight) return true;
    if (r.a.x < limits.a.x || r.a.y < limits.a.y || r.b.x > limits.b.x || r.b.y > limits.b.y)
        return true;
    changeBounds(r);
    return true;
}

void TWindow::handleEvent(TEvent& event) {
    // While in keyboard drag mode every key goes to dragKeys first and never reaches the children.
    if (keyboardDrag_ && event.what == evKeyDown) {
        if (dragKeys(event)) clearEvent(event);
        return;
    }
    if (drag_ != Drag::none && (event.what & (evMouseMove | evMouseUp))) {
        // The mouse point is taken in the owner's coordinates, because origin and moveTo are
        // relative to the owner.
        TPoint p = owner() ? owner()->makeLocal(event.mouse.where) : event.mouse.where;
        TRect limits = owner() ? owner()->getExtent() : TRect(0, 0, 80, 25);
        if (drag_ == Drag::move) {
            // dragOffset_ is where the top row was grabbed, so the window keeps that point under
            // the pointer. The std::max keeps the clamp range valid when the window is wider or
            // taller than its owner.
            TPoint o = p - dragOffset_;
            o.x = std::clamp(o.x, limits.a.x, std::max(limits.a.x, limits.b.x - size.x));
            o.y = std::clamp(o.y, limits.a.y, std::max(limits.a.y, limits.b.y - size.y));
            moveTo(o.x, o.y);
        } else {
            // The width runs from origin to the pointer inclusive: with origin.x = 10 and the
            // pointer at 40, w = 31. It is at least kMinWidth and at most the room left to the
            // owner's right edge.
            int w = std::clamp(p.x - origin.x + 1, kMinWidth, limits.b.x - origin.x);
            int h = std::clamp(p.y - origin.y + 1, kMinHeight, limits.b.y - origin.y);
            growTo(w, h);
        }
        // Releasing the button ends the drag and gives up the capture, but only if this window
        // still holds it.
        if (event.what == evMouseUp) {
            drag_ = Drag::none;
            if (mouseCapture() == this) mouseCapture() = nullptr;
        }
        clearEvent(event);
        return;
    }

    TGroup::handleEvent(event);

    if (event.what == evMouseDown) {
        TPoint p = makeLocal(event.mouse.where);
        // On the top row a click hits the close icon, then the zoom icon (or any double click),
        // and otherwise starts a move. The click is consumed even when no flag applies.
        if (p.y == 0) {
            if ((flags & wfClose) && p.x >= 2 && p.x <= 4) {
                // The command is queued rather than acted on at once, so it runs after the current
                // event.
                putEvent(TEvent::command(cmClose, this));
            } else if ((flags & wfZoom) &&
                       ((p.x >= size.x - 5 && p.x <= size.x - 3) || event.mouse.doubleClick)) {
                putEvent(TEvent::command(cmZoom, this));
            } else if (flags & wfMove) {
                drag_ = Drag::move;
                dragOffset_ = p;
                mouseCapture() = this;
            }
            clearEvent(event);
        } else if ((flags & wfGrow) && p.y == size.y - 1 && p.x >= size.x - 2) {
            drag_ = Drag::grow;
            mouseCapture() = this;
            clearEvent(event);
        }
    } else if (event.what == evCommand) {
        TView* info = event.message.infoPtr;
        // A command with no info pointer is taken by whichever window receives it; one aimed at
        // another view is left alone.
        bool forMe = info == nullptr || info == this;
        switch (event.message.command) {
            case cmClose:
                if ((flags & wfClose) && forMe) {
                    clearEvent(event);
                    // A modal window does not remove itself; it queues cmCancel so the modal run
                    // ends through the dialog's own handling of cmCancel.
                    if (state & sfModal)
                        putEvent(TEvent::command(cmCancel));
                    else
                        close();
                }
                break;
            case cmZoom:
                if ((flags & wfZoom) && forMe) {
                    zoom();
                    clearEvent(event);
                }
                break;
            case cmResize:
                if ((flags & (wfMove | wfGrow)) && forMe) {
                    keyboardDrag_ = true;
                    clearEvent(event);
                }
                break;
            default:
                break;
        }
    } else if (event.what == evKeyDown) {
        if (event.keyDown.keyCode == kbTab || event.keyDown.keyCode == kbShiftTab) {
            // The Tab key is consumed only when the focus actually moved, so it can still reach
            // other handlers when there is no other child to go to.
            if (selectNext(event.keyDown.keyCode == kbTab)) clearEvent(event);
        }
    }
}

TDialog::TDialog(const TRect& bounds, std::string aTitle) : TWindow(bounds, std::move(aTitle), 0) {
    // Dialogs can be moved and closed but neither resized nor zoomed, which also disables the grow
    // handle and the zoom icon.
    flags = wfMove | wfClose;
    windowPalette = WindowPalette::gray;
}

void TDialog::handleEvent(TEvent& event) {
    // The window and its children see the event first; Esc and Enter are handled only if nobody
    // took them.
    TWindow::handleEvent(event);
    if (event.what == evKeyDown) {
        if (event.keyDown.keyCode == kbEsc) {
            putEvent(TEvent::command(cmCancel));
            clearEvent(event);
        } else if (event.keyDown.keyCode == kbEnter) {
            // Enter becomes a cmDefault broadcast, which reaches every view instead of a single
            // target.
            putEvent(TEvent::broadcast(cmDefault));
            clearEvent(event);
        }
    } else if (event.what == evCommand) {
        switch (event.message.command) {
            case cmOK:
            case cmCancel:
            case cmYes:
            case cmNo:
                // These replies end a modal run with the reply's command as its result; outside a
                // modal run they are left for others.
                if (state & sfModal) {
                    endModal(event.message.command);
                    clearEvent(event);
                }
                break;
            default:
                break;
        }
    }
}

}  // namespace klio::tui
