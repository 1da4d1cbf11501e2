#pragma once
// LHbRMTgGains: the gains with which the LHb/RMTg units weigh each input pathway.

#include "SpecMemberBase.h"

class LHbRMTgGains : public SpecMemberBase {
 public:
  float all;         // final overall gain on everything
  float patch_dir;   // VS patch direct pathway versus negative PV outcomes
  float patch_ind;   // VS patch indirect pathway versus positive PV outcomes
  float matrix;      // VS matrix pathway (off by default)
  bool matrix_td;    // matrix term as the fall of the indirect input since the last plus phase

  taString GetTypeDecoKey() const override { return "UnitSpec"; }

  TA_SIMPLE_BASEFUNS(LHbRMTgGains, SpecMemberBase);
 protected:
  void Defaults_impl() override {}   // the defaults are set only at construction
 private:
  void Initialize() {
    all = 1.0f;
    patch_dir = 1.0f;
    patch_ind = 1.0f;
    matrix = 0.0f;
    matrix_td = true;
  }
  void Destroy() {}
};
