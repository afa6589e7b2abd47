#pragma once
// Framed windows and dialogs.

#include <string>

#include "tui/view.h"

namespace klio::tui {

class TScrollBar;

class TWindow : public TGroup {
  public:
    // `title` is 866 text; `number` 0 shows no number.
    TWindow(const TRect& bounds, std::string title, int number);

    std::uint8_t flags = wfMove | wfGrow | wfClose | wfZoom;
    std::string title;
    int number;
    WindowPalette windowPalette = WindowPalette::blue;

    WindowPalette palette() const override { return windowPalette; }
    // Changes the colours of a window already shown (the field itself is for construction).
    void setPalette(WindowPalette p) {
        windowPalette = p;
        drawView();
    }
    void handleEvent(TEvent& event) override;
    void setState(std::uint16_t flag, bool enable) override;
    // A scroll bar on the frame: vertical on the right edge, horizontal on the bottom edge.
    TScrollBar* standardScrollBar(std::uint16_t options);
    virtual void close();
    virtual void zoom();

  protected:
    void drawBackground(Canvas& canvas) override;

  private:
    bool dragKeys(TEvent& event);
    TRect zoomRect_;
    enum class Drag { none, move, grow } drag_ = Drag::none;
    TPoint dragOffset_;
    bool keyboardDrag_ = false;
};

class TDialog : public TWindow {
  public:
    TDialog(const TRect& bounds, std::string title);
    void handleEvent(TEvent& event) override;
};

}  // namespace klio::tui
