#pragma once
// BpProject: a project whose networks are BpNetworks (and whose wizard is the Bp one).

#include "ProjectBase.h"

// the family's start-up procedure: registers the conversion of its older project files
void BpModuleInit();

class BpProject : public ProjectBase {
 public:
  TA_BASEFUNS(BpProject, ProjectBase);
 public:
  void Copy_(const BpProject&) {}
 private:
  void Initialize();
  void Destroy() {}
};
