#pragma once
// LeabraInhibSpec: how a layer's inhibition is computed: feed-forward and feedback, k-winners-take-all
// (exact or by averages) or only through inhibitory connections.

#include "SpecMemberBase.h"

class LeabraInhibSpec : public SpecMemberBase {
 public:
  enum InhibType {
    FF_FB_INHIB = 0,
    KWTA_INHIB = 1,
    KWTA_AVG_INHIB = 2,
    UNIT_INHIB = 3,
  };

  InhibType type;              // how inhibition is computed
  float kwta_pt;               // point between the k-th and k+1-th thresholds (or the two averages) where inhibition is placed
  float gi;                    // overall gain of feed-forward plus feedback inhibition
  float ff;                    // weight of feed-forward inhibition, from the average net input
  float fb;                    // weight of feedback inhibition, from the average activation
  float self_fb;               // per-unit self feedback inhibition
  float prv_trl_ff;            // share of the previous trial final feed-forward inhibition carried into the trial
  float prv_phs_ff;            // share of the previous phase final feed-forward inhibition carried into the phase
  float dt;                    // rate of integrating feedback and self inhibition
  bool up_immed;               // feedback inhibition rises at once; dt applies only to its decay
  float ff0;                   // average net input below which there is no feed-forward inhibition
  float min_i;                 // lowest inhibition a kWTA computation may produce

  taString GetTypeDecoKey() const override { return "LayerSpec"; }

  TA_SIMPLE_BASEFUNS(LeabraInhibSpec, SpecMemberBase);
 protected:
  void Defaults_impl() override;
 private:
  void Initialize() {
    type = FF_FB_INHIB;
    kwta_pt = 0.5f;   // construction leaves no point unset: read by every hard clamp
    gi = 2.0f;
    ff = 1.0f;
    fb = 0.5f;
    self_fb = 0.0f;
    prv_trl_ff = 0.0f;
    prv_phs_ff = 0.0f;
    dt = 0.7f;
    up_immed = false;
    ff0 = 0.1f;
    min_i = 0.0f;
    Defaults_init();
  }
  void Defaults_init() {
  }
  void Destroy() {}
};
