#pragma once
// DepressSpec: synaptic depression of the activation a unit sends: recovery, asymptote and the
// derived depletion rate.

#include "SpecMemberBase.h"

class DepressSpec : public SpecMemberBase {
 public:
  enum PhaseActVal {
    ACT_ND = 0,
    ACT_EQ = 1,
    ACT_LRN = 2,
  };

  PhaseActVal phase_act;       // which activation is stored as the phase activations
  bool on;                     // synaptic depression is in effect
  float rec;                   // recovery rate of the spike amplitude
  float asymp_act;             // asymptotic activation of a fully active unit
  float depl;                  // depletion rate, derived from rec and asymp_act
  int delay;                   // cycles before new depression starts
  int interval;                // update interval in cycles (trials when trials is set)
  bool trials;                 // update at trial level only
  float max_amp;               // maximum spike amplitude; above 1 forms a reservoir before depression shows

  taString GetTypeDecoKey() const override { return "UnitSpec"; }

  TA_SIMPLE_BASEFUNS(DepressSpec, SpecMemberBase);
 protected:
  void UpdateAfterEdit_impl() override;
  void Defaults_impl() override { Defaults_init(); }
 private:
  void Initialize() {
    phase_act = ACT_ND;
    on = false;
    trials = false;
    Defaults_init();
  }
  void Defaults_init() {
    rec = 0.2f;
    asymp_act = 0.5f;
    depl = 0.21052632f;
    delay = 0;
    interval = 10;
    max_amp = 1.0f;
    Derive();
  }
  void Derive();
  void Destroy() {}
};
