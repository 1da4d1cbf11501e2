// The two delta-rule connection specs: one sending group per call, over its own dwt array,
// receivers from the flat unit table.

#include "LeabraDeltaConSpec.h"

#include "DaDeltaConSpec.h"
#include "LeabraNetwork.h"
#include "LeabraSendCons.h"
#include "LeabraUnit.h"

// Runs from both Initialize and Defaults_impl, so a new spec and one reset to its defaults get the
// same learning mix, limits and contrast settings. CreateWtSigFun comes after the gain and offset
// have been assigned.
void LeabraDeltaConSpec::DeltaInit() {
  SetUnique("lmix", true);
  lmix.hebb = 0.0f;
  lmix.err = 1.0f;
  SetUnique("wt_limits", true);
  wt_limits.sym = false;
  SetUnique("wt_sig", true);
  wt_sig.gain = 1.0f;
  wt_sig.off = 1.0f;
  CreateWtSigFun();
}

void LeabraDeltaConSpec::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  // The pure error-driven mix is forced again after each edit, so a changed lmix does not last.
  // The limits and the contrast settings are not reset here and stay editable.
  lmix.hebb = 0.0f;
  lmix.err = 1.0f;
}

void LeabraDeltaConSpec::Defaults_impl() {
  inherited::Defaults_impl();
  DeltaInit();
}

// Adds the change to what dwt already holds, so DWT must be cleared elsewhere once applied. Entry
// i of the dwt array and entry i of the index array describe the same connection. A receiver going
// from 0.5 to 0.8, with a sender at 0.5 and a rate of 0.02, adds 0.3 * 0.02 * 0.5 = 0.003.
void LeabraDeltaConSpec::Compute_dWt_CtLeabraXCAL(LeabraSendCons* cg, LeabraUnit* su, LeabraNetwork* net) {
  float* dw = cg->OwnCnVar(DWT);
  const int* idx = cg->UnIdxArray();
  Unit** flat = net->units_flat.Els();
  const float x = su->act_m;
  for (int i = 0; i < cg->size; ++i) {
    // The cast is unchecked: the indexed entries of the flat table must be LeabraUnits.
    const LeabraUnit* ru = static_cast<LeabraUnit*>(flat[idx[i]]);
    C_Compute_dWt_Delta(dw[i], ru->act_p, ru->act_m, x);
  }
}

void DaDeltaConSpec::Compute_dWt_CtLeabraXCAL(LeabraSendCons* cg, LeabraUnit* su, LeabraNetwork* net) {
  float* dw = cg->OwnCnVar(DWT);
  const int* idx = cg->UnIdxArray();
  Unit** flat = net->units_flat.Els();
  const float x = su->act_m;
  // Modulation is tested once per group to keep the test out of the loops. DA_MOD and DA_MOD_ABS
  // share the second loop, which also passes the receiver's dav.
  if (da_mod == NO_DA_MOD) {
    for (int i = 0; i < cg->size; ++i) {
      const LeabraUnit* ru = static_cast<LeabraUnit*>(flat[idx[i]]);
      C_Compute_dWt_Delta_NoDa(dw[i], ru->act_p, ru->act_m, x);
    }
  } else {
    for (int i = 0; i < cg->size; ++i) {
      const LeabraUnit* ru = static_cast<LeabraUnit*>(flat[idx[i]]);
      C_Compute_dWt_Delta_Da(dw[i], ru->act_p, ru->act_m, x, ru->dav);
    }
  }
}

namespace {
// Both registrations below use these two strings, so a change to either shows up in both types.
const char* kDeltaDesc =
    "basic delta-rule learning (plus - minus) * sender, with sender in the minus phase -- soft bounding as "
    "specified in spec -- no hebbian or anything else";
const char* kSpecOpts =
    "EXT_spec MEMB_IN_GPMENU SCOPE_Network DEF_CHILD_children DEF_CHILDNAME_Sub_Specs CAT_Spec UAE_IN_PROGRAM "
    "EXPAND CAT_Leabra";
}  // namespace

TA_TYPE_REG(LeabraDeltaConSpec, LeabraConSpec, kDeltaDesc, kSpecOpts) {}

TA_TYPE_REG(DaDeltaConSpec, LeabraConSpec, kDeltaDesc, kSpecOpts) {
  reg.Enum<DaDeltaConSpec::DaModType>(
      "DaModType", {{"NO_DA_MOD", 0, "do not modulate the learning by recv unit dopamine value (dav)"},
                    {"DA_MOD", 1, "modulate the learning by multiplying directly by the recv unit dopamine value "
                                  "(dav) -- this will change the sign of learning as a function of the sign of the "
                                  "dopamine value"},
                    {"DA_MOD_ABS", 2, "modulate the learning by multiplying by the absolute value of the recv unit "
                                      "dopamine (abs(dav)) -- this does not change the sign, only the magnitude of "
                                      "learning"}});
  reg.Member(&DaDeltaConSpec::da_mod, "da_mod", "CAT_Learning",
             "how does receiving unit dopamine modulate learning (or not)?");
}
