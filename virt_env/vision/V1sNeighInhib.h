#pragma once
// V1sNeighInhib: neighbourhood inhibition of simple cells along the direction orthogonal to
// their orientation, to remove redundant responses to one edge.

#include "taOBase.h"

class V1sNeighInhib : public taOBase {
 public:
  bool on;
  int inhib_d;      // distance of the inhibiting neighbours
  float inhib_g;    // gain on the neighbour's value
  int tot_ni_len;   // read-only: 2 inhib_d + 1

  void UpdateAfterEdit_impl() override { inherited::UpdateAfterEdit_impl(); tot_ni_len = 2 * inhib_d + 1; }
  TA_SIMPLE_BASEFUNS(V1sNeighInhib, taOBase);
 private:
  void Initialize() { on = true; inhib_d = 1; inhib_g = 0.8f; tot_ni_len = 3; }
  void Destroy() {}
};
