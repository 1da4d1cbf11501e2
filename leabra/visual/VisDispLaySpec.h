#pragma once
// VisDispLaySpec: the settings of the disparity computation of a disparity layer.

#include "taOBase.h"

class VisDispLaySpec : public taOBase {
 public:
  bool max_l;           // left = maximum of the weighted left-eye inputs (else their mean)
  bool incl_other_res;  // cap by the match values of other-resolution disparity layers sending here
  int updt_cycles;      // cycles to compute the values for (-1 = always); static inputs need few

  TA_SIMPLE_BASEFUNS(VisDispLaySpec, taOBase);
 private:
  void Initialize() {
    max_l = true;
    incl_other_res = true;
    updt_cycles = 5;
  }
  void Destroy() {}
};
