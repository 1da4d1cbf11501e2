#pragma once
// LVBlockSpec: how primary value and dips block the learned-value bursts in the VTA.

#include "SpecMemberBase.h"

class LVBlockSpec : public SpecMemberBase {
 public:
  float pos_pv;   // positive PV scales the burst term down by (1 - pos_pv * pv); 0 = no block
  float dip;      // LHbRMTg dips scale it down by (1 - dip * lhb); 0 = no block

  taString GetTypeDecoKey() const override { return "LayerSpec"; }

  TA_SIMPLE_BASEFUNS(LVBlockSpec, SpecMemberBase);
 protected:
  void Defaults_impl() override { Defaults_init(); }
 private:
  void Initialize() { Defaults_init(); }
  void Defaults_init() {
    pos_pv = 1.0f;
    dip = 1.0f;
  }
  void Destroy() {}
};
