#pragma once
// SoProject: a project whose networks are SoNetworks and whose wizard is the So one.

#include "ProjectBase.h"

// the family's start-up procedure: registers the conversion of its older project files
void SoModuleInit();

class SoProject : public ProjectBase {
 public:
  TA_BASEFUNS(SoProject, ProjectBase);
 public:
  void Copy_(const SoProject&) {}
 private:
  void Initialize();
  void Destroy() {}
};
