#pragma once
// ScalarValSpec: how one real number is spread over a group of coding units (unit 0 of the
// group holds the value itself) and read back from their activations.

#include "SpecMemberBase.h"

class ScalarValSpec : public SpecMemberBase {
 public:
  enum RepType {
    GAUSSIAN = 0,   // a Gaussian bump; the value is the weighted average of the tuned values
    LOCALIST = 1,   // each unit a distinct value, in-between values by two graded neighbours
    AVG_ACT = 2,    // the value is the average activation of the coding units, rescaled
  };

  RepType rep;          // type of representation
  float un_width;       // sigma of the Gaussian tuning curve (range units unless norm_width)
  bool norm_width;      // un_width is a proportion of the unit range
  bool clamp_pat;       // the input provides the whole pattern, not one value in unit 0
  float min_sum_act;    // floor of the activation sum the weighted average divides by
  bool clip_val;        // keep a clamped value within the layer's value range
  bool send_thr;        // units below the sending threshold contribute nothing to the value
  bool init_nms;        // name the units by their values when weights are initialised
  float min;            // minimum unit value (scratch of InitRange)
  float range;          // range of unit values
  float val;            // value being represented (scratch of InitVal)
  float incr;           // value step from one unit to the next
  float un_width_eff;   // effective tuning width

  virtual void InitRange(float umin, float urng);
  virtual void InitVal(float sval, int ugp_size, float umin, float urng);
  virtual float GetUnitAct(int unit_idx);
  virtual float GetUnitVal(int unit_idx);

  void Defaults_impl() override { min_sum_act = 0.2f; }

  TA_SIMPLE_BASEFUNS(ScalarValSpec, SpecMemberBase);
 private:
  void Initialize();
  void Destroy() {}
};
