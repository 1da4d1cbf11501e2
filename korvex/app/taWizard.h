#pragma once
// taWizard: base of the set-up assistants a project keeps in its wizard list; the model
// families derive the wizards that build their standard networks and programs.

#include "taNBase.h"

class taWizard : public taNBase {
 public:
  TA_BASEFUNS_NOCOPY(taWizard, taNBase);
 private:
  void Initialize() {}
  void Destroy() {}
};
