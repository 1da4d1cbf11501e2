#pragma once
// ScaleRange: the colour range a network view last used for one variable, so choosing the
// variable again brings its range back.

#include "taOBase.h"
#include "taString.h"

class ColorScale;

class ScaleRange : public taOBase {
 public:
  taString var_name;   // the variable, not the object
  bool auto_scale;
  float min;
  float max;

  void SetFromScale(ColorScale& cs);        // takes the scale's auto flag and range
  void SetFromScaleRange(ColorScale& cs);   // gives the scale this auto flag and range

  TA_BASEFUNS(ScaleRange, taOBase);
 public:
  void Copy_(const ScaleRange& cp) { auto_scale = cp.auto_scale; min = cp.min; max = cp.max; }
 private:
  void Initialize() { auto_scale = false; min = 0; max = 0; }
  void Destroy() {}
};
