#pragma once
// SoWizard: the wizard of self-organizing projects: everything of the standard-setup wizard
// plus the family's programs of the program library ("SoAll_Std", "SoAll_Test"), and a
// standard network that competes: the plain defaults (linear units, Hebbian weights, no
// layer competition) would only drive every weight to its limit.

#include "Wizard.h"

class Program;
class SoNetwork;

class SoWizard : public Wizard {
 public:
  bool StdNetwork() override;
  // competitive learning where the network still has the plain defaults: every layer that is
  // not an input layer and has a plain SoLayerSpec gets the "CompetitiveLayer" spec
  // (winner-take-all), and each of its projections with a plain HebbConSpec the
  // "CompetitiveCons" spec; true when anything changed (the weights are then initialised)
  bool StdSoSpecs(SoNetwork* net);
  bool StdProgs() override;
  bool TestProgs(Program* call_test_from, bool call_in_loop = true, int call_modulus = 1) override;

  TA_BASEFUNS_NOCOPY(SoWizard, Wizard);

 private:
  void Initialize() {}
  void Destroy() {}
};
