#pragma once
// BpWizard: the wizard of backpropagation projects. Everything of the standard-setup wizard,
// plus the backpropagation programs of the program library ("BpAll_Std", "BpAll_Test") and
// the conversion of a built network into a simple recurrent network (a "Context" layer that
// copies "Hidden" and feeds back into it).

#include "Wizard.h"

class Network;
class Program;

class BpWizard : public Wizard {
 public:
  bool StdProgs() override;
  bool TestProgs(Program* call_test_from, bool call_in_loop = true, int call_modulus = 1) override;
  // adds (or finds) the context layer, its specs and projections, then builds and connects;
  // false when net is null or has no "Hidden" layer
  virtual bool SRNContext(Network* net);

  TA_BASEFUNS_NOCOPY(BpWizard, Wizard);

 protected:
  taString RenderWizDoc_network() override;

 private:
  void Initialize() {}
  void Destroy() {}
};
