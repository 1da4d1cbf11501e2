#pragma once
// AdaptRelNetinSpec: targets and rate for adapting the relative strength of a layer's inputs
// by direction (from input, from output, lateral) at the end of an epoch.

#include "SpecMemberBase.h"

class AdaptRelNetinSpec : public SpecMemberBase {
 public:
  bool on;              // adapt rel of wt_scale for this spec's projections
  float trg_fm_input;   // target relative net input of all projections from the input direction
  float trg_fm_output;  // target of all projections from the output direction
  float trg_lateral;    // target of all lateral projections
  float trg_sum;        // sum of the three targets (derived)
  float tol_lg;         // tolerance, as a proportion of the target, for targets above 0.25
  float tol_sm;         // tolerance for targets of 0.25 and below
  float rel_lrate;      // adaptation rate of rel

  // whether val lies within the tolerance of trg
  bool CheckInTolerance(float trg, float val) const;

  taString GetTypeDecoKey() const override { return "ConSpec"; }

  TA_SIMPLE_BASEFUNS(AdaptRelNetinSpec, SpecMemberBase);
 protected:
  void UpdateAfterEdit_impl() override;
  void Defaults_impl() override { Defaults_init(); }
 private:
  void Initialize() {
    on = false;
    Defaults_init();
  }
  void Defaults_init() {
    trg_fm_input = 0.85f;
    trg_fm_output = 0.15f;
    trg_lateral = 0.0f;
    trg_sum = 1.0f;
    tol_lg = 0.05f;
    tol_sm = 0.2f;
    rel_lrate = 0.2f;
  }
  void Destroy() {}
};
