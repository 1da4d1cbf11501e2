#pragma once
// CtxtNSpec: how many trials lie between context updates, and the offset of the count.

#include "SpecMemberBase.h"

class CtxtNSpec : public SpecMemberBase {
 public:
  int n_trials;   // update every n trials
  int n_offs;     // offset of the count (two layers with 0 and n/2 alternate)

  TA_SIMPLE_BASEFUNS(CtxtNSpec, SpecMemberBase);
 private:
  void Initialize() {
    n_trials = 2;
    n_offs = 0;
  }
  void Destroy() {}
};
