#pragma once
// TrialSynDepSpec: parameters of synaptic depression applied once per learning step.

#include "SpecMemberBase.h"

class TrialSynDepSpec : public SpecMemberBase {
 public:
  float rec;    // rate of recovery from depression
  float depl;   // rate of depletion of synaptic efficacy as a function of sender-receiver activations

  taString GetTypeDecoKey() const override { return "ConSpec"; }
  TA_SIMPLE_BASEFUNS(TrialSynDepSpec, SpecMemberBase);
 private:
  void Initialize() {
    rec = 1.0f;
    depl = 1.1f;
  }
  void Destroy() {}
};
