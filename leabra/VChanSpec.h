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

  // one cycle (or trial) of the channel for one unit: the basis follows act, switches the
  // channel on above a_thr and off below d_thr, and the conductance follows the switch
  void UpdateBasis(float& basis, bool& on_off, float& gc, float act) const {
    const float d = act - basis;
    basis += d > 0.0f ? d * b_inc_dt : d * b_dec_dt;
    if (basis > a_thr) on_off = true;
    if (on_off && basis < d_thr) on_off = false;
    if (g_dt == 1.0f) gc = on_off ? basis : 0.0f;
    else gc += g_dt * ((on_off ? 1.0f : 0.0f) - gc);
  }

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
