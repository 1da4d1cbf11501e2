#include "LeabraLayerSpec.h"

#include "LeabraLayer.h"
#include "LeabraUnGpData.h"
#include "LeabraNetwork.h"
#include "LeabraUnit.h"

#include <algorithm>
#include <limits>

TA_SPECPTR_REG(LeabraLayerSpec)

void LeabraLayerSpec::Initialize() {
  min_obj_type = LeabraLayer::StatTypeDef();
  inhib_group = ENTIRE_LAYER;
}

namespace {

// the leaves of one access unit: the whole layer, or unit group gpidx (groups are laid out
// one after another in leaf order, virtual or not)
void GroupRange(const LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx, int& st, int& n) {
  if (acc_md == Layer::ACC_GP && lay->unit_groups) {
    n = lay->un_geom.n;
    st = gpidx * n;
    if (st + n > lay->units.leaves) n = std::max(0, lay->units.leaves - st);
  } else {
    st = 0;
    n = lay->units.leaves;
  }
}

}  // namespace

void LeabraLayerSpec::Compute_NetinStats(LeabraLayer* lay, LeabraNetwork* net) {
  if (lay->hard_clamped) return;
  if (inhib_group == ENTIRE_LAYER || !lay->unit_groups) {
    Compute_NetinStats_ugp(lay, Layer::ACC_LAY, 0, lay, net);
    return;
  }
  const int st = LayerStatsStartUnitIdx();
  lay->netin.InitVals();
  lay->i_thrs.InitVals();
  lay->netin_top_k.InitVals();
  const int n_gps = lay->gp_geom.n;
  const int per = lay->un_geom.n;
  for (int g = 0; g < n_gps; ++g) {
    LeabraUnGpData* gd = lay->UnGpData(g);
    if (!gd) continue;
    Compute_NetinStats_ugp(lay, Layer::ACC_GP, g, gd, net);
    lay->netin.UpdtFmAvgMax(gd->netin, per - st, g);
    lay->i_thrs.UpdtFmAvgMax(gd->i_thrs, per - st, g);
    lay->netin_top_k.UpdtFmAvgMax(gd->netin_top_k, 1, g);
  }
  lay->netin.CalcAvg(lay->units.leaves - st * n_gps);
  lay->i_thrs.CalcAvg(lay->units.leaves - st * n_gps);
  lay->netin_top_k.CalcAvg(n_gps);
}

void LeabraLayerSpec::Compute_ApplyInhib(LeabraLayer* lay, LeabraNetwork* net) {
  if (lay->hard_clamped && net->cycle >= 0) return;
  if (inhib_group != ENTIRE_LAYER && lay->unit_groups) {
    for (int g = 0; g < lay->gp_geom.n; ++g)
      if (LeabraUnGpData* gd = lay->UnGpData(g)) Compute_ApplyInhib_ugp(lay, Layer::ACC_GP, g, gd, net);
  } else {
    Compute_ApplyInhib_ugp(lay, Layer::ACC_LAY, 0, lay, net);
  }
}

void LeabraLayerSpec::Compute_NetinStats_ugp(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx,
                                             LeabraInhib* thr, LeabraNetwork* net) {
  const int st = LayerStatsStartUnitIdx();
  const float lowest = -std::numeric_limits<float>::max();
  thr->netin.avg = 0.0f;
  thr->netin.max = lowest;
  thr->i_thrs.avg = 0.0f;
  thr->i_thrs.max = lowest;
  int g0, n;
  GroupRange(lay, acc_md, gpidx, g0, n);
  for (int i = st; i < n; ++i) {
    LeabraUnit* u = static_cast<LeabraUnit*>(lay->units.Leaf(g0 + i));
    if (u->lesioned()) continue;
    thr->netin.UpdtVals(u->net, i);
    thr->i_thrs.UpdtVals(u->i_thr, i);
  }
  thr->netin.CalcAvg(n - st);
  thr->i_thrs.CalcAvg(n - st);
  if (thr->netin_top_k.cmpt) {
    thr->netin_top_k.InitVals();
    const int k = thr->kwta.k;
    KwtaSortBuff* act = lay->SortBuff(acc_md, KwtaSortBuff_List::ACTIVE);
    if (k >= 1 && act && act->Size(gpidx) == k) {
      for (int j = 0; j < k; ++j) thr->netin_top_k.UpdtVals(act->Un(j, gpidx)->net, j);
      thr->netin_top_k.CalcAvg(k);
    }
  }
}

