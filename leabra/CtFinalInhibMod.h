#pragma once
// CtFinalInhibMod: extra inhibition ramped in during the final inhibitory phase, to clear the
// pattern before the next input.

#include "taOBase.h"

class CtFinalInhibMod : public taOBase {
 public:
  int start;      // cycles into the inhibitory phase at which the ramp starts
  int end;        // cycles into it at which the ramp reaches full strength and stays
  float inhib_i;  // extra inhibition at full strength, as a fraction of the kWTA value

  // the ramp at inh_cyc cycles into the inhibitory phase, with amplitude ii
  float GetInhibMod(int inh_cyc, float ii) const;

  TA_SIMPLE_BASEFUNS(CtFinalInhibMod, taOBase);
 private:
  void Initialize() {
    start = 20;
    end = 25;
    inhib_i = 0.0f;
  }
  void Destroy() {}
};
