#pragma once
// LVMiscSpec: the parameters of the learned-value (LV) dopamine computation.

#include "SpecMemberBase.h"
#include "taMisc.h"

class LVMiscSpec : public SpecMemberBase {
 public:
  bool gd_pvlv;           // goal-driven: ignore LVi, derivative of LVe alone, 0 after a reward
  float min_lvi;          // floor of LVi in the LV delta lvd = LVe - max(LVi, min_lvi)
  float prior_gain;       // share of the prior LV delta subtracted from the current one
  bool er_reset_prior;    // an external reward resets the prior (absorbing reward)
  bool pos_y_dot_only;    // only positive changes count

  taString GetTypeDecoKey() const override { return "LayerSpec"; }

  TA_SIMPLE_BASEFUNS(LVMiscSpec, SpecMemberBase);
 protected:
  void Defaults_impl() override { Defaults_init(); }
 private:
  void Initialize() { Defaults_init(); }
  void Defaults_init() {
    gd_pvlv = !(taMisc::is_loading && !taMisc::loading_version.GtEq(6, 3, 6));
    min_lvi = 0.1f;
    prior_gain = 1.0f;
    er_reset_prior = true;
    pos_y_dot_only = false;
  }
  void Destroy() {}
};
