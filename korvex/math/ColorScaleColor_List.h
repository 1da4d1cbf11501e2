#pragma once
// ColorScaleColor_List: the colours of a colour scale's divisions, lowest value first.

#include "taList.h"
#include "ColorScaleColor.h"

class ColorScaleColor_List : public taList<ColorScaleColor> {
 public:
  TA_BASEFUNS_NOCOPY(ColorScaleColor_List, taList<ColorScaleColor>);
 private:
  void Initialize() {}
  void Destroy() {}
};
