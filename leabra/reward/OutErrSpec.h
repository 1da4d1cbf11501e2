#pragma once
// OutErrSpec: how output performance turns into reward. Only graded enters the computation;
// the error itself is each output layer's normalised error under the network's settings.

#include "SpecMemberBase.h"

class OutErrSpec : public SpecMemberBase {
 public:
  float err_tol;          // error tolerance for counting an activation wrong
  bool graded;            // reward graded by the proportion of errors, not all-or-none
  bool no_off_err;        // count only units that are on but should be off
  float scalar_val_max;   // maximum for scalar-value output layers under graded reward

  TA_SIMPLE_BASEFUNS(OutErrSpec, SpecMemberBase);
 private:
  void Initialize() {
    err_tol = 0.5f;
    graded = false;
    no_off_err = false;
    scalar_val_max = 1.0f;
  }
  void Destroy() {}
};
