#include "LHbRMTgUnitSpec.h"

#include <algorithm>

#include "LeabraLayer.h"
#include "LeabraLayerSpec.h"
#include "LeabraNetwork.h"
#include "LeabraRecvCons.h"
#include "LeabraUnit.h"
#include "Projection.h"
#include "taMisc.h"

LHbRMTgUnitSpec::Pathway LHbRMTgUnitSpec::PathwayOfLayerName(const taString& nm) {
  // the patch tests come first: "NoGo" only tells matrix layers apart
  if (nm.contains("Patch")) return nm.contains("Ind") ? PATCH_IND : PATCH_DIR;
  if (nm.contains("Matrix")) return nm.contains("Ind") || nm.contains("NoGo") ? MATRIX_IND : MATRIX_DIR;
  if (nm.contains("PosPV")) return POS_PV;
  if (nm.contains("NegPV")) return NEG_PV;
  return N_PATHWAYS;
}

LHbRMTgUnitSpec::Pathway LHbRMTgUnitSpec::PathwayOf(const BaseCons* rg) {
  const Layer* from = rg && rg->prjn ? rg->prjn->from.ptr() : nullptr;
  return from ? PathwayOfLayerName(from->name) : N_PATHWAYS;
}

void LHbRMTgUnitSpec::Compute_NetinInteg(LeabraUnit* u, LeabraNetwork* net, int thread_no) {
  const LeabraLayer* lay = net->LayerOfUnit(u);
  if (lay && lay->hard_clamped) return;
  if (net->NetinPerPrjn()) {
    float sum[N_PATHWAYS + 1] = {};
    for (int p = 0; p < u->recv.size; ++p) {
      LeabraRecvCons* rg = static_cast<LeabraRecvCons*>(u->recv.FastEl(p));
      rg->net_raw += rg->net_delta;
      rg->net_delta = 0.0f;
      sum[PathwayOf(rg)] += rg->net_raw;
    }
    const float mat = gains.matrix * (gains.matrix_td ? u->misc_1 - sum[MATRIX_IND] : sum[MATRIX_IND] - sum[MATRIX_DIR]);
    const float pdir = gains.patch_dir * (sum[NEG_PV] - sum[PATCH_DIR]);
    const float pind = gains.patch_ind * (sum[PATCH_IND] - sum[POS_PV]);
    u->net_raw = gains.all * (std::max(0.0f, pdir) + std::max(0.0f, mat) + std::max(0.0f, pind));
  }
  if (net->inhib_cons_used) {
    u->g_i_raw += u->g_i_delta;
    if (act_fun == SPIKE) {
      u->g_i_syn = std::max(u->g_i_syn, 0.0f);
      Compute_NetinInteg_Spike_i(u, net);
    } else u->g_i_syn = std::max(0.0f, u->g_i_syn + dt.net * (u->g_i_raw - u->g_i_syn));
  } else {
    u->g_i_syn = u->g_i_raw = 0.0f;
  }
  float tot = u->net_raw;
  if (u->bias.size > 0 && u->bias.OwnCons() && u->bias.NConVars() > 0) tot += u->bias.OwnCn(0, BaseCons::WT) * u->bias_scale;
  if (const LeabraLayerSpec* ls = lay ? lay->GetLeabraLayerSpec() : nullptr) {
    if (u->HasExtFlag(Unit::EXT)) tot += ls->clamp.gain * u->ext;
    else if (u->HasExtFlag(Unit::TARG)) tot += ls->clamp.minus_targ_gain * u->targ;
  }
  if (net->ti_mode) tot += u->net_ctxt;   // the context input itself; no deep-layer drive here
  u->net_delta = 0.0f;
  u->g_i_delta = 0.0f;
  if (act_fun == SPIKE) {
    u->net = std::max(tot, 0.0f);
    Compute_NetinInteg_Spike_e(u, net);
  } else u->net = std::max(0.0f, u->net + dt.net * (tot - u->net));
  if (noise_type == NETIN_NOISE && noise.type != Random::NONE && net->cycle >= 0) u->net += Compute_Noise(u, net);
  u->i_thr = Compute_IThresh(u, net);
}

