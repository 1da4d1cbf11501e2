#pragma once
// MotionGaborFilter: a Gabor kernel over two space dimensions and time, x_size x y_size x
// t_size, element (x, y, t) = Eval(x, y, t). Travelling form (the default): the spatial
// Gabor moved by freq_t per frame along the wave direction; three-dimensional form
// (use_3d_gabors): a space-time Gaussian times a wave whose phase advances with time.

#include "taNBase.h"
#include "float_Matrix.h"

class DataTable;

class MotionGaborFilter : public taNBase {
 public:
  enum MotionGaborParam { CTR_X = 0, CTR_Y, CTR_T, SPAT_ANGLE, TIME_ANGLE, PHASE, FREQ, FREQ_T, WIDTH, LENGTH, WIDTH_T, AMP };

  int x_size;
  int y_size;
  int t_size;
  float ctr_x;
  float ctr_y;
  float ctr_t;
  float spat_angle;
  float time_angle;
  float phase;
  float freq;
  float freq_t;
  float width;
  float length;
  float width_t;
  float amp;
  bool use_3d_gabors;
  float_Matrix filter;

  virtual float Eval(float x, float y, float t);
  virtual void RenderFilter(float_Matrix& flt);
  virtual void UpdateFilter();
  virtual float GetParam(MotionGaborParam param);
  virtual void GraphFilter(DataTable* table);
  virtual void GridFilter(DataTable* table, bool reset = true);
  virtual taString& PrintParams(taString& out);

  TA_SIMPLE_BASEFUNS(MotionGaborFilter, taNBase);
 private:
  void Initialize();
  void Destroy() {}
};
