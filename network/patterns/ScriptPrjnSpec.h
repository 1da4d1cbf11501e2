#pragma once
// ScriptPrjnSpec: the connection pattern is a ZSC script held by the spec (typed text or a
// file). While the script runs, `prjn` is the projection being connected; the script finds
// the layers as prjn->layer and prjn->from, must pre-allocate the groups itself
// (ru->RecvConsPreAlloc, su->SendConsPreAlloc) and connects with ru->ConnectFrom(su, prjn)
// or ConnectFromCk. Every edit re-reads the file and recompiles. With init_wts the script
// is responsible for the weights: the spec's weight hook leaves them alone.

#include "ProjectionSpec.h"
#include "ScriptBase.h"
#include "SArg_Array.h"

class ScriptPrjnSpec : public ProjectionSpec, public ScriptBase {
 public:
  Projection* prjn;     // the projection being connected, set only while the script runs
  SArg_Array s_args;    // string arguments for the script

  void Connect_impl(Projection* prjn) override;
  taString ConnectCode(Projection* prjn) override;
  // NOTE: if you allow init_wts you must set wts in your script
  void C_Init_Weights(Projection* prjn, RecvCons* cg, Unit* ru) override {}
  virtual void Compile();

  TypeDef* GetThisTypeDef() const override { return GetTypeDef(); }
  taBase* GetThisPtr() override { return this; }

  void InitLinks() override;

  TA_BASEFUNS(ScriptPrjnSpec, ProjectionSpec);
 public:
  void Copy_(const ScriptPrjnSpec& cp);
 protected:
  void UpdateAfterEdit_impl() override;
  void CheckThisConfig_impl(bool quiet, bool& ok) override;

 private:
  void Initialize();
  void Destroy() {}
};
