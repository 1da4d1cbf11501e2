#pragma once
// CsProject: a project whose networks are CsNetworks and whose wizard is the Cs one.

#include "ProjectBase.h"

// the family's start-up procedure: registers the conversion of its older project files
void CsModuleInit();

class CsProject : public ProjectBase {
 public:
  TA_BASEFUNS(CsProject, ProjectBase);
 public:
  void Copy_(const CsProject&) {}
 private:
  void Initialize();
  void Destroy() {}
};
