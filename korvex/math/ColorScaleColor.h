#pragma once
// ColorScaleColor: one division of a colour scale: the colour a value is drawn in and a
// contrast colour (black or white, whichever reads better) for text drawn on top of it.

#include "taNBase.h"
#include "taColor.h"
#include "iColor.h"

class ColorScaleColor : public taNBase {
 public:
  taColor color;      // the colour of the division
  taColor contrast;   // black or white: text on `color`

  iColor main() const { return iColor(color); }
  iColor contrast_color() const { return iColor(contrast); }
  // sets the colour and picks its contrast colour
  void SetColor(const iColor& c);

  TA_SIMPLE_BASEFUNS(ColorScaleColor, taNBase);
 private:
  void Initialize() { contrast.Set(1.0f, 1.0f, 1.0f); }
  void Destroy() {}
};
