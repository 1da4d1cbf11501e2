#pragma once
// MatrixGoNogoGainSpec: separate gains on positive and negative dopamine for Go and NoGo units
// (for simulating drug effects and the like).

#include "SpecMemberBase.h"

class MatrixGoNogoGainSpec : public SpecMemberBase {
 public:
  bool on;        // apply these gains
  float go_p;     // positive dopamine in Go units
  float go_n;     // negative dopamine in Go units
  float nogo_p;   // positive dopamine in NoGo units
  float nogo_n;   // negative dopamine in NoGo units

  TA_SIMPLE_BASEFUNS(MatrixGoNogoGainSpec, SpecMemberBase);
 protected:
  void Defaults_impl() override { Defaults_init(); }
 private:
  void Defaults_init() {
    on = false;
    go_p = go_n = nogo_p = nogo_n = 1.0f;
  }
  void Initialize() { Defaults_init(); }
  void Destroy() {}
};
