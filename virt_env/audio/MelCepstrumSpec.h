#pragma once
// MelCepstrumSpec: the cepstrum (a DCT) of each step's filter-bank values.

#include "taOBase.h"

class MelCepstrumSpec : public taOBase {
 public:
  bool on;       // compute the cepstrum
  int n_coeff;   // coefficients written to the table

  TA_SIMPLE_BASEFUNS(MelCepstrumSpec, taOBase);
 private:
  void Initialize() { on = true; n_coeff = 13; }
  void Destroy() {}
};
