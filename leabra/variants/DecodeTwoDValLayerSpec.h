#pragma once
// DecodeTwoDValLayerSpec: a read-out of another layer. Every cycle each unit copies the
// activation state of the first sender of its first projection, and the layer decodes the
// copy as a two-dimensional value layer does; it computes no inhibition and never learns.

#include "TwoDValLayerSpec.h"

class DecodeTwoDValLayerSpec : public TwoDValLayerSpec {
 public:
  void Compute_Inhib(LeabraLayer* lay, LeabraNetwork* net) override {}
  bool Compute_dWt_FirstPlus_Test(LeabraLayer* lay, LeabraNetwork* net) override { return false; }
  bool Compute_dWt_Nothing_Test(LeabraLayer* lay, LeabraNetwork* net) override { return false; }
  void ReadValue_ugp(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx, LeabraNetwork* net) override;

  TA_SIMPLE_BASEFUNS(DecodeTwoDValLayerSpec, TwoDValLayerSpec);
 private:
  void Initialize() {}
  void Destroy() {}
};
