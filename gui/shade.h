#pragma once
// Shade panels (a recessed or raised grey area behind a group of controls) and shade lines
// (a chiselled groove that separates parts of a dialog).

#include <QWidget>

namespace klio::gui {

class ShadePanel : public QWidget {
    Q_OBJECT

  public:
    enum class Shape { Recessed, Raised, Line };
    ShadePanel(Shape shape, QWidget* parent);
    Shape shape() const { return shape_; }

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    Shape shape_;
};

}  // namespace klio::gui
