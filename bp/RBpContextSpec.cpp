/*
 * Blends a sender's value into a chosen float variable of a context unit when CopyContext is
 * called. The variable's name is resolved to a member descriptor at initialization and again after
 * an edit, and CopyContext works from that cached descriptor. The activation step computes nothing
 * and just records the state.
 */
#include "RBpContextSpec.h"

#include "BpContextSpec.h"
#include "Network.h"
#include "RBpUnit.h"
#include "TypeDef.h"
#include "taMisc.h"

static MemberDef* FindRBpFloatVar(const taString& nm) {
  return BpContextSpec::FindFloatVar(RBpUnit::StatTypeDef(), nm);
}

void RBpContextSpec::Initialize() {
  hysteresis = 0.3f;
  hysteresis_c = 0.7f;
  variable = "act";
  unit_flags = Unit::NO_EXTERNAL;
  var_md_ = FindRBpFloatVar(variable);
}

void RBpContextSpec::Copy_(const RBpContextSpec& cp) {
  hysteresis = cp.hysteresis;
  hysteresis_c = cp.hysteresis_c;
  variable = cp.variable;
  unit_flags = cp.unit_flags;
  // The descriptor belongs to the RBpUnit type, not to this spec, so both copies can point to the
  // same one.
  var_md_ = cp.var_md_;
}

void RBpContextSpec::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  // Derived again on each edit, so a hysteresis of 0.3 gives 0.7 and the two blending factors sum
  // to 1.
  hysteresis_c = 1.0f - hysteresis;
  var_md_ = FindRBpFloatVar(variable);
  if (!var_md_) taMisc::Error("RBpContextSpec: could not find variable:", variable, "in RBpUnit type");
}

void RBpContextSpec::Compute_Act(Unit* u, Network* net, int thread_no) {
  if (!store_states) return;
  // The step is stored although act is unchanged, which gives this unit a buffer entry for the
  // tick as well.
  if (RBpUnit* ru = RBpUnit::FromUnit(u)) ru->StoreState();
}

void RBpContextSpec::CopyContext(RBpUnit* u) {
  if (!u) return;
  BpContextSpec::CopyFromSender(u, u->GetMyOwner<Network>(), var_md_, hysteresis, hysteresis_c, unit_flags);
}

TA_TYPE_REG(RBpContextSpec, RBpUnitSpec,
            "RBp version of context units in simple recurrent nets (SRN), expects one-to-one prjn from layer it "
            "copies, Trial->CopyContext() must be called by script to update!",
            "EXT_spec CAT_Bp") {
  reg.Member(&RBpContextSpec::hysteresis, "hysteresis", "", "hysteresis factor: (1-hyst)*new + hyst*old");
  reg.Member(&RBpContextSpec::hysteresis_c, "hysteresis_c", "READ_ONLY", "complement of hysteresis");
  reg.Member(&RBpContextSpec::variable, "variable", "", "name of unit variable to copy into");
  reg.Member(&RBpContextSpec::unit_flags, "unit_flags", "", "flags to set on the unit after copying value");
  reg.Method(&RBpContextSpec::CopyContext, "CopyContext", "CAT_Bp",
             "copy the values in to the context units: called by trial CopyContext under control of a script..", {"u"});
}
