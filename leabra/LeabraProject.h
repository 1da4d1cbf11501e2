#pragma once
// LeabraProject: the project of Leabra models -- its new networks are Leabra networks and
// its wizard a Leabra wizard. The Leabra module registers at start-up the conversion of
// project files of the older generation (their type names differ).

#include "ProjectBase.h"

class DumpFileCvt;

// the Leabra module's start-up procedure: registers the older-file conversion, once
void LeabraModuleInit();
// the conversion table itself (a new object): whole type-name tokens, in table order
DumpFileCvt* MakeLeabraFileCvt();

class LeabraProject : public ProjectBase {
 public:
  TA_BASEFUNS(LeabraProject, ProjectBase);
 public:
  void Copy_(const LeabraProject&) { SetElemTypes(); }
 private:
  void SetElemTypes();
  void Initialize() { SetElemTypes(); }
  void Destroy() {}
};
