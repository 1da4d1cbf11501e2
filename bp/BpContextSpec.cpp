/*
 * Gives a unit a decaying memory of another unit's activation. An edit resolves the variable name
 * to a float member of BpUnit and caches it; Compute_Act then blends the first sender's act into
 * that member and sets the flags on the unit. The old value is part of the blend, so Init_Acts
 * decides where act starts.
 */
#include "BpContextSpec.h"

#include "BpNetwork.h"
#include "BpSendCons.h"
#include "BpUnit.h"
#include "Network.h"
#include "TypeDef.h"
#include "taMisc.h"

MemberDef* BpContextSpec::FindFloatVar(TypeDef* td, const taString& nm) {
  MemberDef* md = td->FindMemberName(nm);
  // A static member has no place inside the unit for GetOff to find, and CopyFromSender casts the
  // address to float*, so both tests guard that cast.
  if (!md || md->is_static || md->type->kind != TypeDef::TK_FLOAT) return nullptr;
  return md;
}

bool BpContextSpec::CopyFromSender(Unit* u, Network* net, MemberDef* md, float hyst, float hyst_c,
                                   Unit::ExtType flags) {
  if (!md || !net || u->recv.size < 1 || u->recv.FastEl(0)->size < 1) return false;
  Unit* src = u->recv.FastEl(0)->Un(0, net);
  if (!src) return false;
  // With hyst 0.3 and hyst_c 0.7, an old value of 0.5 and a sender at 1.0 give 0.7 + 0.15 = 0.85.
  float* var = static_cast<float*>(md->GetOff(u));
  *var = hyst_c * src->act + hyst * *var;
  u->SetExtFlag(flags);
  return true;
}

void BpContextSpec::Initialize() {
  hysteresis = 0.3f;
  hysteresis_c = 0.7f;
  initial_act.type = Random::UNIFORM;
  initial_act.mean = 0.5;
  initial_act.var = 0.0;
  variable = "act";
  unit_flags = Unit::NO_EXTERNAL;
  var_md_ = nullptr;
}

void BpContextSpec::Copy_(const BpContextSpec& cp) {
  hysteresis = cp.hysteresis;
  hysteresis_c = cp.hysteresis_c;
  initial_act = cp.initial_act;
  variable = cp.variable;
  unit_flags = cp.unit_flags;
  var_md_ = cp.var_md_;
}

void BpContextSpec::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  // Derived on each edit so that the two factors sum to 1: a hysteresis of 0.4 gives 0.6, and the
  // blend stays between old and new.
  hysteresis_c = 1.0f - hysteresis;
  var_md_ = FindFloatVar(BpUnit::StatTypeDef(), variable);
  if (!var_md_) taMisc::Error("BpContextSpec: could not find variable:", variable, "in BpUnit type");
}

void BpContextSpec::Defaults_impl() { BpUnitSpec::Defaults_impl(); }

void BpContextSpec::Init_Acts(Unit* u, Network* net) {
  BpUnitSpec::Init_Acts(u, net);
  u->act = (float)initial_act.Gen(-1);
}

// Without the member (reported at edit time) or without a source connection the unit keeps
// its values: there is nothing to copy.
void BpContextSpec::Compute_Act(Unit* u, Network* net, int thread_no) {
  // The lookup by name serves a spec whose var_md_ is still null, as Initialize leaves it.
  MemberDef* md = var_md_ ? var_md_ : FindFloatVar(BpUnit::StatTypeDef(), variable);
  CopyFromSender(u, net, md, hysteresis, hysteresis_c, unit_flags);
}

TA_TYPE_REG(BpContextSpec, BpUnitSpec,
            " for context units in simple recurrent nets (SRN), expects one-to-one prjn from layer it copies, must "
            "be AFTER that layer in .layers",
            "EXT_spec CAT_Bp") {
  reg.Member(&BpContextSpec::hysteresis, "hysteresis", "", "hysteresis factor: (1-hyst)*new + hyst*old");
  reg.Member(&BpContextSpec::hysteresis_c, "hysteresis_c", "READ_ONLY", "complement of hysteresis");
  reg.Member(&BpContextSpec::initial_act, "initial_act", "", "initial activation value");
  reg.Member(&BpContextSpec::variable, "variable", "", "name of unit variable to copy into");
  reg.Member(&BpContextSpec::unit_flags, "unit_flags", "", "flags to set on the unit after copying value");
  reg.Method(&BpContextSpec::Init_Acts, "Init_Acts", "CAT_Activation", "initialize unit state variables", {"u", "net"});
  reg.Method(&BpContextSpec::Compute_Act, "Compute_Act", "CAT_Activation",
             "compute the activation value of the unit: what it sends to other units", {"u", "net", "thread_no"}, {"-1"});
}
