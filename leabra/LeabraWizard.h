#pragma once
// LeabraWizard: the set-up wizard of Leabra projects. It adds nothing of its own yet: the
// standard set-up of its base makes the networks, data and programs.

#include "Wizard.h"

class LeabraWizard : public Wizard {
 public:
  TA_BASEFUNS_NOCOPY(LeabraWizard, Wizard);
 private:
  void Initialize() {}
  void Destroy() {}
};