void LeabraLayerSpec::Compute_Inhib_FfFb(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx, LeabraInhib* thr,
                                         LeabraNetwork* net, LeabraInhibSpec& is) {
  const float ffi = thr->netin.avg > is.ff0 ? (thr->netin.avg - is.ff0) * is.ff : 0.0f;
  thr->kwta.ffi = ffi;
  const float fb_new = thr->acts.avg * is.fb;
  if (is.up_immed && fb_new > thr->kwta.fbi) thr->kwta.fbi = fb_new;
  else thr->kwta.fbi = is.dt * fb_new + (1.0f - is.dt) * thr->kwta.fbi;
  thr->kwta.k_ithr = thr->kwta.k1_ithr = 0.0f;
  thr->i_val.kwta =
      is.gi * (is.prv_phs_ff * thr->kwta.prv_phs_ffi + is.prv_trl_ff * thr->kwta.prv_trl_ffi + ffi + thr->kwta.fbi);
}

void LeabraLayerSpec::Compute_ApplyInhib_ugp(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx, LeabraInhib* thr,
                                             LeabraNetwork* net) {
  const float g = thr->i_val.g_i;
  const bool pooled = unit_gp_inhib.on && inhib_group != ENTIRE_LAYER && lay->unit_groups;
  const float g_eff = pooled ? g * unit_gp_inhib.self_g : g;
  const bool fffb = inhib.type == LeabraInhibSpec::FF_FB_INHIB;
  int g0, n;
  GroupRange(lay, acc_md, gpidx, g0, n);
  for (int i = 0; i < n; ++i) {
    LeabraUnit* u = static_cast<LeabraUnit*>(lay->units.Leaf(g0 + i));
    if (u->lesioned()) continue;
    if (fffb) u->g_i_self = inhib.dt * inhib.self_fb * u->act_eq + (1.0f - inhib.dt) * u->g_i_self;
    const float part = (thr->kwta.tie_brk == 1 && u->i_thr < thr->kwta.k_ithr) ? g * thr->kwta.eff_loser_gain : g_eff;
    u->gc.i = part + u->g_i_syn + u->g_i_self;
  }
}

TypeDef* LeabraLayerSpec::UnGpDataType() { return LeabraUnGpData::StatTypeDef(); }

void LeabraLayerSpec::InitLinks() {
  inherited::InitLinks();
  children.SetBaseType(LeabraLayerSpec::StatTypeDef());
  children.el_typ = GetTypeDef();
}

void LeabraLayerSpec::Copy_(const LeabraLayerSpec& cp) {
  inhib_group = cp.inhib_group;
  inhib = cp.inhib;
  kwta = cp.kwta;
  gp_kwta = cp.gp_kwta;
  lay_gp_inhib = cp.lay_gp_inhib;
  unit_gp_inhib = cp.unit_gp_inhib;
  clamp = cp.clamp;
  decay = cp.decay;
  cos_diff_lrate = cp.cos_diff_lrate;
  ct_inhib_mod = cp.ct_inhib_mod;
  tie_brk = cp.tie_brk;
  adapt_i = cp.adapt_i;
  abs_net_adapt = cp.abs_net_adapt;
}

