#pragma once
// CtLrnTrigVals: the state of the continuous-time learning trigger and its per-epoch
// statistics (share, mean cycle and mean peak of the learning events of each phase).

#include "taOBase.h"

class CtLrnTrigVals : public taOBase {
 public:
  float davg;       // network average of the units' absolute davg this cycle
  float davg_s;     // short-term average of davg
  float davg_m;     // medium-term average of davg_s
  float davg_smd;   // davg_s - davg_m, the local acceleration
  float davg_l;     // long-term average of davg_smd
  float davg_max;   // decaying long-term maximum of davg_smd
  int cyc_fm_inc;   // cycles since davg_smd last rose
  int cyc_fm_dec;   // cycles since it last fell
  float loc_max;    // davg_smd at the last local peak
  float lrn_max;    // the peak that started the last trigger
  float lrn_trig;   // 0 idle, rising to 1 while pending, negative and rising to 0 while refractory
  int lrn;          // 1 when learning happened this cycle
  // learning events of the first minus phase this epoch: share, mean cycle, mean lrn_max, and their sums
  float lrn_min, lrn_min_cyc, lrn_min_thr;
  float lrn_min_sum, lrn_min_cyc_sum, lrn_min_thr_sum;
  // learning events of the plus phase this epoch: share, mean cycle, mean lrn_max, and their sums
  float lrn_plus, lrn_plus_cyc, lrn_plus_thr;
  float lrn_plus_sum, lrn_plus_cyc_sum, lrn_plus_thr_sum;
  // learning events of the nothing phase this epoch: share, mean cycle, mean lrn_max, and their sums
  float lrn_noth, lrn_noth_cyc, lrn_noth_thr;
  float lrn_noth_sum, lrn_noth_cyc_sum, lrn_noth_thr_sum;
  int lrn_stats_n;  // learning events counted this epoch

  // every statistic from lrn_min to lrn_stats_n to 0
  void Init_Stats();
  // only the sums and lrn_stats_n to 0
  void Init_Stats_Sums();

  TA_SIMPLE_BASEFUNS(CtLrnTrigVals, taOBase);
 private:
  void Initialize();
  void Destroy() {}
};
