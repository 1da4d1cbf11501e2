#pragma once
// NeighborEl: one element of a map kernel -- an offset from the winner and the activation
// the unit there gets.

#include "taOBase.h"
#include "taVector2i.h"

class NeighborEl : public taOBase {
 public:
  taVector2i off;   // offset from 'winning' unit
  float act_val;    // activation value for this unit

  TA_BASEFUNS(NeighborEl, taOBase);
 public:
  void Copy_(const NeighborEl& cp) {
    off = cp.off;
    act_val = cp.act_val;
  }
 private:
  void Initialize() { act_val = 1.0f; }
  void Destroy() {}
};
