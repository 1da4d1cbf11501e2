#pragma once
// KwtaTieBreak: breaking of kWTA ties when all units are about equally excited.

#include "SpecMemberBase.h"

class KwtaTieBreak : public SpecMemberBase {
 public:
  bool on;                     // perform tie breaking
  float k_thr;                 // tie breaking only when the k-th threshold is above this
  float diff_thr;              // tie breaking only when the normalised threshold difference is below this
  float thr_gain;              // how far k1_ithr is lowered, scaled by the tie-break gain
  float loser_gain;            // extra inhibition on units below the cut-off

  taString GetTypeDecoKey() const override { return "LayerSpec"; }

  TA_SIMPLE_BASEFUNS(KwtaTieBreak, SpecMemberBase);
 protected:
  void Defaults_impl() override { Defaults_init(); }
 private:
  void Initialize() {
    on = false;
    Defaults_init();
  }
  void Defaults_init() {
    k_thr = 1.0f;
    diff_thr = 0.2f;
    thr_gain = 0.005f;
    loser_gain = 1.0f;
  }
  void Destroy() {}
};
