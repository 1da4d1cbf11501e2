#pragma once
// V1SquareGroup: max-pooling of simple-cell features over small squares of positions.

#include "taOBase.h"

class V1SquareGroup : public taOBase {
 public:
  bool on;
  int sg_rf;        // side of the square (2 or 4)
  int sg_spc;       // spacing of group centres
  bool v1s_color;   // group the colour rows too
  int sg_half;      // read-only: sg_rf / 2
  int sg_border;    // read-only: border onto the simple grid (set by the region)

  void UpdateAfterEdit_impl() override;
  TA_SIMPLE_BASEFUNS(V1SquareGroup, taOBase);
 private:
  void Initialize() { on = true; sg_rf = 2; sg_spc = 2; v1s_color = false; sg_half = 1; sg_border = 0; }
  void Destroy() {}
};
