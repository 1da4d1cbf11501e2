#pragma once
// PVMiscSpec: the parameters of the primary-value (PVi) dopamine computation.

#include "SpecMemberBase.h"
#include "taMisc.h"

class PVMiscSpec : public SpecMemberBase {
 public:
  bool gd_pvlv;           // goal-driven: no temporal derivative for PV dopamine, only for LV
  float min_pvi;          // floor of PVi in the PV delta pvd = PVe - max(PVi, min_pvi)
  float prior_gain;       // share of the prior PV delta subtracted from the current one
  bool er_reset_prior;    // an external reward resets the prior delta (absorbing reward)

  taString GetTypeDecoKey() const override { return "LayerSpec"; }

  TA_SIMPLE_BASEFUNS(PVMiscSpec, SpecMemberBase);
 protected:
  void Defaults_impl() override { Defaults_init(); }
 private:
  void Initialize() { Defaults_init(); }
  void Defaults_init() {
    // projects from before the goal-driven formulation keep the older one
    gd_pvlv = !(taMisc::is_loading && !taMisc::loading_version.GtEq(6, 3, 6));
    min_pvi = 0.4f;
    prior_gain = 1.0f;
    er_reset_prior = true;
  }
  void Destroy() {}
};
