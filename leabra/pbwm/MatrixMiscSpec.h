#pragma once
// MatrixMiscSpec: dopamine and serotonin gains for Matrix learning, and the NoGo, deep and
// refractory modulation of the net inputs of Matrix stripes.

#include "SpecMemberBase.h"

class MatrixMiscSpec : public SpecMemberBase {
 public:
  float da_gain;          // gain on dopamine for learning only
  float se_gain;          // gain on serotonin for learning only
  float nogo_inhib;       // Go net inputs scaled by (1 - nogo_inhib * average NoGo stripe activity)
  float nogo_deep_gain;   // NoGo excitation by the matching PFC stripe's deep (context) activity
  float refract_inhib;    // Go net inputs scaled by (1 - refract_inhib) on the first maintenance trial

  TA_SIMPLE_BASEFUNS(MatrixMiscSpec, SpecMemberBase);
 protected:
  void Defaults_impl() override { Defaults_init(); }
 private:
  void Defaults_init() {
    da_gain = 0.1f;
    se_gain = 0.1f;
    nogo_inhib = 0.4f;
    nogo_deep_gain = 0.5f;
    refract_inhib = 0.0f;
  }
  void Initialize() { Defaults_init(); }
  void Destroy() {}
};
