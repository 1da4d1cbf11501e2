/*
 * Stores a division's colour with a text colour chosen by luminance, and registers the division
 * and its list type.
 */
#include "ColorScaleColor.h"
#include "ColorScaleColor_List.h"

void ColorScaleColor::SetColor(const iColor& c) {
  c.toTaColor(color);
  // A luminance of exactly 0.5 takes white text, as in ColorScale::GetColor's background case.
  if (c.luminance() > 0.5f) contrast.Set(0.0f, 0.0f, 0.0f);
  else contrast.Set(1.0f, 1.0f, 1.0f);
}

TA_TYPE_REG(ColorScaleColor, taNBase, "one division of a colour scale", "") {
  reg.Member(&ColorScaleColor::color, "color", "", "the colour values of this division are drawn in");
  reg.Member(&ColorScaleColor::contrast, "contrast", "", "colour for text drawn on this division");
}
TA_TYPE_REG(ColorScaleColor_List, taList_impl, "the colours of a colour scale's divisions", "") {}
