#pragma once
// ProgramPrjnSpec: the connection pattern is a control program. Connecting sets the
// program's variable "prjn" to the projection and calls the program, which pre-allocates
// the groups and makes the connections itself (ru->ConnectFrom(su, prjn)); a program without
// that variable is not called. With init_wts the program is responsible for the weights.

#include "ProjectionSpec.h"
#include "ProgramRef.h"

class ProgramPrjnSpec : public ProjectionSpec {
 public:
  ProgramRef prog;   // program called to connect; its "prjn" variable is set first

  void Connect_impl(Projection* prjn) override;
  taString ConnectCode(Projection* prjn) override;
  // NOTE: if you allow init_wts you must set wts in your script
  void C_Init_Weights(Projection* prjn, RecvCons* cg, Unit* ru) override {}

  void CutLinks() override;

  TA_BASEFUNS(ProgramPrjnSpec, ProjectionSpec);
 public:
  void Copy_(const ProgramPrjnSpec& cp) { prog = cp.prog; }
 protected:
  void CheckThisConfig_impl(bool quiet, bool& ok) override;

 private:
  void Initialize() {}
  void Destroy() {}
};
