#pragma once
// Dialog units to pixels from the dialog font's metrics: a horizontal unit is a quarter of the
// font's average character width (over the Latin alphabet), a vertical unit an eighth of its
// character height.

#include <QFont>
#include <QRect>
#include <QSize>

namespace klio::gui {

class DialogUnits {
  public:
    explicit DialogUnits(const QFont& font);
    DialogUnits(int averageCharWidth, int charHeight)
        : baseX_(averageCharWidth), baseY_(charHeight) {}

    int x(int units) const;
    int y(int units) const;
    QRect rect(int x, int y, int width, int height) const;
    QSize size(int width, int height) const;

    int averageCharWidth() const { return baseX_; }
    int charHeight() const { return baseY_; }

  private:
    int baseX_;
    int baseY_;
};

}  // namespace klio::gui
