#pragma once
// taColor: an RGBA colour with float channels in 0..1. no_a says the alpha channel is not
// used (lights, blend colours); a is then ignored by whoever reads the colour.

#include "taOBase.h"

class taColor : public taOBase {
 public:
  bool no_a;   // the alpha channel is not used
  float r;     // red
  float g;     // green
  float b;     // blue
  float a;     // alpha: 1 = opaque, 0 = transparent

  taColor(float rr, float gg, float bb, float aa = 1.0f) { Initialize(); r = rr; g = gg; b = bb; a = aa; }
  void Set(float rr, float gg, float bb, float aa = 1.0f) { r = rr; g = gg; b = bb; a = aa; }
  // rounds each channel to the nearest of 256 levels (k / 255), clipped into 0..1, so that
  // the floats match what an 8-bit display shows
  void QuantizeFloats();
  bool operator==(const taColor& c) const { return r == c.r && g == c.g && b == c.b && a == c.a; }
  bool operator!=(const taColor& c) const { return !(*this == c); }
  taString GetDisplayName() const override;

  TA_SIMPLE_BASEFUNS(taColor, taOBase);
 private:
  void Initialize() { no_a = false; r = 0.0f; g = 0.0f; b = 0.0f; a = 1.0f; }
  void Destroy() {}
};
