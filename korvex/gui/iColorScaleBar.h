#pragma once
// iColorScaleBar: the colour bar of a view's colour scale: the scale's colours in order,
// with its min and max in fields the user edits (on Enter the scale takes them) and buttons
// that widen or narrow the range about its middle. The scale belongs to the view; the bar
// shows it and writes into it, then says so (scaleValueChanged). Vertical: max on top.

#include <QWidget>

class ColorScale;
class QLineEdit;
class QToolButton;

class iColorScaleBar : public QWidget {
  Q_OBJECT
 public:
  iColorScaleBar(ColorScale* cs, Qt::Orientation orient, QWidget* parent = nullptr);
  ColorScale* scale() const { return scale_; }
  void setScale(ColorScale* cs);
  // the fields and colours again from the scale (after the view changed it)
  void UpdateScaleValues();
  QLineEdit* minField() const { return min_; }
  QLineEdit* maxField() const { return max_; }

 signals:
  void scaleValueChanged();

 public slots:
  void incScale();   // range x 1.25 about its middle
  void decScale();   // range / 1.25

 protected:
  void paintBar(class QPainter& p, const QRect& r);
  friend class iColorScaleSwatch;
  ColorScale* scale_;
  Qt::Orientation orient_;
  QWidget* swatch_;
  QLineEdit* min_;
  QLineEdit* max_;
 private:
  void fieldsEdited();
  void scaleRange(float f);
};
