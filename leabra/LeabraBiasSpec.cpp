#include "LeabraBiasSpec.h"
#include "SmartRefReg.h"

#include <cmath>

#include "LeabraCon.h"
#include "LeabraUnit.h"

void LeabraBiasSpec::Initialize() {
  // never taken over from a parent spec: a bias spec under an ordinary one keeps its own
  SetUnique("rnd", true);
  SetUnique("wt_limits", true);
  SetUnique("wt_scale", true);
  SetUnique("wt_scale_init", true);
  BiasDefaults();
}

void LeabraBiasSpec::BiasDefaults() {
  rnd.mean = 0.0;
  rnd.var = 0.0;
  wt_limits.type = WeightLimits::NONE;
  wt_limits.min = -1.0f;
  wt_limits.max = 5.0f;
  wt_limits.sym = false;
  dwt_thresh = 0.1f;
}

void LeabraBiasSpec::Defaults_impl() {
  inherited::Defaults_impl();
  BiasDefaults();
}

void LeabraBiasSpec::InitLinks() { inherited::InitLinks(); }

bool LeabraBiasSpec::CheckObjectType_impl(taBase* obj) {
  // a unit spec holds this spec as its bias spec; bias groups hold Leabra connections. Nothing
  // else: a projection looking for a connection spec must not share a bias spec
  if (obj->InheritsFrom(BaseSpec::StatTypeDef())) return true;
  return obj->GetTypeDef()->InheritsFrom(LeabraCon::StatTypeDef());
}

namespace {
inline bool BiasOk(RecvCons* b) { return b && b->size > 0 && b->OwnCons() && b->NConVars() > LeabraConSpec::DWT; }
}  // namespace

void LeabraBiasSpec::B_Compute_dWt_LeabraCHL(RecvCons* bias, LeabraUnit* u) {
  if (!BiasOk(bias)) return;
  const float d = u->act_p - u->act_m;
  if (std::fabs(d) >= dwt_thresh) bias->OwnCn(0, DWT) += d * cur_lrate;
}

void LeabraBiasSpec::B_Compute_dWt_CtLeabraXCAL(RecvCons* bias, LeabraUnit* u, LeabraLayer* lay) {
  if (!BiasOk(bias)) return;
  const float d = u->avg_s - u->avg_m;
  if (std::fabs(d) >= dwt_thresh) bias->OwnCn(0, DWT) += d * cur_lrate;   // false for NaN
}

void LeabraBiasSpec::B_Compute_dWt_CtLeabraCAL(RecvCons* bias, LeabraUnit* u, LeabraLayer* lay) {
  B_Compute_dWt_CtLeabraXCAL(bias, u, lay);
}

TA_SMARTREF_REG(LeabraBiasSpecRef, "NO_INSTANCE SMART_POINTER");

TA_TYPE_REG(LeabraBiasSpec, LeabraConSpec, "Leabra bias-weight connection specs (bias wts are a little bit special)",
            "EXT_spec MEMB_IN_GPMENU SCOPE_Network DEF_CHILD_children DEF_CHILDNAME_Sub_Specs CAT_Spec "
            "UAE_IN_PROGRAM EXPAND CAT_Leabra") {
  reg.Member(&LeabraBiasSpec::dwt_thresh, "dwt_thresh", "DEF_0.1 MIN_0 CAT_Learning",
             "don't change if dwt < thresh, prevents buildup of small changes");
}
