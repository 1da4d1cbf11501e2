#pragma once
// iHColorScaleBar: the horizontal colour bar (min on the left), as view panels lay it out
// under their settings.

#include "iColorScaleBar.h"

class iHColorScaleBar : public iColorScaleBar {
 public:
  explicit iHColorScaleBar(ColorScale* cs, QWidget* parent = nullptr)
      : iColorScaleBar(cs, Qt::Horizontal, parent) {}
};
