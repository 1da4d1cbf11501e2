#pragma once
// ColorScaleSpec_Group: the colour-scale palettes users choose from (taRootBase::colorspecs).

#include "taGroup.h"
#include "ColorScaleSpec.h"

class ColorScaleSpec_Group : public taGroup<ColorScaleSpec> {
 public:
  // adds each standard palette that the group does not hold yet (by name), so a user's
  // own palettes and edits of the standard ones stay
  void MakeStandardColorScales();
  // the palette of that name, or null
  ColorScaleSpec* FindSpec(const taString& nm) { return FindLeafName(nm); }

  TA_BASEFUNS_NOCOPY(ColorScaleSpec_Group, taGroup<ColorScaleSpec>);
 private:
  void Initialize() {}
  void Destroy() {}
};
