#pragma once
// KWTAVals: the computed k-winners-take-all values of one layer or unit group: the target k
// and activity fraction, the thresholds around the cut, the tie-break state and the
// feed-forward and feedback inhibition.

#include "taOBase.h"

class KWTAVals : public taOBase {
 public:
  int k;                 // target number of active units (set through the layer spec)
  float pct;             // actual fraction of active units: k / number of units
  float pct_c;           // 1 - pct
  int adth_k;            // adapting threshold k: how many units can adapt per step
  float k_ithr;          // inhibitory threshold of the k-th unit (average of the top k for average kWTA)
  float k1_ithr;         // inhibitory threshold of the k+1-th unit (average of the rest)
  float ithr_diff;       // (k_ithr - k1_ithr) / k_ithr
  float tie_brk_gain;    // 1 when maximally tied, 0 when minimally
  float eff_loser_gain;  // 1 + loser gain * tie_brk_gain while a tie break is in effect
  int tie_brk;           // a tie break was applied
  float ffi;             // feed-forward inhibition
  float fbi;             // feedback inhibition
  float prv_trl_ffi;     // feed-forward inhibition of the previous trial
  float prv_phs_ffi;     // feed-forward inhibition of the previous phase

  void Compute_Pct(int n_units) {
    if (n_units > 0) {
      pct = (float)k / (float)n_units;
      pct_c = 1.0f - pct;
    } else {
      pct = 0.0f;
      pct_c = 1.0f;
    }
  }
  // everything but k, pct, pct_c and adth_k
  void InitVals() {
    k_ithr = k1_ithr = ithr_diff = tie_brk_gain = 0.0f;
    eff_loser_gain = 1.0f;
    tie_brk = 0;
    ffi = fbi = prv_trl_ffi = prv_phs_ffi = 0.0f;
  }

  taString GetTypeDecoKey() const override { return "Layer"; }

  TA_SIMPLE_BASEFUNS(KWTAVals, taOBase);
 private:
  void Initialize() {
    k = 12;
    pct = 0.25f;
    pct_c = 0.75f;
    adth_k = 1;
    InitVals();
  }
  void Destroy() {}
};
