#pragma once
// VChanSpec: the parameters of one voltage-gated channel.

#include "taOBase.h"

class VChanSpec : public taOBase {
 public:
  bool on;                     // the channel is on
  float b_inc_dt;              // time constant for increases of the basis variable
  float b_dec_dt;              // time constant for decreases of the basis variable
  float a_thr;                 // activation threshold of the channel
  float d_thr;                 // deactivation threshold of the channel
  float g_dt;                  // time constant for changing the conductance
  bool init;                   // initialise the channel variables when the state is initialised between trials
  bool trl;                    // update after every trial instead of every cycle

  taString GetTypeDecoKey() const override { return "UnitSpec"; }

  TA_SIMPLE_BASEFUNS(VChanSpec, taOBase);
 protected:
 private:
  void Initialize() {
    on = false;
    b_inc_dt = 0.01f;
    b_dec_dt = 0.01f;
    a_thr = 0.5f;
    d_thr = 0.1f;
    g_dt = 0.1f;
    init = false;
    trl = false;
    Defaults_init();
  }
  void Defaults_init() {
  }
  void Destroy() {}
};
