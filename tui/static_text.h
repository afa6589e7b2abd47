#pragma once
// Text that breaks at the view's width and takes no input.

#include <string>
#include <string_view>
#include <vector>

#include "tui/view.h"

namespace klio::tui {

class TStaticText : public TView {
  public:
    TStaticText(const TRect& bounds, std::string text);
    void draw(Canvas& canvas) override;
    const std::string& text() const { return text_; }
    void setText(std::string text) {
        if (text == text_) return;
        text_ = std::move(text);
        drawView();
    }
    // The lines the text breaks into at `width` columns: line feeds, then word wrap.
    static std::vector<std::string> wrap(std::string_view text, int width);

  private:
    std::string text_;
};

}  // namespace klio::tui
