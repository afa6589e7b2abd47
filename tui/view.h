#pragma once
// Views and groups. A group owns its children; insertion order is drawing order and Tab order.
// Key and command events go to the focused view (with pre- and post-process views around it),
// mouse events to the view under the mouse, broadcasts to every child. Drawing happens only in
// the event loop: before it waits for input it draws the views that were invalidated (and
// whatever overlaps them) into the kept screen buffer, and the backend writes the cells that
// changed. A view whose look changes calls drawView(); the framework does so for bounds, state,
// focus, insertion and removal, and for a key or click the view itself handled.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tui/palette.h"
#include "tui/screen.h"
#include "tui/types.h"

namespace klio::tui {

class TGroup;

class TView {
  public:
    explicit TView(const TRect& bounds);
    virtual ~TView();
    TView(const TView&) = delete;
    TView& operator=(const TView&) = delete;

    virtual void draw(Canvas& canvas);
    virtual void handleEvent(TEvent& event);
    void clearEvent(TEvent& event);

    // Geometry, relative to the owner.
    TRect getBounds() const;
    TRect getExtent() const { return TRect(0, 0, size.x, size.y); }
    virtual void changeBounds(const TRect& bounds);
    void moveTo(int x, int y);
    void growTo(int x, int y);
    TPoint makeGlobal(TPoint local) const;
    TPoint makeLocal(TPoint global) const;
    bool mouseInView(TPoint global) const;

    // State and options.
    virtual void setState(std::uint16_t flag, bool enable);
    bool getState(std::uint16_t flag) const;
    void show() { setState(sfVisible, true); }
    void hide() { setState(sfVisible, false); }
    bool visible() const { return (state & sfVisible) != 0; }
    bool enabled() const { return (state & sfDisabled) == 0; }
    void setEnabled(bool on) { setState(sfDisabled, !on); }
    // Can take the focus now: selectable, visible and enabled.
    bool canFocus() const;

    // Focus. `select` makes this view its owner's current view (and the owner its owner's, up to
    // the top); `focus` does the same and reports whether it worked.
    void select();
    bool focus();
    bool selected() const;
    bool focused() const;

    // Called when the view becomes its owner's current view (Tab, a hot key, a click, focus())
    // and when it stops being it.
    virtual void selectedChanged(bool nowSelected) { (void)nowSelected; }

    // Cursor of the view, shown when the view is focused and has sfCursorVis.
    void setCursor(int x, int y) { cursor = {x, y}; }
    void showCursor() { setState(sfCursorVis, true); }
    void hideCursor() { setState(sfCursorVis, false); }

    // Modal runs.
    virtual std::uint16_t execute();
    virtual void endModal(std::uint16_t command);
    virtual bool valid(std::uint16_t command);

    // Puts an event into the application's queue; it is handled after the current one.
    static void putEvent(const TEvent& event);
    // Hands an event to `receiver` at once; returns the view that handled it, if any.
    static TView* message(TView* receiver, std::uint16_t what, std::uint16_t command,
                          TView* info = nullptr);

    // Commands 0..255 can be disabled; higher numbers are always enabled.
    static bool commandEnabled(std::uint16_t command);
    static void enableCommand(std::uint16_t command);
    static void disableCommand(std::uint16_t command);

    // Marks the view (with its shadow) to be drawn again at the next update. Does nothing while
    // the view is not part of the running application's tree: inserting it marks it then.
    void drawView();
    // True when this view's look follows whether `other` has the focus (a label and its link).
    virtual bool showsFocusOf(const TView& other) const {
        (void)other;
        return false;
    }

    TGroup* owner() const { return owner_; }
    TView* topView();
    std::uint8_t color(Role role) const;
    virtual WindowPalette palette() const;

    TPoint origin;
    TPoint size;
    TPoint cursor;
    std::uint16_t state = sfVisible;
    std::uint16_t options = 0;
    std::uint16_t eventMask = evMouseDown | evKeyDown | evCommand;

  private:
    friend class TGroup;
    TGroup* owner_ = nullptr;
};

class TGroup : public TView {
  public:
    explicit TGroup(const TRect& bounds);
    ~TGroup() override;

    template <class T>
    T* insert(std::unique_ptr<T> view) {
        T* raw = view.get();
        insertOwned(std::move(view));
        return raw;
    }
    std::unique_ptr<TView> remove(TView* view);
    void removeAll();

    const std::vector<TView*>& children() const { return order_; }
    TView* current() const { return current_; }
    void setCurrent(TView* view);
    // Moves the focus to the next (or previous) focusable child in Tab order, wrapping around.
    // Returns false when there is no other child to go to.
    bool selectNext(bool forwards);
    bool focusNext(bool forwards) { return selectNext(forwards); }
    TView* firstThat(bool (*pred)(TView*, void*), void* arg) const;

    // Runs `view` modally inside this group and returns the command that ended it. The view is
    // borrowed: it is removed again before execView returns and stays owned by the caller.
    std::uint16_t execView(TView& view);
    std::uint16_t execute() override;
    void endModal(std::uint16_t command) override;
    bool valid(std::uint16_t command) override;

    void draw(Canvas& canvas) override;
    void handleEvent(TEvent& event) override;
    void setState(std::uint16_t flag, bool enable) override;
    Phase phase() const { return phase_; }

    std::uint16_t endState() const { return endState_; }

  protected:
    // Draws what lies under the children (frame, background).
    virtual void drawBackground(Canvas& canvas);
    void bringToFront(TView* view);
    // `view` gained or lost the focus: it and the views that show its focus are drawn again.
    void focusChanged(TView* view);

  private:
    void destroyChildren();
    void insertOwned(std::unique_ptr<TView> view);
    void insertBorrowed(TView& view);
    void attach(TView* view);
    void detach(TView* view);
    void routeFocused(TEvent& event);
    void routeMouse(TEvent& event);

    std::vector<std::unique_ptr<TView>> owned_;
    std::vector<TView*> order_;
    TView* current_ = nullptr;
    Phase phase_ = Phase::focused;
    std::uint16_t endState_ = 0;
};

// The view that currently receives every mouse event (a button held down, a window being dragged).
TView*& mouseCapture();

}  // namespace klio::tui
