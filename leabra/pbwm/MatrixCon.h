#pragma once
// MatrixCon: a connection into a Matrix unit, with the sender x receiver product recorded at
// gating (ntr, variable 5) and the trace that drives learning (tr, variable 6).

#include "LeabraCon.h"

class MatrixCon : public LeabraCon {
 public:
  float ntr;   // new trace: sender x receiver act_eq at the time of gating
  float tr;    // current trace: adds ntr and decays after each learning step

  TA_SIMPLE_BASEFUNS(MatrixCon, LeabraCon);
 private:
  void Initialize() { ntr = tr = 0.0f; }
  void Destroy() {}
};
