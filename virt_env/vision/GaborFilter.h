#pragma once
// GaborFilter: a two-dimensional Gabor kernel (a Gaussian envelope times a plane cosine
// wave) of x_size x y_size, element (x, y) = Eval(x, y). The kernel is neither saved nor
// copied; UpdateFilter renders it from the parameters.

#include "taNBase.h"
#include "float_Matrix.h"

class DataTable;

class GaborFilter : public taNBase {
 public:
  enum GaborParam { CTR_X = 0, CTR_Y, ANGLE, PHASE, FREQ, LENGTH, WIDTH, AMP };

  int x_size;      // width of the kernel
  int y_size;      // height of the kernel
  float ctr_x;
  float ctr_y;
  float angle;     // of the wave, radians
  float phase;     // of the wave relative to the centre, radians
  float freq;      // radians per unit of distance
  float length;    // sigma of the envelope perpendicular to the wave direction
  float width;     // sigma of the envelope along the wave direction
  float amp;       // amplitude
  float_Matrix filter;

  virtual float Eval(float x, float y);
  virtual void RenderFilter(float_Matrix& flt);
  virtual void UpdateFilter();
  virtual float GetParam(GaborParam param);
  virtual void GraphFilter(DataTable* table);
  virtual void GridFilter(DataTable* table, bool reset = true);
  virtual taString& PrintParams(taString& out);

  TA_SIMPLE_BASEFUNS(GaborFilter, taNBase);
 private:
  void Initialize();
  void Destroy() {}
};
