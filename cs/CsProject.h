#pragma once
// CsProject: a project whose networks are CsNetworks and whose wizard is the Cs one.

#include "ProjectBase.h"

class CsProject : public ProjectBase {
 public:
  TA_BASEFUNS(CsProject, ProjectBase);
 public:
  void Copy_(const CsProject&) {}
 private:
  void Initialize();
  void Destroy() {}
};
