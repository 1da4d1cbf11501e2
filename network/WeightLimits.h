#pragma once
// WeightLimits: the weight-limit record of a connection spec -- bounds on a weight's value
// and whether weights are made symmetric with the reciprocal connections. Applied per
// connection in the spec's inner loops, so the limits live here in the header.

#include "taOBase.h"

class WeightLimits : public taOBase {
 public:
  enum LimitType {
    NONE = 0,      // no weight limitations
    GT_MIN = 1,    // constrain weights to be greater than min value
    LT_MAX = 2,    // constrain weights to be less than max value
    MIN_MAX = 3,   // constrain weights to be within min and max values
  };

  LimitType type;   // type of weight limitation to impose
  float min;        // minimum weight value (if applicable)
  float max;        // maximum weight value (if applicable)
  bool sym;         // if true, also symmetrize with reciprocal connections

  // comparisons are false for NaN, so a weight that is not a number passes unchanged
  void ApplyMinLimit(float& wt) const { if (wt < min) wt = min; }
  void ApplyMaxLimit(float& wt) const { if (wt > max) wt = max; }
  // with MIN_MAX and min > max the maximum is applied last, so every weight ends at max
  void ApplyLimits(float& wt) const {
    switch (type) {
      case GT_MIN: ApplyMinLimit(wt); break;
      case LT_MAX: ApplyMaxLimit(wt); break;
      case MIN_MAX: ApplyMinLimit(wt); ApplyMaxLimit(wt); break;
      default: break;
    }
  }

  // script forms: scripts pass values, so these return the limited weight
  float ApplyMinLimit_Script(float wt) const { ApplyMinLimit(wt); return wt; }
  float ApplyMaxLimit_Script(float wt) const { ApplyMaxLimit(wt); return wt; }
  float ApplyLimits_Script(float wt) const { ApplyLimits(wt); return wt; }

  TA_SIMPLE_BASEFUNS(WeightLimits, taOBase);
 private:
  void Initialize() { type = NONE; min = -1.0f; max = 1.0f; sym = false; }
  void Destroy() {}
};
