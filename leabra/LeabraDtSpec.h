#pragma once
// LeabraDtSpec: integration rates of the membrane potential and the net input; times derived.

#include "SpecMemberBase.h"

class LeabraDtSpec : public SpecMemberBase {
 public:
  float integ;                 // overall integration rate; a cycle counts as integ time units
  float vm;                    // membrane potential rate
  float net;                   // net input rate
  bool midpoint;               // use the midpoint method for the membrane potential (forced on for SPIKE)
  float d_vm_max;              // largest change of the membrane potential per cycle
  int vm_eq_cyc;               // cycles during which the membrane potential is computed as its equilibrium
  float vm_eq_dt;              // rate of approach to the equilibrium potential during those cycles
  float integ_time;            // 1 / integ
  float vm_time;               // 1 / vm
  float net_time;              // 1 / net

  taString GetTypeDecoKey() const override { return "UnitSpec"; }

  TA_SIMPLE_BASEFUNS(LeabraDtSpec, SpecMemberBase);
 protected:
  void UpdateAfterEdit_impl() override;
  void Defaults_impl() override { Defaults_init(); }
 private:
  void Initialize() {
    Defaults_init();
  }
  void Defaults_init() {
    integ = 1.0f;
    vm = 0.3f;
    net = 0.7f;
    midpoint = false;
    d_vm_max = 100.0f;
    vm_eq_cyc = 0;
    vm_eq_dt = 1.0f;
    integ_time = 1.0f;
    vm_time = 3.3333333f;
    net_time = 1.4285715f;
    Derive();
  }
  void Derive();
  void Destroy() {}
};
