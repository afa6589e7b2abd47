/*
 * Declares the common base of clustered choice views: labels, a 16-bit value and the selected
 * item, with marking and pressing left to subclasses.
 */
#pragma once
// What radio buttons and check boxes share: a column layout of items with a marker each.

#include <cstdint>
#include <string>
#include <vector>

#include "tui/view.h"

namespace klio::tui {

class TCluster : public TView {
  public:
    TCluster(const TRect& bounds, std::vector<std::string> items);
    void draw(Canvas& canvas) override;
    void handleEvent(TEvent& event) override;
    std::uint16_t getData() const { return value_; }
    void setData(std::uint16_t value) {
        value_ = value;
        // setData redraws at once; getData returns the raw bits without checking them against
        // itemCount.
        drawView();
    }
    int focusedItem() const { return sel_; }
    int itemCount() const { return static_cast<int>(items_.size()); }
    TPoint itemPosition(int item) const;

  protected:
    virtual bool mark(int item) const = 0;
    virtual void press(int item) = 0;
    // Called only after a cursor-key move, not after a click or a hot key.
    virtual void movedTo(int item) { (void)item; }
    virtual const char* icon() const = 0;  // 5 bytes, e.g. " ( ) "
    virtual std::uint8_t markChar() const = 0;
    std::uint16_t value_ = 0;

  private:
    int column(int item) const;
    int itemAt(TPoint local) const;
    void moveSel(int item);
    std::vector<std::string> items_;
    int sel_ = 0;
};

}  // namespace klio::tui
