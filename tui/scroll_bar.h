/*
 * A scroll bar holding an integer value in a range, with steps for page and arrow moves, that
 * redraws and notifies its owner when the value changes.
 */
#pragma once
// A scroll bar, vertical when one column wide.

#include "tui/view.h"

namespace klio::tui {

class TScrollBar : public TView {
  public:
    explicit TScrollBar(const TRect& bounds);
    void draw(Canvas& canvas) override;
    void handleEvent(TEvent& event) override;
    void setParams(int value, int min, int max, int pageStep, int arrowStep);
    // The current value is kept but clamped to the new range.
    void setRange(int min, int max) { setParams(value_, min, max, pageStep_, arrowStep_); }
    void setValue(int value) { setParams(value, min_, max_, pageStep_, arrowStep_); }
    int value() const { return value_; }
    int minValue() const { return min_; }
    int maxValue() const { return max_; }
    bool vertical() const { return size.x == 1; }
    // Off by default: the bar then reacts to mouse clicks only.
    bool handlesKeyboard = false;

  private:
    int trackLength() const;
    int thumbPos() const;
    int value_ = 0, min_ = 0, max_ = 0, pageStep_ = 1, arrowStep_ = 1;
};

}  // namespace klio::tui
