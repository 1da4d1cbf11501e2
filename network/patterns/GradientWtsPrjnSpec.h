#pragma once
// GradientWtsPrjnSpec: full connectivity whose initial weights fall off with the normalised
// distance between the sending unit's position and the receiving unit's (or its unit
// group's) relative position -- linearly or as a gaussian, optionally inverted, over x, y or
// both, optionally wrapped so every unit gets the same overall strength. Connecting is the
// full projection's; the weights need init_wts, without it this is a full projection.

#include "FullPrjnSpec.h"
#include "MinMaxRange.h"

class GradientWtsPrjnSpec : public FullPrjnSpec {
 public:
  enum GradType {
    LINEAR = 0,    // linear fall-off as a function of distance
    GAUSSIAN = 1,  // gaussian fall-off as a function of distance
  };

  MinMaxRange wt_range;   // weakest (min) to strongest (max) weight generated
  bool invert;            // weakest weight at the receiver's own location, strongest furthest away
  bool grad_x;            // gradient over the x dimension of the sending layer
  bool grad_y;            // gradient over the y dimension of the sending layer
  bool wrap;              // distances wrap around, the closest copy winning
  bool use_gps;           // a receiving layer's unit group position counts, not the unit's
  GradType grad_type;     // shape of the fall-off, for both axes
  float gauss_sig;        // gaussian sigma in normalised units (1 = across the sending layer)

  // InitWeights_RecvGps or InitWeights_RecvFlat; the con spec's own weights are skipped
  void C_Init_Weights(Projection* prjn, RecvCons* cg, Unit* ru) override;

  // receiving position = the position of ru's unit group within the group grid
  virtual void InitWeights_RecvGps(Projection* prjn, RecvCons* cg, Unit* ru);
  // receiving position = ru's flat position within its layer
  virtual void InitWeights_RecvFlat(Projection* prjn, RecvCons* cg, Unit* ru);
  // weight of connection cg_idx from a normalised distance (0..1)
  virtual void SetWtFmDist(Projection* prjn, RecvCons* cg, Unit* ru, float dist, int cg_idx);
  // the weight at a normalised distance for a gradient of grad_type (LINEAR or GAUSSIAN; else min)
  static float WtFmDist(int grad_type, bool invert, const MinMaxRange& rng, float gauss_sig, float dist);

  TA_BASEFUNS(GradientWtsPrjnSpec, FullPrjnSpec);
 public:
  void Copy_(const GradientWtsPrjnSpec& cp);
 protected:
  void Defaults_impl() override;
 private:
  // weights of cg for a receiving position (rx, ry) normalised to 0..1
  void InitWeights_impl(Projection* prjn, RecvCons* cg, Unit* ru, float rx, float ry);
  void Initialize();
  void Destroy() {}
};
