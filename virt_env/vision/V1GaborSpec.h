#pragma once
// V1GaborSpec: one set of simple-cell Gabor filters: a 2-D Gaussian envelope times a sine
// wave, rendered into [size][size][n_angles] kernels whose positive part sums to +1 and
// negative part to -1. Angle i has its length axis along (cos(i pi/n), sin(i pi/n)).

#include "taOBase.h"
#include "float_Matrix.h"

class DataTable;

class V1GaborSpec : public taOBase {
 public:
  bool on;
  float wt;          // weight of the set in the polarity-invariant combination
  float gain;        // multiplier after filtering
  int size;          // kernel width and height in pixels
  int spacing;       // pixels between filter centres
  float wvlen;       // wavelength of the sine in pixels
  float sig_len;     // Gaussian sigma along the length axis, fraction of size
  float sig_wd;      // Gaussian sigma across it, fraction of size
  float phase_off;   // phase of the sine in radians
  bool circle_edge;  // zero the kernel outside a circle
  int n_angles;      // orientations

  virtual void RenderFilters(float_Matrix& fltrs);
  // renders into fltrs, then one table row per angle (a new analysis table without one)
  virtual void GridFilters(float_Matrix& fltrs, DataTable* disp_data, bool reset = true);
  // script forms of the two above: an error without the matrix
  void RenderFilters_Script(float_Matrix* fltrs);
  void GridFilters_Script(float_Matrix* fltrs, DataTable* disp_data, bool reset = true);

  TA_SIMPLE_BASEFUNS(V1GaborSpec, taOBase);
 private:
  void Initialize();
  void Destroy() {}
};
