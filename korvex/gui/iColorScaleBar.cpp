/*
 * Shows a colour scale as a strip with two number fields and two buttons, and writes the user's
 * changes into it. Both ways of editing, fieldsEdited and scaleRange, turn auto_scale off, call
 * SetMinMax, refresh through UpdateScaleValues and then emit scaleValueChanged. UpdateScaleValues
 * itself emits nothing, so a view can call it without hearing back. A null scale disables the bar.
 */
#include "iColorScaleBar.h"
#include "iHColorScaleBar.h"
#include "ColorScale.h"
#include "taiQt.h"

#include <QBoxLayout>
#include <QDoubleValidator>
#include <QLineEdit>
#include <QPainter>
#include <QToolButton>

// the painted strip of colours
class iColorScaleSwatch : public QWidget {
 public:
  // Reads the bar's orient_, so the bar must have set it before it makes the swatch; its
  // initializer list does.
  explicit iColorScaleSwatch(iColorScaleBar* bar) : QWidget(bar), bar_(bar) {
    setMinimumSize(bar->orient_ == Qt::Horizontal ? QSize(120, 16) : QSize(16, 120));
    setSizePolicy(bar->orient_ == Qt::Horizontal ? QSizePolicy::Expanding : QSizePolicy::Fixed,
                  bar->orient_ == Qt::Horizontal ? QSizePolicy::Fixed : QSizePolicy::Expanding);
  }
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    bar_->paintBar(p, rect());
  }
 private:
  iColorScaleBar* bar_;
};

iColorScaleBar::iColorScaleBar(ColorScale* cs, Qt::Orientation orient, QWidget* parent)
    : QWidget(parent), scale_(cs), orient_(orient) {
  QBoxLayout* lay = orient == Qt::Horizontal ? (QBoxLayout*)new QHBoxLayout(this) : new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(2);
  auto field = [this](const char* nm, const char* tip) {
    auto* f = new QLineEdit(this);
    f->setObjectName(nm);
    f->setToolTip(tip);
    // With a validator set, returnPressed comes only for acceptable text, so Enter on an
    // unfinished number such as 1e does nothing.
    f->setValidator(new QDoubleValidator(f));
    f->setMaximumWidth(70);
    connect(f, &QLineEdit::returnPressed, this, &iColorScaleBar::fieldsEdited);
    return f;
  };
  min_ = field("min", "the value of the lowest colour (Enter applies)");
  max_ = field("max", "the value of the highest colour (Enter applies)");
  auto* dec = new QToolButton(this);
  dec->setText("-");
  dec->setObjectName("dec");
  dec->setToolTip("narrows the range about its middle");
  auto* inc = new QToolButton(this);
  inc->setText("+");
  inc->setObjectName("inc");
  inc->setToolTip("widens the range about its middle");
  connect(dec, &QToolButton::clicked, this, &iColorScaleBar::decScale);
  connect(inc, &QToolButton::clicked, this, &iColorScaleBar::incScale);
  swatch_ = new iColorScaleSwatch(this);
  if (orient == Qt::Horizontal) {
    lay->addWidget(dec);
    lay->addWidget(min_);
    lay->addWidget(swatch_, 1);
    lay->addWidget(max_);
    lay->addWidget(inc);
  } else {
    // Laid out in reverse, so that max stands at the upper end, where paintBar puts the last
    // colour.
    lay->addWidget(inc);
    lay->addWidget(max_);
    lay->addWidget(swatch_, 1);
    lay->addWidget(min_);
    lay->addWidget(dec);
  }
  UpdateScaleValues();
}

void iColorScaleBar::setScale(ColorScale* cs) {
  scale_ = cs;
  UpdateScaleValues();
}

void iColorScaleBar::UpdateScaleValues() {
  setEnabled(scale_ != nullptr);
  if (scale_) {
    // Four significant digits: 0.123456 shows as 0.1235, while the scale keeps its own value until
    // fieldsEdited writes the text back.
    min_->setText(QString::number(scale_->min, 'g', 4));
    max_->setText(QString::number(scale_->max, 'g', 4));
  }
  swatch_->update();
}

void iColorScaleBar::paintBar(QPainter& p, const QRect& r) {
  if (!scale_ || scale_->GetChunks() == 0) {
    p.fillRect(r, palette().window());
    return;
  }
  const int n = scale_->GetChunks();
  const bool horiz = orient_ == Qt::Horizontal;
  const int len = horiz ? r.width() : r.height();
  for (int i = 0; i < n; ++i) {
    // Edges are taken from the whole length, so each cell starts where the one before ended and
    // rounding leaves no gap: 3 colours on 100 pixels give edges 0, 33, 66 and 100.
    int a = i * len / n, b = (i + 1) * len / n;
    iColor c = scale_->GetColorIdx(i);
    // A vertical bar is filled from the lower edge up: in a rect from 0 with height 100, colour 0
    // with b = 33 starts at y 67.
    QRect cell = horiz ? QRect(r.left() + a, r.top(), b - a, r.height())
                       : QRect(r.left(), r.bottom() + 1 - b, r.width(), b - a);   // max on top
    p.fillRect(cell, QColor(c.red(), c.green(), c.blue()));
  }
  p.setPen(palette().color(QPalette::Mid));
  // A one-pixel outline reaches one pixel past the rect's size, so the rect is shrunk to keep the
  // right and lower lines visible.
  p.drawRect(r.adjusted(0, 0, -1, -1));
}

// Reads both fields, whichever one Enter was pressed in. If either is not a number, both go back
// to the scale's values and nothing is emitted.
void iColorScaleBar::fieldsEdited() {
  if (!scale_) return;
  bool ok1 = false, ok2 = false;
  float mn = min_->text().toFloat(&ok1), mx = max_->text().toFloat(&ok2);
  if (!ok1 || !ok2) {
    UpdateScaleValues();
    return;
  }
  scale_->auto_scale = false;
  scale_->SetMinMax(mn, mx);
  UpdateScaleValues();
  emit scaleValueChanged();
}

void iColorScaleBar::scaleRange(float f) {
  if (!scale_) return;
  // zero serves as the middle and range as half the width: zero 0 and range 1 with f 1.25 give
  // -1.25 to 1.25.
  float mid = scale_->zero, half = scale_->range * f;
  // Written as a negation so that NaN is caught along with zero and negative values; widening a
  // range of no width would otherwise get nowhere.
  if (!(half > 0.0f)) half = 0.5f;
  scale_->auto_scale = false;
  scale_->SetMinMax(mid - half, mid + half);
  UpdateScaleValues();
  emit scaleValueChanged();
}

// 0.8 is 1 / 1.25, so the two factors cancel out.
void iColorScaleBar::incScale() { scaleRange(1.25f); }
void iColorScaleBar::decScale() { scaleRange(0.8f); }