void LeabraLayerSpec::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  unit_gp_inhib.UpdateAfterEdit_NoGui();
  // older projects kept group inhibition inside the kWTA records
  if (kwta.gp_i) {
    SetUnique("lay_gp_inhib", true);
    lay_gp_inhib.gp_g = kwta.gp_g;
    kwta.gp_g = 0.0f;
    lay_gp_inhib.on = true;
    kwta.gp_i = false;
  }
  if (gp_kwta.gp_i) {
    SetUnique("unit_gp_inhib", true);
    unit_gp_inhib.gp_g = gp_kwta.gp_g;
    gp_kwta.gp_g = 0.0f;
    unit_gp_inhib.on = true;
    gp_kwta.gp_i = false;
  }
}

TA_TYPE_REG(LeabraLayerSpec, LayerSpec, "Leabra layer specs, computes inhibitory input for all units in layer",
            "EXT_spec MEMB_IN_GPMENU SCOPE_Network DEF_CHILD_children DEF_CHILDNAME_Sub_Specs CAT_Spec "
            "UAE_IN_PROGRAM EXPAND STEM_BASE CAT_Leabra") {
  reg.Enum<LeabraLayerSpec::InhibGroup>("InhibGroup", {
      {"ENTIRE_LAYER", 0, "treat entire layer as one inhibitory group (even if subgroups exist)"},
      {"UNIT_GROUPS", 1, "treat sub-groups of units within the layer as separate inhibitory groups"},
      {"LAY_AND_GPS", 2, "compute inhibition at both the layer and unit group level; a group gets the max of the two"}});
  reg.Member(&LeabraLayerSpec::inhib_group, "inhib_group", "CAT_Activation", "what to consider the inhibitory group (layer or unit subgroups, or both)");
  reg.Member(&LeabraLayerSpec::inhib, "inhib", "CAT_Activation", "how to compute inhibition -- for kwta modes, a single global inhibition value is computed for the entire layer");
  reg.Member(&LeabraLayerSpec::kwta, "kwta", "CONDSHOW_OFF_inhib_group:UNIT_GROUPS CAT_Activation", "desired activity level over entire layer (NOTE: used to set expected activity and act_avg values for ff_fb and unit_inhib)");
  reg.Member(&LeabraLayerSpec::gp_kwta, "gp_kwta", "CONDSHOW_OFF_inhib_group:ENTIRE_LAYER CAT_Activation", "desired activity level for units within unit groups (not for ENTIRE_LAYER)");
  reg.Member(&LeabraLayerSpec::lay_gp_inhib, "lay_gp_inhib", "CAT_Activation", "inhibition computed across layers within layer groups -- only applicable if the layer actually lives in a subgroup with other layers");
  reg.Member(&LeabraLayerSpec::unit_gp_inhib, "unit_gp_inhib", "CONDSHOW_ON_inhib_group:UNIT_GROUPS CAT_Activation", "inhibition computed across unit groups within the layer");
  reg.Member(&LeabraLayerSpec::clamp, "clamp", "CAT_Activation", "how to clamp external inputs to units (hard vs. soft)");
  reg.Member(&LeabraLayerSpec::decay, "decay", "CAT_Activation", "decay of activity state vars between trials and phases");
  reg.Member(&LeabraLayerSpec::cos_diff_lrate, "cos_diff_lrate", "CAT_Learning", "learning rate modulation by the layer's cosine difference between plus and minus phase activity");
  reg.Member(&LeabraLayerSpec::ct_inhib_mod, "ct_inhib_mod", "", "layer-level inhibitory modulation parameters, to be used instead of network-level values where needed");
  reg.Member(&LeabraLayerSpec::tie_brk, "tie_brk", "CAT_Activation", "break ties when all the units in the layer have similar netinputs");
  reg.Member(&LeabraLayerSpec::adapt_i, "adapt_i", "CAT_Activation", "adapt the inhibition: either the kwta point or g_bar.i");
  reg.Member(&LeabraLayerSpec::abs_net_adapt, "abs_net_adapt", "CAT_Learning", "adapt absolute netinput values (must call AbsRelNetin functions, not automatic)");
}
