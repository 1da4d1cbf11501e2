#pragma once
// MotorForceSpec: the Gaussian weighting of the unit groups of a motor-force map around a
// position (x axis of the group grid) and a velocity (y axis).

#include "SpecMemberBase.h"

class MotorForceSpec : public SpecMemberBase {
 public:
  float pos_width;       // sigma of the Gaussian over position
  float vel_width;       // sigma of the Gaussian over velocity
  bool norm_width;       // the widths are proportions of the ranges
  bool clip_vals;        // clip position and velocity into their ranges before use
  float cur_pos;         // current position (scratch of InitVals)
  float cur_vel;         // current velocity
  float pos_min;         // range minima
  float vel_min;
  float pos_range;       // range widths
  float vel_range;
  float pos_incr;        // value step from one group to the next
  float vel_incr;
  float pos_width_eff;   // effective widths
  float vel_width_eff;

  virtual void InitRanges(float pos_min, float pos_range, float vel_min, float vel_range);
  virtual void InitVals(float pos, int pos_size, float pos_min, float pos_range, float vel, int vel_size,
                        float vel_min, float vel_range);
  // weighting factor of the group at those indexes (InitVals first)
  virtual float GetWt(int pos_gp_idx, int vel_gp_idx);

  TA_SIMPLE_BASEFUNS(MotorForceSpec, SpecMemberBase);
 private:
  void Initialize();
  void Destroy() {}
};
