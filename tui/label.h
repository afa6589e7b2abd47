#pragma once
// A label for another control: a click on it or its hot key focuses that control.

#include <string>

#include "tui/static_text.h"

namespace klio::tui {

class TLabel : public TStaticText {
  public:
    TLabel(const TRect& bounds, std::string text, TView* link);
    void draw(Canvas& canvas) override;
    void handleEvent(TEvent& event) override;
    TView* link() const { return link_; }
    bool showsFocusOf(const TView& other) const override { return &other == link_; }

  private:
    TView* link_;
};

}  // namespace klio::tui
