#pragma once
// TwoDValBias: a standing bias of a two-dimensional value layer toward one (x, y) location.

#include "SpecMemberBase.h"

class TwoDValBias : public SpecMemberBase {
 public:
  enum UnitBias {
    NO_UN = 0,   // no bias on the units
    GC = 1,      // the bias enters as a conductance
    BWT = 2,     // the bias enters as a bias weight
  };
  enum WeightBias {
    NO_WT = 0,   // no weight bias
    WT = 1,      // bias the weights of incoming projections
  };

  UnitBias un;      // bias on individual units
  float un_gain;    // strength of the unit bias
  WeightBias wt;    // bias on incoming weights
  float wt_gain;    // strength of the weight bias (1 adds at most 0.03 to a weight)
  float x_val;      // the biased location
  float y_val;

  TA_SIMPLE_BASEFUNS(TwoDValBias, SpecMemberBase);
 private:
  void Initialize() {
    un = NO_UN;
    un_gain = 1.0f;
    wt = NO_WT;
    wt_gain = 1.0f;
    x_val = y_val = 0.0f;
  }
  void Destroy() {}
};
