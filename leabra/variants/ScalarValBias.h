#pragma once
// ScalarValBias: a standing bias of a scalar value layer toward one value, through the
// units' conductances or bias weights and through the initial weights of its inputs.

#include "SpecMemberBase.h"

class ScalarValBias : public SpecMemberBase {
 public:
  enum UnitBias {
    NO_UN = 0,   // no bias on the units
    GC = 1,      // the bias enters as a conductance (gc.h or gc.a)
    BWT = 2,     // the bias enters as a bias weight
  };
  enum BiasShape {
    VAL = 0,       // the value's own activation pattern
    NEG_SLP = 1,   // increasingly negative as the unit values increase
    POS_SLP = 2,   // increasingly positive as the unit values increase
  };
  enum WeightBias {
    NO_WT = 0,   // no weight bias
    WT = 1,      // bias the weights of incoming projections, shaped as the value's pattern
  };

  UnitBias un;        // bias on individual units
  BiasShape un_shp;   // shape of the unit bias
  float un_gain;      // strength of the unit bias
  WeightBias wt;      // bias on incoming weights
  float wt_gain;      // strength of the weight bias (1 adds at most 0.03 to a weight)
  float val;          // the value the biases favour

  TA_SIMPLE_BASEFUNS(ScalarValBias, SpecMemberBase);
 private:
  void Initialize() {
    un = NO_UN;
    un_shp = VAL;
    un_gain = 1.0f;
    wt = NO_WT;
    wt_gain = 1.0f;
    val = 0.0f;
  }
  void Destroy() {}
};
