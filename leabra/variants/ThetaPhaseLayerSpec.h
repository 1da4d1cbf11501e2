#pragma once
// ThetaPhaseLayerSpec: the base of the hippocampal layer specs. The minus phase is split in
// two: for its first auto_m_cycles cycles CA1 hears only EC_in (the auto-encoder part), and
// the state at that point is kept in act_mid; then CA1 hears CA3 (recall). The EC <-> CA1
// encoder projections learn from act_mid against the plus phase.

#include "LeabraLayerSpec.h"

class ThetaPhaseLayerSpec : public LeabraLayerSpec {
 public:
  int auto_m_cycles;   // cycles of the auto-encoder part of the minus phase

  // act_mid = act_nd for every live unit, and its statistics into acts_m2
  virtual void RecordActM2(LeabraLayer* lay, LeabraNetwork* net);
  // act_dif2 = act_eq - act_mid; "enc_sse" and "enc_norm_err" as layer user data
  virtual void Compute_AutoEncStats(LeabraLayer* lay, LeabraNetwork* net);

  void Defaults_impl() override;

  TA_SIMPLE_BASEFUNS(ThetaPhaseLayerSpec, LeabraLayerSpec);
 protected:
  // the auto-encoder end: record act_mid at the cycle the network's ct_cycle reaches it
  void RecordAtAutoEnd(LeabraLayer* lay, LeabraNetwork* net);
  // true (with an error) when a script passed null for either
  bool NoLayerOrNet(const LeabraLayer* lay, const LeabraNetwork* net, const char* fun) const;
 private:
  void Initialize();
  void Destroy() {}
};
