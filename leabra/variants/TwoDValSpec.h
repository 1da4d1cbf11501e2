#pragma once
// TwoDValSpec: how an (x, y) pair is spread over a grid of coding units (columns x, rows y)
// and read back.

#include "SpecMemberBase.h"

class TwoDValSpec : public SpecMemberBase {
 public:
  enum RepType {
    GAUSSIAN = 0,   // a Gaussian bump; the value is the weighted average of the tuned values
    LOCALIST = 1,   // each unit a distinct value, in-between values by graded neighbours
  };

  RepType rep;         // type of representation
  int n_vals;          // (x, y) pairs per group; above 1 read out by peaks
  float un_width;      // sigma of the tuning curve (range units unless norm_width)
  bool norm_width;     // un_width is a proportion of each axis's range
  bool clamp_pat;      // the input provides the whole pattern
  float min_sum_act;   // floor of the activation sum in the weighted average
  float mn_dst;        // minimum distance between read-out bumps, in unit widths
  bool clip_val;       // keep clamped values within the value ranges
  float x_min;         // axis minima and widths (scratch of InitRange)
  float x_range;
  float y_min;
  float y_range;
  float x_val;         // the pair being represented (scratch of InitVal)
  float y_val;
  float x_incr;        // value step between neighbouring columns and rows
  float y_incr;
  int x_size;          // columns and rows of the unit grid
  int y_size;
  float un_width_x;    // effective unit width per axis
  float un_width_y;

  virtual void InitRange(float xmin, float xrng, float ymin, float yrng);
  virtual void InitVal(float xval, float yval, int xsize, int ysize, float xmin, float xrng, float ymin, float yrng);
  // may be negative for LOCALIST: a unit in the value's row or column but far on the other axis
  virtual float GetUnitAct(int unit_idx);
  virtual void GetUnitVal(int unit_idx, float& x_cur, float& y_cur);

  TA_SIMPLE_BASEFUNS(TwoDValSpec, SpecMemberBase);
 private:
  void Initialize();
  void Destroy() {}
};
