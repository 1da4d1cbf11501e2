#pragma once
// PFCGateSpec: how the basal-ganglia gating of a PFC stripe changes its deep context: how much
// of the old context survives gating, decay and drift while maintaining, how long maintenance
// may last, and how active a stripe may be before it gates.

#include "SpecMemberBase.h"

class PFCGateSpec : public SpecMemberBase {
 public:
  float gate_ctxt_mod;   // factor on the context activation at the time of gating
  float ctxt_decay;      // decay of the context per trial without updating
  int max_maint;         // maximum maintenance in trials: -1 no limit, 1 the gating trial only; 0 not allowed
  float ctxt_drift;      // drift of the maintained context toward the current superficial context
  float pregate_gain;    // activity of superficial units before (or without) gating
  float ctxt_decay_c;    // 1 - ctxt_decay (derived)

  void UpdtDerived() { ctxt_decay_c = 1.0f - ctxt_decay; }

  TA_SIMPLE_BASEFUNS(PFCGateSpec, SpecMemberBase);
 protected:
  void UpdateAfterEdit_impl() override {
    inherited::UpdateAfterEdit_impl();
    UpdtDerived();
  }
  void Defaults_impl() override { Defaults_init(); }
 private:
  void Defaults_init() {
    gate_ctxt_mod = 1.0f;
    ctxt_decay = 0.0f;
    max_maint = -1;
    ctxt_drift = 0.0f;
    pregate_gain = 1.0f;
    UpdtDerived();
  }
  void Initialize() { Defaults_init(); }
  void Destroy() {}
};
