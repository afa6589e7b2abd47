#pragma once
// Dialog controls. Texts are 866 bytes; a letter between tildes is the control's hot key.

#include <cstdint>
#include <string>
#include <vector>

#include "tui/view.h"

namespace klio::tui {

class TButton : public TView {
  public:
    enum : std::uint8_t { bfNormal = 0x00, bfDefault = 0x01 };
    TButton(const TRect& bounds, std::string title, std::uint16_t command, std::uint8_t flags);
    void draw(Canvas& canvas) override;
    void handleEvent(TEvent& event) override;
    // Sends the button's command, as a click does.
    virtual void press();
    bool isDefault() const { return (flags_ & bfDefault) != 0; }
    std::uint16_t command() const { return command_; }
    const std::string& title() const { return title_; }

  private:
    std::string title_;
    std::uint16_t command_;
    std::uint8_t flags_;
    bool down_ = false;
};

class TStaticText : public TView {
  public:
    TStaticText(const TRect& bounds, std::string text);
    void draw(Canvas& canvas) override;
    const std::string& text() const { return text_; }
    void setText(std::string text) { text_ = std::move(text); }
    // The lines the text breaks into at `width` columns: line feeds, then word wrap.
    static std::vector<std::string> wrap(std::string_view text, int width);

  private:
    std::string text_;
};

class TLabel : public TStaticText {
  public:
    TLabel(const TRect& bounds, std::string text, TView* link);
    void draw(Canvas& canvas) override;
    void handleEvent(TEvent& event) override;
    TView* link() const { return link_; }

  private:
    TView* link_;
};

class TInputLine : public TView {
  public:
    TInputLine(const TRect& bounds, int maxLen);
    void draw(Canvas& canvas) override;
    void handleEvent(TEvent& event) override;
    std::string getData() const { return data_; }
    void setData(std::string_view text);
    int maxLen() const { return maxLen_; }
    int curPos() const { return curPos_; }
    int firstPos() const { return firstPos_; }
    // True while the whole text is selected: the next typed character replaces it.
    bool allSelected() const { return allSelected_; }
    // Taking the focus selects the whole text, so that typing replaces what the line held; a
    // click then puts the cursor where it points instead.
    void selectedChanged(bool nowSelected) override;

  protected:
    std::string data_;
    bool selectsOnFocus_ = true;

  private:
    void fitCursor();
    void dropSelection();
    int maxLen_;
    int curPos_ = 0;
    int firstPos_ = 0;
    bool allSelected_ = false;
};

// Radio buttons and check boxes: a column layout of items with a marker each.
class TCluster : public TView {
  public:
    TCluster(const TRect& bounds, std::vector<std::string> items);
    void draw(Canvas& canvas) override;
    void handleEvent(TEvent& event) override;
    std::uint16_t getData() const { return value_; }
    void setData(std::uint16_t value) { value_ = value; }
    int focusedItem() const { return sel_; }
    int itemCount() const { return static_cast<int>(items_.size()); }
    TPoint itemPosition(int item) const;

  protected:
    virtual bool mark(int item) const = 0;
    virtual void press(int item) = 0;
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

class TRadioButtons : public TCluster {
  public:
    using TCluster::TCluster;

  protected:
    bool mark(int item) const override { return value_ == item; }
    void press(int item) override { value_ = static_cast<std::uint16_t>(item); }
    void movedTo(int item) override { value_ = static_cast<std::uint16_t>(item); }
    const char* icon() const override { return " ( ) "; }
    std::uint8_t markChar() const override { return 0x07; }
};

class TCheckBoxes : public TCluster {
  public:
    using TCluster::TCluster;

  protected:
    bool mark(int item) const override { return (value_ >> item) & 1; }
    void press(int item) override { value_ ^= static_cast<std::uint16_t>(1u << item); }
    const char* icon() const override { return " [ ] "; }
    std::uint8_t markChar() const override { return 'X'; }
};

class TScrollBar : public TView {
  public:
    explicit TScrollBar(const TRect& bounds);
    void draw(Canvas& canvas) override;
    void handleEvent(TEvent& event) override;
    void setParams(int value, int min, int max, int pageStep, int arrowStep);
    void setRange(int min, int max) { setParams(value_, min, max, pageStep_, arrowStep_); }
    void setValue(int value) { setParams(value, min_, max_, pageStep_, arrowStep_); }
    int value() const { return value_; }
    int minValue() const { return min_; }
    int maxValue() const { return max_; }
    bool vertical() const { return size.x == 1; }
    bool handlesKeyboard = false;

  private:
    int trackLength() const;
    int thumbPos() const;
    int value_ = 0, min_ = 0, max_ = 0, pageStep_ = 1, arrowStep_ = 1;
};

// A one-column list of rows with a focused row.
class TListViewer : public TView {
  public:
    TListViewer(const TRect& bounds, TScrollBar* vScrollBar);
    void draw(Canvas& canvas) override;
    void handleEvent(TEvent& event) override;
    virtual std::string getText(int item) const = 0;
    // A double click or Enter on a row: broadcasts cmListItemSelected to the owner.
    virtual void selectItem(int item);
    void focusItem(int item);
    void setRange(int range);
    int range() const { return range_; }
    int focusedItem() const { return focused_; }
    int topItem() const { return top_; }
    TScrollBar* vScrollBar() const { return vScrollBar_; }

  private:
    void syncBar();
    TScrollBar* vScrollBar_;
    int range_ = 0;
    int focused_ = 0;
    int top_ = 0;
};

class TListBox : public TListViewer {
  public:
    TListBox(const TRect& bounds, int numCols, TScrollBar* vScrollBar);
    std::string getText(int item) const override;
    // Replaces the rows; the focus goes to the first row.
    void newList(std::vector<std::string> items);
    const std::vector<std::string>& list() const { return items_; }

  private:
    std::vector<std::string> items_;
};

}  // namespace klio::tui
