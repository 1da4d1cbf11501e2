#pragma once
// TessEl: one element of a tessellation pattern -- an offset from the projected centre of a
// receiving unit into the sending layer, and the weight the connection to the unit found
// there gets when the projection spec initialises weights.

#include "taOBase.h"
#include "taVector2i.h"

class TessEl : public taOBase {
 public:
  taVector2i send_off;   // added to the projected centre, in sending flat coordinates
  float wt_val;          // initial weight of the connection this element makes

  taString GetDisplayName() const override;

  TA_SIMPLE_BASEFUNS(TessEl, taOBase);
 private:
  void Initialize() { wt_val = 1.0f; }
  void Destroy() {}
};
