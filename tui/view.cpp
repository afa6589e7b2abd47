/*
 * Implements the view tree. TView carries bounds and state and option flags, and reaches the
 * application only through TProgram::application() for repaints and queued events. TGroup owns or
 * borrows children in a front-to-back list with one current child. Focus is derived, not stored: a
 * view is focused when it is its owner's current child and the owner is focused, up to a view with
 * no owner. TGroup::execute runs the modal loop, sending key and command events to pre-process
 * views, then the current view, then post-process views, mouse events to the topmost view under
 * the pointer, and broadcasts to all children until one takes them. The mouse capture and the set
 * of disabled commands are shared process-wide.
 */
#include "tui/view.h"

#include <algorithm>
#include <bitset>

#include "tui/app.h"
#include "tui/window.h"

namespace klio::tui {

namespace {
// One bit per command number 0..255; higher numbers are never disabled.
std::bitset<256>& disabledCommands() {
    static std::bitset<256> set;
    return set;
}
}  // namespace

// While set, this view receives every mouse event in execute, bypassing routing; returned by
// reference so callers assign it directly.
TView*& mouseCapture() {
    static TView* capture = nullptr;
    return capture;
}

// ---- TView -----------------------------------------------------------------------------------

TView::TView(const TRect& bounds) : origin(bounds.a), size{bounds.width(), bounds.height()} {}

TView::~TView() {
    // A destroyed view must not remain the capture target.
    if (mouseCapture() == this) mouseCapture() = nullptr;
}

void TView::draw(Canvas& canvas) {
    canvas.fill(getExtent(), ' ', color(Role::interior));
}

void TView::handleEvent(TEvent& event) {
    (void)event;
}

void TView::clearEvent(TEvent& event) {
    // A control that took an event has most likely changed its look (a typed letter, a pressed
    // button, a moved selection). A group that took one repaints through what it changed (focus,
    // bounds, its children's setters), so that a Tab does not repaint a whole dialog.
    if (event.what != evNothing && dynamic_cast<const TGroup*>(this) == nullptr) drawView();
    event.what = evNothing;
    // infoPtr names the view that took the event, which message() returns to its caller.
    event.message.infoPtr = this;
}

TRect TView::getBounds() const {
    return TRect(origin, origin + size);
}

void TView::changeBounds(const TRect& bounds) {
    if (bounds == getBounds()) return;
    drawView();  // what the view leaves uncovered
    origin = bounds.a;
    size = {bounds.width(), bounds.height()};
    drawView();
}

void TView::drawView() {
    if (TProgram* app = TProgram::application()) app->invalidate(*this);
}

void TView::moveTo(int x, int y) {
    changeBounds(TRect(x, y, x + size.x, y + size.y));
}

void TView::growTo(int x, int y) {
    changeBounds(TRect(origin.x, origin.y, origin.x + x, origin.y + y));
}

TPoint TView::makeGlobal(TPoint local) const {
    TPoint p = local + origin;
    // Adds each owner's origin on the way up; the root's origin is taken as screen coordinates.
    return owner_ ? owner_->makeGlobal(p) : p;
}

TPoint TView::makeLocal(TPoint global) const {
    TPoint zero = makeGlobal({0, 0});
    return global - zero;
}

bool TView::mouseInView(TPoint global) const {
    return getExtent().contains(makeLocal(global));
}

void TView::setState(std::uint16_t flag, bool enable) {
    std::uint16_t before = state;
    if (enable)
        state |= flag;
    else
        state &= static_cast<std::uint16_t>(~flag);
    // The cursor is placed anew at every update; every other flag shows in the cells.
    if ((before ^ state) & ~(sfCursorVis | sfCursorIns)) drawView();
    // Hiding or disabling the current view passes the focus to the next focusable sibling, or to
    // none.
    bool lostFocusability = ((flag & sfVisible) && !enable && (before & sfVisible)) ||
                            ((flag & sfDisabled) && enable && !(before & sfDisabled));
    if (lostFocusability && owner_ && owner_->current() == this) {
        if (!owner_->selectNext(true)) owner_->setCurrent(nullptr);
    }
}

bool TView::getState(std::uint16_t flag) const {
    std::uint16_t s = state;
    // sfSelected, sfFocused and sfActive are computed from the owner chain on each call rather
    // than read from the stored bits.
    if (flag & sfSelected && selected()) s |= sfSelected;
    if (flag & sfFocused && focused()) s |= sfFocused;
    // A view counts as active when it is focused or its nearest enclosing window is focused.
    if (flag & sfActive) {
        bool active = focused();
        for (TGroup* o = owner_; !active && o; o = o->owner()) {
            if (dynamic_cast<TWindow*>(o)) {
                active = o->focused();
                break;
            }
        }
        if (active) s |= sfActive;
    }
    return (s & flag) == flag;
}

bool TView::canFocus() const {
    return (options & ofSelectable) && (state & sfVisible) && !(state & sfDisabled);
}

void TView::select() {
    // A modal view may be selected even when it could not otherwise take the focus.
    if (!canFocus() && !(state & sfModal)) return;
    if (owner_) owner_->setCurrent(this);
}

bool TView::focus() {
    if (focused()) return true;
    if (!canFocus() && !(state & sfModal)) return false;
    // Focuses the owners first through recursion, so the whole chain ends up focused; fails if any
    // owner cannot take the focus.
    if (owner_ && !owner_->focus()) return false;
    select();
    return focused();
}

bool TView::selected() const {
    return owner_ && owner_->current() == this;
}

bool TView::focused() const {
    // A view without an owner counts as focused, which roots the focus chain.
    if (!owner_) return true;
    return owner_->current() == this && owner_->focused();
}

std::uint16_t TView::execute() {
    return cmCancel;
}

void TView::endModal(std::uint16_t command) {
    // A view that is not modal hands the request to its nearest modal owner, or to the
    // application; the check against this stops endless recursion.
    TView* top = topView();
    if (top && top != this) top->endModal(command);
}

bool TView::valid(std::uint16_t command) {
    (void)command;
    return true;
}

void TView::putEvent(const TEvent& event) {
    if (TProgram* app = TProgram::application()) app->putEvent(event);
}

TView* TView::message(TView* receiver, std::uint16_t what, std::uint16_t command, TView* info) {
    if (!receiver) return nullptr;
    TEvent e;
    e.what = what;
    e.message.command = command;
    e.message.infoPtr = info;
    receiver->handleEvent(e);
    // The view that took the event, or null when no view did.
    return e.what == evNothing ? e.message.infoPtr : nullptr;
}

bool TView::commandEnabled(std::uint16_t command) {
    return command > 255 || !disabledCommands().test(command);
}

namespace {
// The status line and buttons show whether their command is enabled; which of them do is not
// tracked, so a change repaints the screen. Commands change state seldom.
void commandStateChanged() {
    if (TProgram* app = TProgram::application()) app->drawView();
}
}  // namespace

void TView::enableCommand(std::uint16_t command) {
    // Repaints only when the state actually changes.
    if (command > 255 || !disabledCommands().test(command)) return;
    disabledCommands().reset(command);
    commandStateChanged();
}

void TView::disableCommand(std::uint16_t command) {
    if (command > 255 || disabledCommands().test(command)) return;
    disabledCommands().set(command);
    commandStateChanged();
}

TView* TView::topView() {
    for (TView* v = this; v; v = v->owner_)
        if (v->state & sfModal) return v;
    return TProgram::application();
}

std::uint8_t TView::color(Role role) const {
    return colorOf(palette(), role);
}

WindowPalette TView::palette() const {
    // A view with no owner uses the gray palette; others ask their owner.
    return owner_ ? owner_->palette() : WindowPalette::gray;
}

// ---- TGroup ----------------------------------------------------------------------------------

TGroup::TGroup(const TRect& bounds) : TView(bounds) {}

TGroup::~TGroup() {
    destroyChildren();
}

void TGroup::insertOwned(std::unique_ptr<TView> view) {
    TView* raw = view.get();
    owned_.push_back(std::move(view));
    attach(raw);
}

void TGroup::insertBorrowed(TView& view) {
    attach(&view);
}

void TGroup::attach(TView* view) {
    view->owner_ = this;
    // Centering uses the group's size at insertion time. E.g. a width of 40 in 80 gives x 20.
    if (view->options & ofCenterX) view->origin.x = (size.x - view->size.x) / 2;
    if (view->options & ofCenterY) view->origin.y = (size.y - view->size.y) / 2;
    order_.push_back(view);
    // The first focusable child becomes current without selectedChanged or a focus repaint.
    if (!current_ && view->canFocus()) current_ = view;
    view->drawView();
}

void TGroup::detach(TView* view) {
    view->drawView();  // what it covered shows again
    std::erase_if(order_, [view](const TView* v) { return v == view; });
    if (mouseCapture() == view) mouseCapture() = nullptr;
    // Losing the current child passes the focus to the next focusable one.
    if (current_ == view) {
        current_ = nullptr;
        selectNext(true);
    }
    view->owner_ = nullptr;
}

std::unique_ptr<TView> TGroup::remove(TView* view) {
    detach(view);
    // Borrowed views are not in owned_, so removing one returns null and the caller keeps it.
    for (auto it = owned_.begin(); it != owned_.end(); ++it) {
        if (it->get() == view) {
            std::unique_ptr<TView> out = std::move(*it);
            owned_.erase(it);
            return out;
        }
    }
    return nullptr;
}

void TGroup::removeAll() {
    if (!order_.empty()) drawView();
    destroyChildren();
}

void TGroup::destroyChildren() {
    current_ = nullptr;
    // Last inserted first, so later views never outlive the views they point to.
    while (!owned_.empty()) {
        std::unique_ptr<TView> last = std::move(owned_.back());
        owned_.pop_back();
        order_.erase(std::remove(order_.begin(), order_.end(), last.get()), order_.end());
        last.reset();
    }
    // Borrowed views still listed are only released from the group, not destroyed.
    for (TView* v : order_) v->owner_ = nullptr;
    order_.clear();
}

void TGroup::setCurrent(TView* view) {
    if (view == current_) return;
    TView* previous = current_;
    current_ = view;
    if (view && (view->options & ofTopSelect)) bringToFront(view);
    if (previous) previous->selectedChanged(false);
    if (view) view->selectedChanged(true);
    // Both the old and the new current view repaint, along with any sibling that shows their
    // focus.
    focusChanged(previous);
    focusChanged(view);
}

void TGroup::focusChanged(TView* view) {
    if (!view) return;
    view->drawView();
    for (TView* v : order_)
        if (v->showsFocusOf(*view)) v->drawView();
}

void TGroup::bringToFront(TView* view) {
    auto it = std::find(order_.begin(), order_.end(), view);
    if (it == order_.end() || view == order_.back()) return;
    order_.erase(it);
    order_.push_back(view);
    view->drawView();
}

bool TGroup::selectNext(bool forwards) {
    const int n = static_cast<int>(order_.size());
    if (n == 0) return false;
    int start = -1;
    for (int i = 0; i < n; ++i)
        if (order_[i] == current_) start = i;
    // start is the current index or, when no child is current, just before the first (forwards) or
    // after the last (backwards).
    if (start < 0) start = forwards ? -1 : n;
    for (int step = 1; step <= n; ++step) {
        int i = forwards ? start + step : start - step;
        // Wraps around; coming back to the current view means no other child can take the focus.
        i = ((i % n) + n) % n;
        if (order_[i] == current_) break;
        if (order_[i]->canFocus()) {
            setCurrent(order_[i]);
            return true;
        }
    }
    return false;
}

TView* TGroup::firstThat(bool (*pred)(TView*, void*), void* arg) const {
    for (TView* v : order_)
        if (pred(v, arg)) return v;
    return nullptr;
}

std::uint16_t TGroup::execView(TView& view) {
    TView* saveCurrent = current_;
    // The earlier modal flag is restored afterwards, so a view already modal stays so.
    bool wasModal = (view.state & sfModal) != 0;
    TView* saveCapture = mouseCapture();
    insertBorrowed(view);
    setCurrent(&view);
    view.setState(sfModal, true);
    std::uint16_t result = view.execute();
    view.setState(sfModal, wasModal);
    // The focus goes straight back to the view that had it, so that no other window is
    // selected (and brought to the front) on the way.
    if (std::find(order_.begin(), order_.end(), saveCurrent) != order_.end()) {
        current_ = saveCurrent;
        focusChanged(saveCurrent);
    }
    detach(&view);
    // Restores the capture held before, unless that capture was the modal view, which is now
    // detached.
    if (saveCapture != &view) mouseCapture() = saveCapture;
    return result;
}

std::uint16_t TGroup::execute() {
    TProgram* app = TProgram::application();
    if (!app) return cmCancel;
    do {
        // The outer loop runs again when valid rejects the ending command; cmInputClosed ends it
        // regardless.
        endState_ = 0;
        do {
            TEvent event;
            app->getEvent(event);
            // A captured mouse goes straight to the capturing view, skipping routeMouse.
            if ((event.what & evMouse) && mouseCapture())
                mouseCapture()->handleEvent(event);
            else if (event.what != evNothing)
                handleEvent(event);
            // Once no more input can come, the loop ends with cmInputClosed.
            if (endState_ == 0 && app->inputClosed()) endState_ = cmInputClosed;
        } while (endState_ == 0);
    } while (endState_ != cmInputClosed && !valid(endState_));
    return endState_;
}

void TGroup::endModal(std::uint16_t command) {
    // Only a modal group stores the command; any other passes it to its modal owner.
    if (state & sfModal)
        endState_ = command;
    else
        TView::endModal(command);
}

bool TGroup::valid(std::uint16_t command) {
    for (TView* v : order_)
        if (!v->valid(command)) return false;
    return true;
}

void TGroup::drawBackground(Canvas& canvas) {
    (void)canvas;
}

void TGroup::draw(Canvas& canvas) {
    drawBackground(canvas);
    TProgram* app = TProgram::application();
    for (TView* v : order_) {
        if (!v->visible()) continue;
        // Each child draws through a canvas clipped to its bounds and is skipped when its area
        // needs no repaint; later children in order_ draw over earlier ones.
        Canvas c = canvas.sub(v->getBounds());
        if (c.needsDrawing()) {
            v->draw(c);
            if (app) app->countPaint();
        }
        if (v->state & sfShadow) {
            TRect r = v->getBounds();
            // The shadow is a strip two columns wide to the right, starting one row down, plus a
            // strip one row high below, starting two columns in.
            canvas.shade(TRect(r.b.x, r.a.y + 1, r.b.x + 2, r.b.y + 1));
            canvas.shade(TRect(r.a.x + 2, r.b.y, r.b.x, r.b.y + 1));
        }
    }
}

void TGroup::setState(std::uint16_t flag, bool enable) {
    TView::setState(flag, enable);
}

void TGroup::handleEvent(TEvent& event) {
    TView::handleEvent(event);
    if (event.what & (evKeyDown | evCommand)) {
        routeFocused(event);
    } else if (event.what & evMouse) {
        routeMouse(event);
    } else if (event.what == evBroadcast) {
        // Iterates a copy because a handler may insert or remove children; stops once a child
        // clears the event.
        std::vector<TView*> copy = order_;
        for (TView* v : copy) {
            if (event.what == evNothing) break;
            v->handleEvent(event);
        }
    }
}

void TGroup::routeFocused(TEvent& event) {
    auto pass = [&](std::uint16_t option, Phase ph) {
        phase_ = ph;
        std::vector<TView*> copy = order_;
        for (TView* v : copy) {
            if (event.what == evNothing) return;
            if ((v->options & option) && v->visible() && v->enabled()) v->handleEvent(event);
        }
    };
    pass(ofPreProcess, Phase::preProcess);
    phase_ = Phase::focused;
    // A hidden or disabled current view gets no focused events.
    if (event.what != evNothing && current_ && current_->enabled() && current_->visible())
        current_->handleEvent(event);
    if (event.what != evNothing) pass(ofPostProcess, Phase::postProcess);
    phase_ = Phase::focused;
}

void TGroup::routeMouse(TEvent& event) {
    TPoint local = makeLocal(event.mouse.where);
    // Searches from the front of the list backwards, so the topmost view under the pointer wins; a
    // disabled view there blocks the views beneath it.
    for (auto it = order_.rbegin(); it != order_.rend(); ++it) {
        TView* v = *it;
        if (!v->visible() || !v->getBounds().contains(local)) continue;
        if (!v->enabled()) return;
        // A press on a focusable view focuses it before the view handles the press.
        if (event.what == evMouseDown && v->canFocus() && !v->focused()) v->focus();
        v->handleEvent(event);
        return;
    }
}

}  // namespace klio::tui
