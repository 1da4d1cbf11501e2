/*
 * Turns the distance between a unit's inputs and its weights into a Gaussian activation.
 * Compute_Netin leaves the summed distance in u->net, and Compute_Act must run after it, since it
 * maps that value through norm_const and denom_const. Both constants derive from var and are
 * worked out again at construction and after an edit.
 */
#include "SoftClUnitSpec.h"

#include "Network.h"

#include <cmath>

#include "Projection.h"
#include "RecvCons.h"
#include "SoUnit.h"
#include "taMisc.h"

// Code that assigns var directly has to call this as well, or the old constants stay in use. A var
// of 1 gives norm_const of about 0.399 and denom_const 0.5, so a net of 2 yields 0.399 * exp(-1),
// about 0.147.
static void SetConsts(SoftClUnitSpec* s) {
  s->norm_const = 1.0f / std::sqrt(s->var * 6.283185f);
  s->denom_const = 0.5f / s->var;
}

void SoftClUnitSpec::Initialize() {
  var = 1.0f;
  SetConsts(this);
}

void SoftClUnitSpec::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  // the Gaussian has no finite constants for a variance of 0 or less
  if (var <= 0.0f) {
    taMisc::Warning("SoftClUnitSpec", GetName(), ": var must be > 0, was", taString(var), "-- set to 1");
    var = 1.0f;
  }
  SetConsts(this);
}

// Each group's own connection spec measures its distance, and the results are added. A unit
// without external input or a usable group ends with net 0, which Compute_Act reads as a perfect
// match and maps to norm_const.
void SoftClUnitSpec::Compute_DistNetin(Unit* u, Network* net) {
  if (u->HasExtFlag(Unit::EXT)) {
    u->net = u->ext;
    return;
  }
  float n = 0.0f;
  for (RecvCons* cg : u->recv) {
    if (cg->size == 0 || !cg->prjn || cg->prjn->FromLesioned()) continue;
    if (ConSpec* cs = cg->GetConSpec()) n += cs->Compute_Dist(cg, u, net);
  }
  u->net = n;
}

void SoftClUnitSpec::Compute_Netin(Unit* u, Network* net, int thread_no) { Compute_DistNetin(u, net); }

void SoftClUnitSpec::Compute_Act(Unit* u, Network* net, int thread_no) {
  // External input bypasses the Gaussian. Otherwise the activation is greatest at distance 0 and
  // falls toward 0 as the distance grows.
  const float a = u->HasExtFlag(Unit::EXT) ? u->ext : norm_const * std::exp(-denom_const * u->net);
  u->act = a;
  // Keeping a copy in act_i preserves the unit's own value when the layer spec later rescales act.
  if (u->InheritsFrom(SoUnit::StatTypeDef())) static_cast<SoUnit*>(u)->act_i = a;
}

TA_TYPE_REG(SoftClUnitSpec, SoUnitSpec, "soft competitive learning unit spec", "EXT_spec MEMB_IN_GPMENU SCOPE_Network DEF_CHILD_children DEF_CHILDNAME_Sub_Specs CAT_Spec UAE_IN_PROGRAM EXPAND CAT_So") {
  reg.Member(&SoftClUnitSpec::var, "var", "DEF_1.0", "variance of the Gaussian activation function");
  reg.Member(&SoftClUnitSpec::norm_const, "norm_const", "HIDDEN", "normalization const for Gaussian");
  reg.Member(&SoftClUnitSpec::denom_const, "denom_const", "HIDDEN", "denominator const for Gaussian");
  reg.Method(&SoftClUnitSpec::Compute_Netin, "Compute_Netin", "CAT_Activation",
             "compute net input: activations times weights (receiver based) redefine to call compute_dist",
             {"u", "net", "thread_no"}, {"-1"});
  reg.Method(&SoftClUnitSpec::Compute_Act, "Compute_Act", "CAT_Activation",
             "compute the activation value of the unit: what it sends to other units activation is a gaussian "
             "function of the net input",
             {"u", "net", "thread_no"}, {"-1"});
}
