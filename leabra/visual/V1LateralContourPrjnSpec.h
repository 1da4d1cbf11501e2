#pragma once
// V1LateralContourPrjnSpec: lateral projection inside a V1 layer of unit groups (x = angle,
// y = other features) for good continuation of contours: a unit receives from units of
// nearby groups that lie along its own orientation and are tuned to a similar one. The same
// geometry decides which pairs connect (weight at least con_thr) and sets their weights.

#include "ProjectionSpec.h"

class V1LateralContourPrjnSpec : public ProjectionSpec {
 public:
  int radius;          // how far to connect in any one direction, in unit groups
  bool wrap;           // wrap around the group grid (else clip at the ends)
  float ang_pow;       // power of the angle terms: above 1 focuses on close angles
  float dist_sigma;    // sigma of the distance gaussian, in units of radius
  float con_thr;       // pairs whose weight would be below this are not connected
  float oth_feat_wt;   // multiplier for pairs whose feature (row in the group) differs

  // weight of a pair before the feature factor: group offset (dx, dy), receiving and
  // sending angle index out of n_angles
  float ContourWt(int dx, int dy, int ra, int sa, int n_angles) const;

  void Connect_impl(Projection* prjn) override;
  void C_Init_Weights(Projection* prjn, RecvCons* cg, Unit* ru) override;

  TA_SIMPLE_BASEFUNS(V1LateralContourPrjnSpec, ProjectionSpec);
 private:
  void Initialize() {
    radius = 4;
    wrap = true;
    ang_pow = 4.0f;
    dist_sigma = 1.0f;
    con_thr = 0.2f;
    oth_feat_wt = 0.5f;
    init_wts = true;
  }
  void Destroy() {}
};