void LHbRMTgUnitSpec::PostSettle(LeabraUnit* u, LeabraNetwork* net) {
  inherited::PostSettle(u, net);
  if (!gains.matrix_td || net->phase != LeabraNetwork::PLUS_PHASE) return;
  float ind = 0.0f;
  for (int p = 0; p < u->recv.size; ++p) {
    const LeabraRecvCons* rg = static_cast<const LeabraRecvCons*>(u->recv.FastEl(p));
    if (PathwayOf(rg) == MATRIX_IND) ind += rg->net_raw;
  }
  u->misc_1 = ind;
}

bool LHbRMTgUnitSpec::CheckConfig_Unit(Unit* un, bool quiet) {
  if (!inherited::CheckConfig_Unit(un, quiet)) return false;
  bool rval = true;
  if (Network* net = un->own_net()) net->SetNetFlag(Network::NETIN_PER_PRJN);   // per-pathway sums need it
  bool found[N_PATHWAYS + 1] = {};
  for (int p = 0; p < un->recv.size; ++p) found[PathwayOf(un->recv.FastEl(p))] = true;
  taMisc::CheckError(!found[PATCH_DIR], quiet, rval,
                     "did not find VS Patch Direct recv projection -- searches for Patch and *not* Ind in layer name");
  taMisc::CheckError(!found[PATCH_IND], quiet, rval,
                     "did not find VS Patch Indirect recv projection -- searches for Patch and Ind in layer name");
  taMisc::CheckError(!found[POS_PV], quiet, rval,
                     "did not find PV Positive recv projection -- searches for PosPV in layer name");
  taMisc::CheckError(!found[NEG_PV], quiet, rval,
                     "did not find PV Negative recv projection -- searches for NegPV in layer name");
  return rval;
}

void LHbRMTgUnitSpec::HelpConfig() {
  taMisc::Confirm(
      "LHbRMTgUnitSpec Computation:\n"
      "Computes dopamine dips as positive activations from the VS matrix (direct and indirect), the VS patch "
      "direct and indirect pathways and the positive and negative primary value (PV) inputs: patch direct "
      "against negative PV, patch indirect against positive PV, and the matrix pathway (optionally as the fall of "
      "its indirect input since the previous trial), each rectified, summed and scaled by the gains.\n\n"
      "LHbRMTgUnitSpec Configuration:\n"
      "The receiving connections are standard ones without learning; the inputs are told apart by the names of "
      "their sending layers (Patch, Ind, Matrix, NoGo, PosPV, NegPV). The net input is computed per projection "
      "(the check turns this on for the network). The VTA layer reads this layer through a MarkerConSpec "
      "projection.");
}

namespace {
const char* kOpts = "EXT_spec MEMB_IN_GPMENU SCOPE_Network DEF_CHILD_children DEF_CHILDNAME_Sub_Specs CAT_Spec "
                    "UAE_IN_PROGRAM EXPAND CAT_Leabra";
}

TA_TYPE_REG(LHbRMTgGains, SpecMemberBase, "gain parameters for the LHbRMTg inputs", "INLINE CAT_Leabra") {
  reg.Member(&LHbRMTgGains::all, "all", "MIN_0", "final overall gain on everything");
  reg.Member(&LHbRMTgGains::patch_dir, "patch_dir", "MIN_0", "VS patch direct pathway versus negative PV outcomes");
  reg.Member(&LHbRMTgGains::patch_ind, "patch_ind", "MIN_0", "VS patch indirect pathway versus positive PV outcomes");
  reg.Member(&LHbRMTgGains::matrix, "matrix", "MIN_0", "VS gain on matrix pathway");
  reg.Member(&LHbRMTgGains::matrix_td, "matrix_td", "",
             "compute temporal derivative over matrix pos inputs to produce a dip when LV values go down (misc_1 "
             "holds the prior trial's indirect input); otherwise the matrix term is indirect (NoGo) minus direct (Go)");
}

TA_TYPE_REG(LHbRMTgUnitSpec, LeabraUnitSpec,
            " combined lateral habenula and RMTg units -- receives from Patch and Matrix Direct and Indirect "
            "pathways, along with primary value (PV) positive and negative valence drivers, and computes dopamine dip "
            "signals, represented as positive activations in these units, which are then translated into dips "
            "through a projection to the VTALayerSpec",
            kOpts) {
  reg.Member(&LHbRMTgUnitSpec::gains, "gains", "",
             "gain parameters (multiplicative constants) for various sources of inputs");
  reg.Method(&LHbRMTgUnitSpec::HelpConfig, "HelpConfig", "BUTTON CAT_Structure",
             "get help message for configuring this spec");
}
