#pragma once
// SubiculumLayerSpec: a scalar-value layer that codes the novelty of the current item -- the
// normalised mismatch between EC_in and EC_out over its receiving projections, taken in
// pairs (EC_in, EC_out) -- and after each plus phase sets the learning-rate multiplier of a
// chosen connection spec (and its children) from it.

#include "ScalarValLayerSpec.h"
#include "SpecPtr.h"
#include "SubiculumNoveltySpec.h"

class SubiculumLayerSpec : public ScalarValLayerSpec {
 public:
  SubiculumNoveltySpec novelty;     // novelty from norm err, and the learning rate from novelty
  ConSpec_SPtr lrate_mod_con_spec;  // LeabraConSpec whose learning rate follows the novelty

  // mismatches between in's and out's units (one group, or the whole layer)
  virtual float Compute_ECNormErr_ugp(LeabraLayer* in_lay, LeabraLayer* out_lay, Layer::AccessMode acc_md,
                                      int gpidx, LeabraNetwork* net);
  // norm_err, "novelty" and "lrate" of the layer, and novelty clamped as its value
  virtual void Compute_ECNovelty(LeabraLayer* lay, LeabraNetwork* net);
  // the learning-rate multiplier of lrate_mod_con_spec and its children
  virtual void Compute_SetLrate(LeabraLayer* lay, LeabraNetwork* net);

  void Defaults_impl() override;
  bool CheckConfig_Layer(Layer* lay, bool quiet = false) override;
  void Compute_CycleStats(LeabraLayer* lay, LeabraNetwork* net) override;
  void PostSettle(LeabraLayer* lay, LeabraNetwork* net) override;

  TA_SIMPLE_BASEFUNS(SubiculumLayerSpec, ScalarValLayerSpec);
 private:
  void SubicDefaults();
  void Initialize();
  void Destroy() {}
};
