#pragma once
// Chiselled radio buttons (a diamond that fills when checked) and check boxes, and static texts.

#include <QAbstractButton>
#include <QWidget>

namespace klio::gui {

class ChoiceButton : public QAbstractButton {
    Q_OBJECT

  public:
    enum class Shape { Radio, Check };
    ChoiceButton(Shape shape, const QString& markedText, QWidget* parent);
    const QString& markedText() const { return marked_; }
    Shape shape() const { return shape_; }

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    Shape shape_;
    QString marked_;
};

class StaticText : public QWidget {
    Q_OBJECT

  public:
    StaticText(const QString& markedText, QWidget* parent);
    const QString& markedText() const { return marked_; }
    void setMarkedText(const QString& text);

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    QString marked_;
};

}  // namespace klio::gui
