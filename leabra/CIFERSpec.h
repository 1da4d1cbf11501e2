#pragma once
// CIFERSpec: thalamic gating of superficial and deep layer-5b activity and its learning-rate effect.

#include "SpecMemberBase.h"

class CIFERSpec : public SpecMemberBase {
 public:
  bool on;                     // enable the CIFER mechanisms
  bool phase_updt;             // context and deep5b update at the end of every phase instead of every trial
  float super_gain;            // net = (1 + super_gain * thal) * net
  float thal_5b_thr;           // threshold on thal for deep5b activation
  float act_5b_thr;            // threshold on act for deep5b activation
  bool binary5b;               // deep5b is binary
  float ti_5b;                 // share of deep5b in the context signal
  float bg_lrate;              // background learning rate: lrate * (bg_lrate + fg_lrate * thal)
  float fg_lrate;              // foreground learning rate

  taString GetTypeDecoKey() const override { return "UnitSpec"; }

  TA_SIMPLE_BASEFUNS(CIFERSpec, SpecMemberBase);
 protected:
 private:
  void Initialize() {
    on = false;
    phase_updt = false;
    super_gain = 0.05f;
    thal_5b_thr = 0.5f;
    act_5b_thr = 0.5f;
    binary5b = false;
    ti_5b = 0.5f;
    bg_lrate = 1.0f;
    fg_lrate = 0.0f;
    Defaults_init();
  }
  void Defaults_init() {
  }
  void Destroy() {}
};
