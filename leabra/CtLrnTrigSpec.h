#pragma once
// CtLrnTrigSpec: parameters of the continuous-time learning trigger, which fires after a peak
// in the rate of change of the network's short-term average activity.

#include "taOBase.h"

class CtLrnTrigSpec : public taOBase {
 public:
  int plus_lrn_cyc;      // above 0: learn exactly at this cycle into the plus phase
  float davg_dt;         // rate at which a unit's davg follows the change of its avg_s
  float davg_s_dt;       // rate of the short-term average davg_s
  float davg_m_dt;       // rate of the medium-term average davg_m
  float davg_l_dt;       // rate of davg_l and of the decay of davg_max
  float thr_min;         // lower threshold, as a fraction from davg_l to davg_max
  float thr_max;         // upper threshold, same scale
  int loc_max_cyc;       // falling cycles after a local peak before the peak is tested
  float loc_max_dec;     // how far below the peak the value must have dropped
  int lrn_delay;         // cycles from the trigger to the learning
  int lrn_refract;       // refractory cycles after learning
  float davg_l_init;     // initial davg_l (and davg, davg_s, davg_m)
  float davg_max_init;   // initial davg_max
  float davg_time;       // 1 / davg_dt (derived)
  float davg_s_time;     // 1 / davg_s_dt (derived)
  float davg_m_time;     // 1 / davg_m_dt (derived)
  float davg_l_time;     // 1 / davg_l_dt (derived)
  float lrn_delay_inc;   // 1 / max(1, lrn_delay) (derived)
  float lrn_refract_inc; // 1 / max(1, lrn_refract) (derived)

  TA_SIMPLE_BASEFUNS(CtLrnTrigSpec, taOBase);
 protected:
  void UpdateAfterEdit_impl() override;
 private:
  void Derive();
  void Initialize();
  void Destroy() {}
};
