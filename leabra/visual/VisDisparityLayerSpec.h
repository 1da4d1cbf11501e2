#pragma once
// VisDisparityLayerSpec: layer spec of a binocular disparity layer fed by two disparity
// projections (first the right eye, one connection per unit; then the left eye, disparity
// tuned). In the early cycles of settling each unit's match of the two eyes goes into its
// misc_1 (read by other-resolution layers, which can cap it) and its external input, which
// drives the net input (soft clamping) or is the activation (hard clamping).

#include "LeabraLayerSpec.h"
#include "VisDispLaySpec.h"

class VisDisparityLayerSpec : public LeabraLayerSpec {
 public:
  VisDispLaySpec disp;   // disparity computation specs

  // main function: compute disparity values into ext in units
  virtual void ComputeDispToExt(LeabraLayer* lay, LeabraNetwork* net);

  bool CheckConfig_Layer(Layer* lay, bool quiet = false) override;
  void Compute_ExtraNetin(LeabraLayer* lay, LeabraNetwork* net) override;
  void Compute_CycleStats(LeabraLayer* lay, LeabraNetwork* net) override;

  TA_SIMPLE_BASEFUNS(VisDisparityLayerSpec, LeabraLayerSpec);
 private:
  void Initialize() {}
  void Destroy() {}
};
