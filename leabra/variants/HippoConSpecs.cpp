// Connection specs of the hippocampus: the encoder's CHL on act_mid, and CHL under XCAL/CAL.

#include "HippoEncoderConSpec.h"
#include "XCalCHLConSpec.h"

#include "LeabraLayer.h"
#include "LeabraNetwork.h"
#include "LeabraSendCons.h"
#include "LeabraUnit.h"
#include "Projection.h"

// ---------------------------------------------------------------- encoder

void HippoEncoderConSpec::EncoderInit() {
  // The names marked unique are the same three members that are assigned below.
  SetUnique("lmix", true);
  SetUnique("wt_sig", true);
  SetUnique("savg_cor", true);
  // The Hebbian term gets 1/200 of the weight of the error term, so learning here is almost wholly
  // error-driven.
  lmix.hebb = 0.005f;
  lmix.err = 1.0f;
  wt_sig.gain = 6.0f;
  wt_sig.off = 1.0f;
  savg_cor.cor = 1.0f;
}

// EncoderInit runs last so that its values win over those the inherited defaults put in the same
// members.
void HippoEncoderConSpec::Defaults_impl() {
  inherited::Defaults_impl();
  EncoderInit();
}

// Handles all connections of one sending unit. The receivers' act_mid stands where ordinary CHL
// takes the minus-phase activation, and the same goes for the sender.
void HippoEncoderConSpec::Compute_dWt_LeabraCHL(LeabraSendCons* cg, LeabraUnit* su, LeabraNetwork* net) {
  if (ignore_unlearnable && net->unlearnable_trial) return;
  // Has to come before the loop setup, which reads the group's savg_cor into sc.
  Compute_SAvgCor(cg, su, net);
  Layer* from = cg->prjn ? cg->prjn->from.ptr() : nullptr;
  auto* slay = from && from->InheritsFrom(LeabraLayer::StatTypeDef()) ? static_cast<LeabraLayer*>(from) : nullptr;
  // Without a projection or a Leabra sending layer there is no average to test, and the weights
  // stay unchanged. The comparison is strict: with a threshold of 0.1, a layer average of 0.05
  // skips learning while exactly 0.1 goes on.
  if (!slay || savg_cor.thresh > slay->acts_p.avg) return;
  float* dw = cg->OwnCnVar(DWT);
  const float* lw = cg->OwnCnVar(LWT);
  const int* idx = cg->UnIdxArray();
  Unit** flat = net->units_flat.Els();
  const float sp = su->act_p, smid = su->act_mid, sc = cg->savg_cor;
  for (int i = 0; i < cg->size; ++i) {
    // Entry i of dw, lw and idx belongs to the same connection; idx gives the receiver's position
    // in the network's flat unit list.
    const LeabraUnit* ru = static_cast<LeabraUnit*>(flat[idx[i]]);
    // Undoes the sigmoidal contrast enhancement, because both the error and the Hebbian term take
    // the linear weight.
    const float lin = wt_sig_fun_inv.Eval(lw[i]);
    const float err = C_Compute_Err_LeabraCHL(lin, ru->act_p, ru->act_mid, sp, smid);
    const float heb = C_Compute_Hebb(sc, lin, ru->act_p, sp);
    C_Compute_dWt_LeabraCHL(dw[i], heb, err);
  }
}

// ---------------------------------------------------------------- CHL under XCAL and CAL

void XCalCHLConSpec::Compute_dWt_CtLeabraXCAL(LeabraSendCons* cg, LeabraUnit* su, LeabraNetwork* net) {
  // The explicit base-class qualification matters in both branches: an unqualified call in the
  // else branch would dispatch back to this method and recurse without end.
  if (use_chl) LeabraConSpec::Compute_dWt_LeabraCHL(cg, su, net);
  else LeabraConSpec::Compute_dWt_CtLeabraXCAL(cg, su, net);
}

void XCalCHLConSpec::Compute_Weights_CtLeabraXCAL(LeabraSendCons* cg, LeabraUnit* su, LeabraNetwork* net) {
  // Tests the same flag as the weight-change step, so changes computed by CHL are also applied by
  // the CHL update. Switching use_chl between the two steps would break that pairing.
  if (use_chl) LeabraConSpec::Compute_Weights_LeabraCHL(cg, su, net);
  else LeabraConSpec::Compute_Weights_CtLeabraXCAL(cg, su, net);
}

void XCalCHLConSpec::Compute_dWt_CtLeabraCAL(LeabraSendCons* cg, LeabraUnit* su, LeabraNetwork* net) {
  if (use_chl) LeabraConSpec::Compute_dWt_LeabraCHL(cg, su, net);
  else LeabraConSpec::Compute_dWt_CtLeabraCAL(cg, su, net);
}

void XCalCHLConSpec::Compute_Weights_CtLeabraCAL(LeabraSendCons* cg, LeabraUnit* su, LeabraNetwork* net) {
  if (use_chl) LeabraConSpec::Compute_Weights_LeabraCHL(cg, su, net);
  else LeabraConSpec::Compute_Weights_CtLeabraCAL(cg, su, net);
}

void XCalCHLConSpec::B_Compute_dWt_XCalCHL(RecvCons* bias, LeabraUnit* u) {
  // Bias weights follow the same switch. This method is given only the bias group and the unit, so
  // null fills the third argument of the XCAL rule.
  if (use_chl) LeabraConSpec::B_Compute_dWt_LeabraCHL(bias, u);
  else LeabraConSpec::B_Compute_dWt_CtLeabraXCAL(bias, u, nullptr);
}

// ---------------------------------------------------------------- type information

namespace {
const char* kSpecOpts =
    "EXT_spec MEMB_IN_GPMENU SCOPE_Network DEF_CHILD_children DEF_CHILDNAME_Sub_Specs CAT_Spec UAE_IN_PROGRAM "
    "EXPAND CAT_Leabra";
}  // namespace

TA_TYPE_REG(HippoEncoderConSpec, LeabraConSpec,
            "for EC <-> CA1 connections: CHL learning on encoder variables (ru_act_p vs. ru_act_mid) -- soft "
            "bounding as specified in spec",
            kSpecOpts) {}

TA_TYPE_REG(XCalCHLConSpec, LeabraConSpec,
            "does CHL-based Leabra learning under XCAL and CAL learning framework -- sometimes CHL performs better, "
            "e.g., in the hippocampus..",
            kSpecOpts) {
  reg.Member(&XCalCHLConSpec::use_chl, "use_chl", "CAT_Learning",
             "use LeabraCHL learning instead of XCAL or CAL learning, even when rest of network is using those other "
             "algorithms");
}
