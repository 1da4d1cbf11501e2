#pragma once
// LeabraActFunExSpec: the processing activation function with the long-term average rate, its initial value,
// context rescaling and the currents that enter the kWTA threshold.

#include "LeabraActFunSpec.h"

class LeabraActFunExSpec : public LeabraActFunSpec {
 public:
  enum IThrFun {
    STD = 0,
    NO_A = 1,
    NO_H = 2,
    NO_AH = 3,
    ALL = 4,
  };

  float avg_dt;                // rate of the long-term activation average act_avg across trials
  float avg_init;              // initial act_avg
  bool rescale_ctxt;           // rescale the temporal-context net input in the minus phase when relative scaling differs between phases
  IThrFun i_thr;               // which currents enter the inhibitory threshold used by kWTA (not by FFFB inhibition)

  taString GetTypeDecoKey() const override { return "UnitSpec"; }

  TA_SIMPLE_BASEFUNS(LeabraActFunExSpec, LeabraActFunSpec);
 protected:
 private:
  void Initialize() {
    avg_dt = 0.005f;
    avg_init = 0.15f;
    rescale_ctxt = true;
    i_thr = STD;
    Defaults_init();
  }
  void Defaults_init() {
  }
  void Destroy() {}
};
