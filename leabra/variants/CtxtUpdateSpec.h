#pragma once
// CtxtUpdateSpec: how a context unit mixes its source's activation with its own previous one.

#include "SpecMemberBase.h"

class CtxtUpdateSpec : public SpecMemberBase {
 public:
  float fm_hid;   // weight of the sender's (hidden) activation
  float fm_prv;   // weight of the unit's own previous activation (hysteresis)
  float to_out;   // weight of the outputs from the context layer (read by other specs)

  TA_SIMPLE_BASEFUNS(CtxtUpdateSpec, SpecMemberBase);
 private:
  void Initialize() {
    fm_hid = 1.0f;
    fm_prv = 0.0f;
    to_out = 1.0f;
  }
  void Destroy() {}
};
