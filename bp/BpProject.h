#pragma once
// BpProject: a project whose networks are BpNetworks (and whose wizard is the Bp one).

#include "ProjectBase.h"

class BpProject : public ProjectBase {
 public:
  TA_BASEFUNS(BpProject, ProjectBase);
 public:
  void Copy_(const BpProject&) {}
 private:
  void Initialize();
  void Destroy() {}
};
