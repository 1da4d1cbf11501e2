/*
 * Runs a layer whose unit groups act as stripes, either all Go or all NoGo, and lets an
 * SNr/thalamus layer decide when each stripe gates. Compute_NetinStats scales the net inputs;
 * Compute_CycleStats then copies the gating outcome into the stripe's PBWMUnGpData, saves, zeroes
 * or restores activations, and turns dopamine into a learning signal. The activation at gating is
 * kept in act_mid and act_m2, and the learning trace is recorded on the connections at that
 * moment. Partner layers are expected earlier in the layer list, which CheckConfig_Layer tests.
 */
#include "MatrixLayerSpec.h"

#include <limits>

#include "LeabraLayer.h"
#include "LeabraNetwork.h"
#include "LeabraRecvCons.h"
#include "LeabraUnit.h"
#include "LeabraUnitSpec.h"
#include "MarkerConSpec.h"
#include "MatrixConSpec.h"
#include "MatrixUnitSpec.h"
#include "PBWMUnGpData.h"
#include "PFCLayerSpec.h"
#include "Projection.h"

// go_nogo and gating_type are set here and not in Defaults_init, so that restoring the defaults
// leaves the layer's role in the circuit as it was.
void MatrixLayerSpec::Initialize() {
  go_nogo = GO;
  gating_type = SNrThalLayerSpec::MNT;
  Defaults_init();
}

void MatrixLayerSpec::Defaults_init() {
  inhib_group = UNIT_GROUPS;
  inhib.type = LeabraInhibSpec::FF_FB_INHIB;
  inhib.kwta_pt = 0.6f;
  inhib.gi = 2.0f;
  inhib.ff = 1.0f;
  inhib.fb = 0.0f;
  inhib.self_fb = 0.4f;
  inhib.ff0 = 0.05f;
  gp_kwta.k_from = KWTASpec::USE_PCT;
  gp_kwta.pct = 0.15f;
  lay_gp_inhib.on = false;
  lay_gp_inhib.gp_g = 1.0f;
  unit_gp_inhib.on = false;
  unit_gp_inhib.gp_g = 1.0f;
  // CheckConfig_Layer sets these two to 0 again, so a value entered by hand lasts until the next
  // check.
  decay.phase = 0.0f;
  decay.phase2 = 0.0f;
  ct_inhib_mod.use_sin = true;
  ct_inhib_mod.burst_i = 0.0f;
  ct_inhib_mod.trough_i = 0.0f;
  tie_brk.on = false;
  tie_brk.diff_thr = 0.2f;
  tie_brk.thr_gain = 0.005f;
  tie_brk.loser_gain = 1.0f;
}

void MatrixLayerSpec::Defaults_impl() {
  inherited::Defaults_impl();
  matrix.da_gain = 0.1f;
  matrix.nogo_inhib = 0.4f;
  matrix.nogo_deep_gain = 0.5f;
  Defaults_init();
}

void MatrixLayerSpec::Copy_(const MatrixLayerSpec& cp) {
  go_nogo = cp.go_nogo;
  gating_type = cp.gating_type;
  matrix = cp.matrix;
  go_nogo_gain = cp.go_nogo_gain;
}

TypeDef* MatrixLayerSpec::UnGpDataType() { return PBWMUnGpData::StatTypeDef(); }

LeabraLayer* MatrixLayerSpec::SNrThalLayer(LeabraLayer* lay) {
  int prjn_idx = -1;
  return FindLayerFmSpec(lay, prjn_idx, SNrThalLayerSpec::StatTypeDef());
}

// snr_st_idx receives the SNrThal stripe that belongs to stripe 0 here. A null layer or a negative
// index means that there is no partner, and callers have to test both.
LeabraLayer* MatrixLayerSpec::SNrThalStartIdx(LeabraLayer* lay, int& snr_st_idx, int& n_in, int& n_mnt, int& n_out,
                                              int& n_mnt_out, int& n_out_mnt) {
  return SNrThalLayerSpec::PartnerStartIdx(this, lay, gating_type, snr_st_idx, n_in, n_mnt, n_out, n_mnt_out,
                                           n_out_mnt);
}

// --- net-input modulation

void MatrixLayerSpec::MultNetin(LeabraLayer* lay, int gpidx, float mult, LeabraNetwork* net) {
  LeabraUnitSpec* us = static_cast<LeabraUnitSpec*>(lay->GetUnitSpec());
  const LeabraLayer::GroupUnits gu = lay->UnitsOf(net, Layer::ACC_GP, gpidx);
  for (int i = 0; i < gu.n; ++i) {
    LeabraUnit* u = gu[i];
    if (u->lesioned()) continue;
    u->net *= mult;
    // The threshold inhibition is derived from the net input, so it has to follow the scaling;
    // otherwise inhibition would still be set from the unscaled value.
    u->i_thr = us->Compute_IThresh(u, net);
  }
}

// Uses the average activity of the NoGo stripe with the same index: with nogo_inhib 0.4 and an
// average of 0.5 the result is 0.2. The cap at 1 keeps the multiplier 1 - nogo in
// Compute_GoNetinMods from going negative, which would reverse the sign of the net input.
float MatrixLayerSpec::Compute_NoGoInhibGo_ugp(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx,
                                               LeabraNetwork* net) {
  if (matrix.nogo_inhib == 0.0f) return 0.0f;
  int prjn_idx = -1;
  LeabraLayer* nogo = FindLayerFmSpec(lay, prjn_idx, MatrixLayerSpec::StatTypeDef());
  PBWMUnGpData* ng = SNrThalLayerSpec::StripeData(nogo, gpidx);   // null past a smaller NoGo layer
  if (!ng) return 0.0f;
  return std::min(1.0f, matrix.nogo_inhib * ng->acts.avg);
}

// All or nothing: a stripe whose mnt_count is exactly 1 gets the full refract_inhib, and any other
// count gives 0.
float MatrixLayerSpec::Compute_RefractInhib_ugp(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx,
                                                LeabraNetwork* net) {
  if (matrix.refract_inhib == 0.0f) return 0.0f;
  PBWMUnGpData* r = SNrThalLayerSpec::StripeData(lay, gpidx);
  return (r && r->mnt_count == 1) ? matrix.refract_inhib : 0.0f;
}

void MatrixLayerSpec::Compute_GoNetinMods(LeabraLayer* lay, LeabraNetwork* net) {
  for (int g = 0; g < lay->gp_geom.n; ++g) {
    PBWMUnGpData* r = SNrThalLayerSpec::StripeData(lay, g);
    if (!r) continue;
    const float nogo = Compute_NoGoInhibGo_ugp(lay, Layer::ACC_GP, g, net);
    const float refract = Compute_RefractInhib_ugp(lay, Layer::ACC_GP, g, net);
    r->nogo_inhib = nogo;
    r->refract_inhib = refract;
    // The two reductions combine as a product, so 0.2 from NoGo and 0.5 refractory leave 0.8 * 0.5
    // = 0.4 of the net input. A multiplier of exactly 1 skips the pass over the units.
    const float mult = (nogo > 0.0f ? 1.0f - nogo : 1.0f) * (refract > 0.0f ? 1.0f - refract : 1.0f);
    if (mult == 1.0f) continue;
    MultNetin(lay, g, mult, net);
  }
}

// Excites a NoGo stripe by the context activity of the PFC stripe with the same index. An average
// of 0.3 with nogo_deep_gain 0.5 gives 0.15, and the net input is then multiplied by 1.15.
float MatrixLayerSpec::Compute_NoGoDeepGain_ugp(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx,
                                                LeabraNetwork* net) {
  if (matrix.nogo_deep_gain == 0.0f) return 0.0f;
  int prjn_idx = -1;
  LeabraLayer* pfc = FindLayerFmSpec(lay, prjn_idx, PFCLayerSpec::StatTypeDef());
  if (!pfc || prjn_idx < 0 || prjn_idx >= lay->projections.size) return 0.0f;
  if (!MarkerConSpec::IsMarker(lay->projections.FastEl(prjn_idx)->GetConSpec())) return 0.0f;
  PBWMUnGpData* pg = SNrThalLayerSpec::StripeData(pfc, gpidx);   // null past a smaller PFC layer
  if (!pg) return 0.0f;
  return matrix.nogo_deep_gain * pg->acts_ctxt.avg;
}

void MatrixLayerSpec::Compute_NoGoNetinMods(LeabraLayer* lay, LeabraNetwork* net) {
  for (int g = 0; g < lay->gp_geom.n; ++g) {
    PBWMUnGpData* r = SNrThalLayerSpec::StripeData(lay, g);
    if (!r) continue;
    const float gain = Compute_NoGoDeepGain_ugp(lay, Layer::ACC_GP, g, net);
    r->nogo_deep = gain;
    // The second test drops gains too small to change 1 in float arithmetic, such as 1e-9, and
    // saves a pass that would alter nothing.
    if (gain > 0.0f && 1.0f + gain != 1.0f) MultNetin(lay, g, 1.0f + gain, net);
  }
}

// The modulation has to come before the inherited call, so that the statistics are taken from the
// scaled net inputs.
void MatrixLayerSpec::Compute_NetinStats(LeabraLayer* lay, LeabraNetwork* net) {
  if (lay->unit_groups) {
    if (go_nogo == GO) Compute_GoNetinMods(lay, net);
    else Compute_NoGoNetinMods(lay, net);
  }
  inherited::Compute_NetinStats(lay, net);
}

// --- gating activations

void MatrixLayerSpec::Compute_PreGatingAct_ugp(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx,
                                               LeabraNetwork* net) {
  // Runs on the cycles before the gating window opens and clears what the previous trial left in
  // the two saved activations.
  const LeabraLayer::GroupUnits gu = lay->UnitsOf(net, acc_md, gpidx);
  for (int i = 0; i < gu.n; ++i) {
    LeabraUnit* u = gu[i];
    if (u->lesioned()) continue;
    u->act_m2 = u->act_mid = 0.0f;
  }
}

void MatrixLayerSpec::Compute_GoGatingAct_ugp(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx,
                                              LeabraNetwork* net) {
  // a testing trial records no trace: it would otherwise be learned from at the next training step
  const bool record = net->train_mode != Network::TEST;
  const LeabraLayer::GroupUnits gu = lay->UnitsOf(net, acc_md, gpidx);
  for (int i = 0; i < gu.n; ++i) {
    LeabraUnit* u = gu[i];
    if (u->lesioned()) continue;
    // Saves the activation of the gating cycle. Compute_ShowGatingAct_ugp puts act_mid back into
    // the live activations after the window, so this has to happen in testing trials too, ahead of
    // the test of record.
    u->act_mid = u->act_m2 = u->act_eq;
    if (!record) continue;
    for (int g = 0; g < u->recv.size; ++g) {
      RecvCons* cg = u->recv.FastEl(g);
      // Connections with another kind of spec give a null cast and are passed over. For the rest,
      // Compute_NTr has to run now, while act_eq still holds the activation at gating.
      MatrixConSpec* cs = dynamic_cast<MatrixConSpec*>(cg->GetConSpec());
      if (cs) cs->Compute_NTr(static_cast<LeabraRecvCons*>(cg), u, net);
    }
  }
}

void MatrixLayerSpec::Compute_NoGatingRecAct_ugp(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx,
                                                 LeabraNetwork* net) {
  const LeabraLayer::GroupUnits gu = lay->UnitsOf(net, acc_md, gpidx);
  for (int i = 0; i < gu.n; ++i) {
    LeabraUnit* u = gu[i];
    if (u->lesioned()) continue;
    // Overwritten on each cycle of the open window, so a stripe that does not fire ends up with
    // its activation from the cycle before max_cycle in act_m2.
    u->act_m2 = u->act_eq;
  }
}

void MatrixLayerSpec::Compute_NoGatingZeroAct_ugp(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx,
                                                  LeabraNetwork* net) {
  const LeabraLayer::GroupUnits gu = lay->UnitsOf(net, acc_md, gpidx);
  for (int i = 0; i < gu.n; ++i) {
    LeabraUnit* u = gu[i];
    if (u->lesioned()) continue;
    // act_mid is zeroed too, since Compute_ShowGatingAct_ugp copies it back on later cycles and
    // the stripe has to stay silent. act_m2 is left alone and still holds the activation from
    // before the window closed.
    u->act_mid = u->act_eq = u->act_nd = u->act = u->act_lrn = u->da = 0.0f;
  }
}

void MatrixLayerSpec::Compute_ShowGatingAct_ugp(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx,
                                                LeabraNetwork* net) {
  PBWMUnGpData* r = SNrThalLayerSpec::StripeData(lay, gpidx);
  const bool cont_mnt = r && r->mnt_count > 0;
  const LeabraLayer::GroupUnits gu = lay->UnitsOf(net, acc_md, gpidx);
  for (int i = 0; i < gu.n; ++i) {
    LeabraUnit* u = gu[i];
    if (u->lesioned()) continue;
    // act_mid holds the activation at gating for a stripe that fired and 0 for one that did not,
    // so one routine serves both outcomes.
    u->act_eq = u->act_nd = u->act = u->act_lrn = u->act_mid;
    u->da = 0.0f;
    // Learning in MatrixConSpec chooses between mnt_decay and no_mnt_decay by this flag, so it is
    // also cleared when the stripe is not in maintenance.
    u->SetUnitFlagState(Unit::LEARN, cont_mnt);
  }
}

void MatrixLayerSpec::Compute_GatingActs_ugp(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx,
                                             LeabraNetwork* net) {
  int snr_st, n_in, n_mnt, n_out, n_mnt_out, n_out_mnt;
  LeabraLayer* snr = SNrThalStartIdx(lay, snr_st, n_in, n_mnt, n_out, n_mnt_out, n_out_mnt);
  if (!snr || snr_st < 0) return;
  PBWMUnGpData* s = SNrThalLayerSpec::StripeData(snr, snr_st + gpidx);
  PBWMUnGpData* r = SNrThalLayerSpec::StripeData(lay, gpidx);
  if (!s || !r) return;   // a stripe past the end of the SNr/thalamus layer gates nothing
  // Copied ahead of the steps below, because Compute_ShowGatingAct_ugp reads the maintenance count
  // from this layer's own stripe data.
  r->CopyPBWMData(*s);
  const SNrThalMiscSpec& win = static_cast<SNrThalLayerSpec*>(snr->GetLeabraLayerSpec())->snrthal;
  const int c = net->ct_cycle;
  // Picks the step from the cycle and the gating state. Take a window of 15 to 20: cycles up to 14
  // clear the saved values. A stripe firing at 17 has act_m2 recorded at 15 and 16, is captured at
  // 17, runs on untouched through 20 and is restored from 21. A stripe that does not fire is
  // recorded from 15 to 19, zeroed at 20 and held at 0 from 21.
  if (c < win.min_cycle) {
    Compute_PreGatingAct_ugp(lay, acc_md, gpidx, net);
  } else if (s->go_fired_trial) {
    if (s->go_fired_now) Compute_GoGatingAct_ugp(lay, acc_md, gpidx, net);
    else if (c > win.max_cycle) Compute_ShowGatingAct_ugp(lay, acc_md, gpidx, net);
  } else if (c < win.max_cycle) {
    Compute_NoGatingRecAct_ugp(lay, acc_md, gpidx, net);
  } else if (c == win.max_cycle) {
    Compute_NoGatingZeroAct_ugp(lay, acc_md, gpidx, net);
  } else {
    Compute_ShowGatingAct_ugp(lay, acc_md, gpidx, net);
  }
}

void MatrixLayerSpec::Compute_GatingActs(LeabraLayer* lay, LeabraNetwork* net) {
  if (!lay->unit_groups) return;
  for (int g = 0; g < lay->gp_geom.n; ++g) Compute_GatingActs_ugp(lay, Layer::ACC_GP, g, net);
}

// Rewrites dav and sev in place, although a sender need not renew them between calls. da_track_
// therefore keeps the last raw value beside the last value written here. With da_gain 0.1 and a
// raw value of 1, dav becomes 0.1; on the next cycle it still equals the written 0.1, so the raw 1
// is used again instead of 0.1 * 0.1 = 0.01.
void MatrixLayerSpec::Compute_LearnDaVal(LeabraLayer* lay, LeabraNetwork* net) {
  DaTrack& tk = da_track_[lay];
  const int n = lay->units.leaves;
  // A new layer entry or a changed number of units starts the tracking over. NaN equals nothing,
  // itself included, so the first comparison for each unit takes the incoming value as raw.
  if ((int)tk.raw_da.size() != n) {
    tk.raw_da.assign(n, 0.0f);
    tk.raw_se.assign(n, 0.0f);
    tk.wr_da.assign(n, std::numeric_limits<float>::quiet_NaN());   // nothing written yet: every value is fresh
    tk.wr_se.assign(n, std::numeric_limits<float>::quiet_NaN());
  }
  const LeabraLayer::GroupUnits gu = lay->UnitsOf(net, Layer::ACC_LAY, 0);
  for (int i = 0; i < gu.n; ++i) {
    LeabraUnit* u = gu[i];
    if (u->lesioned()) continue;
    // a value other than the one written here last came from a sender (or the trial reset)
    if (!(u->dav == tk.wr_da[i])) tk.raw_da[i] = u->dav;
    if (!(u->sev == tk.wr_se[i])) tk.raw_se[i] = u->sev;
    float sev, dav;
    if (go_nogo == GO) {
      sev = matrix.se_gain * tk.raw_se[i];
      // Serotonin works against dopamine. With da_gain 0.1, raw dopamine 2, se_gain 0.5 and raw
      // serotonin 0.2, sev is 0.1 and dav is 0.2 - 0.1 = 0.1.
      dav = matrix.da_gain * tk.raw_da[i] - sev;
      if (go_nogo_gain.on) dav *= dav >= 0.0f ? go_nogo_gain.go_p : go_nogo_gain.go_n;
    } else {
      // The signs are reversed for NoGo: the same inputs give sev -0.1 and dav -0.2 + 0.1 = -0.1,
      // so a signal that strengthens Go weakens NoGo.
      sev = -(matrix.se_gain * tk.raw_se[i]);
      dav = -(matrix.da_gain * tk.raw_da[i]) - sev;
      if (go_nogo_gain.on) dav *= dav >= 0.0f ? go_nogo_gain.nogo_p : go_nogo_gain.nogo_n;
    }
    // The stored copies have to be exactly what goes into the unit, since the next call compares
    // them for equality.
    u->sev = tk.wr_se[i] = sev;
    u->dav = tk.wr_da[i] = dav;
  }
}

void MatrixLayerSpec::Compute_CycleStats(LeabraLayer* lay, LeabraNetwork* net) {
  // Gating changes the activations, so it goes before the inherited statistics, which then see the
  // zeroed or restored values.
  Compute_GatingActs(lay, net);
  Compute_LearnDaVal(lay, net);
  inherited::Compute_CycleStats(lay, net);
}

void MatrixLayerSpec::Init_Weights(LeabraLayer* lay, LeabraNetwork* net) {
  inherited::Init_Weights(lay, net);
  // Drops the raw values of the last run; the next Compute_LearnDaVal then treats what it finds in
  // the units as fresh.
  da_track_.erase(lay);
  lay->SetUserData("tonic_da", Variant(0.0f), false);
}

void MatrixLayerSpec::NameMatrixUnits(LeabraLayer* lay, LeabraNetwork* net) {
  if (!lay) return;
  const char* nm = gating_type == SNrThalLayerSpec::INPUT     ? "i"
                   : gating_type == SNrThalLayerSpec::MNT     ? "m"
                   : gating_type == SNrThalLayerSpec::OUTPUT  ? "o"
                   : gating_type == SNrThalLayerSpec::MNT_OUT ? "mo"
                   : gating_type == SNrThalLayerSpec::OUT_MNT ? "om"
                                                              : "";
  FOREACH_LEAF(Unit, u, lay->units) {
    if (!u->lesioned()) u->name = nm;
  }
}

// Repairs some settings as well as testing them: the decay values, maxda and symmetric weight
// limits are corrected in place. The two order checks near the end do not return at once, so both
// can be reported in one run.
bool MatrixLayerSpec::CheckConfig_Layer(Layer* ly, bool quiet) {
  if (!inherited::CheckConfig_Layer(ly, quiet)) return false;
  LeabraLayer* lay = static_cast<LeabraLayer*>(ly);
  Network* net = lay->own_net;
  bool rval = true;
  decay.phase = 0.0f;
  decay.phase2 = 0.0f;
  if (taMisc::CheckError(!lay->unit_groups, quiet, rval,
                         "layer must have unit_groups = true (= stripes) (multiple are good for independent searching "
                         "of gating space!"))
    return false;
  MatrixUnitSpec* us = dynamic_cast<MatrixUnitSpec*>(lay->GetUnitSpec());
  if (taMisc::CheckError(!us, quiet, rval, "UnitSpec must be MatrixUnitSpec!")) return false;
  // Marks the members as this spec's own, so that a parent spec does not write its values over
  // them.
  us->SetUnique("g_bar", true);
  us->SetUnique("maxda", true);
  us->maxda.val = MaxDaSpec::NO_MAX_DA;
  us->UpdateAfterEdit();
  if (taMisc::CheckError(!us->bias_spec.SPtr(), quiet, rval, "Error: null bias spec in unit spec", us->name))
    return false;
  if (lay->units.leaves < 1) return false;
  Unit* u0 = lay->units.Leaf(0);
  // Looked up by name at run time. If the type is not found, no DA layer is recognised and its
  // order check is skipped.
  TypeDef* da_td = TypeDef::FindGlobalTypeName("PVLVDaLayerSpec");
  LeabraLayer* da_lay = nullptr;
  LeabraLayer* snr_lay = nullptr;
  LeabraLayer* nogo_lay = nullptr;
  for (int g = 0; g < u0->recv.size; ++g) {
    RecvCons* cg = u0->recv.FastEl(g);
    Projection* p = cg->prjn;
    if (!p || p->from.ptr() == lay) continue;
    Layer* fm = p->from.ptr();
    LeabraLayerSpec* fls =
        (fm && fm->InheritsFrom(LeabraLayer::StatTypeDef())) ? static_cast<LeabraLayer*>(fm)->GetLeabraLayerSpec()
                                                             : nullptr;
    ConSpec* cs = cg->GetConSpec();
    // Marker connections serve here to identify the partner layers, so they are sorted out before
    // the demand for a MatrixConSpec. If two partners are of the same kind, the later one counts.
    if (MarkerConSpec::IsMarker(cs)) {
      if (!fls) continue;
      if (da_td && fls->InheritsFrom(da_td)) da_lay = static_cast<LeabraLayer*>(fm);
      else if (fls->InheritsFrom(SNrThalLayerSpec::StatTypeDef())) snr_lay = static_cast<LeabraLayer*>(fm);
      else if (fls->InheritsFrom(MatrixLayerSpec::StatTypeDef())) nogo_lay = static_cast<LeabraLayer*>(fm);
      continue;
    }
    if (go_nogo != GO) continue;
    MatrixConSpec* mcs = dynamic_cast<MatrixConSpec*>(cs);
    if (taMisc::CheckError(!mcs, quiet, rval, "Receiving connections must be of type MatrixConSpec!")) return false;
    if (mcs->wt_limits.sym) {
      taMisc::CheckError(true, quiet, rval,
                         "requires recv connections to have wt_limits.sym=false, I just set it for you in spec:",
                         mcs->name, "(make sure this is appropriate for all layers that use this spec!)");
      mcs->SetUnique("wt_limits", true);
      mcs->wt_limits.sym = false;
      // The reset hides no other failure, since each failing test before this point has already
      // returned. The order checks come after the loop and so keep their result.
      rval = true;   // repaired: the report alone does not fail the check
    }
  }
  const int my_idx = net ? net->layers.FindLeafEl(lay) : -1;
  // a partner after this layer is read one cycle late: the circuit does not work, so the check fails
  if (da_lay && net && net->layers.FindLeafEl(da_lay) > my_idx) {
    taMisc::CheckError(true, quiet, rval,
                       "DA layer (PVLVDaLayerspec) layer must be *before* this layer in list of layers -- it is now "
                       "after, won't work!");
  }
  if (taMisc::CheckError(!snr_lay, quiet, rval,
                         "Could not find SNrThal layer -- must receive MarkerConSpec projection from one!"))
    return false;
  if (net && net->layers.FindLeafEl(snr_lay) > my_idx) {
    taMisc::CheckError(true, quiet, rval,
                       "SNrThallayer (SNrThalLayerSpec) layer must be *before* this layer in list of layers -- it "
                       "is now after, won't work!");
  }
  // Compute_NoGoInhibGo_ugp pairs the stripes by index, so the counts have to agree. A Go layer
  // without a NoGo partner passes.
  if (go_nogo == GO && nogo_lay &&
      taMisc::CheckError(nogo_lay->gp_geom.n != lay->gp_geom.n, quiet, rval,
                         "NoGo Matrix layer does not have same number of stripes as we do!"))
    return false;
  return rval;
}

void MatrixLayerSpec::HelpConfig() {
  taMisc::Confirm(
      "MatrixLayerSpec Configuration:\n"
      "- Each Matrix layer is all Go or all NoGo, with its stripes aligned one to one with those of the partner "
      "layer.\n"
      "- The wizard's PBWM button configures it (and the whole gating circuit).\n"
      "- Units must use a MatrixUnitSpec and must receive a dopamine signal in dav (from a dopamine layer through a "
      "MarkerConSpec projection, before this layer in the list of layers).\n"
      "- The layer must receive a MarkerConSpec projection from an SNrThal layer, which gives the final Go "
      "signal.\n"
      "- A Go layer receives MarkerConSpec connections from its NoGo layer and is inhibited in proportion to the "
      "average NoGo activity of each stripe.\n"
      "- All other receiving connections use a MatrixConSpec and learn from dopamine.\n"
      "- There must be as many stripes as in the PFC layer of the same gating type.");
}

TA_TYPE_REG(MatrixMiscSpec, SpecMemberBase, " misc specs for the matrix layer", "INLINE CAT_Leabra") {
  reg.Member(&MatrixMiscSpec::da_gain, "da_gain", "DEF_0:2 MIN_0",
             "overall gain for da modulation of matrix units for the purposes of learning (ONLY) -- bias da is set "
             "directly by gate_bias params -- also, this value is in addition to other 'upstream' gain parameters, "
             "such as vta da_gain -- it is recommended that you leave those upstream parameters at 1.0 and adjust "
             "this parameter, as it also modulates rnd_go.nogo.da which is appropriate");
  reg.Member(&MatrixMiscSpec::se_gain, "se_gain", "DEF_0:2 MIN_0",
             "overall gain for serotonin modulation of matrix units for the purposes of learning (ONLY)");
  reg.Member(&MatrixMiscSpec::nogo_inhib, "nogo_inhib", "DEF_0:0.5 MIN_0",
             "amount of total NoGo activity that inhibits the Go units -- Go netinput is multiplied by (1 - "
             "nogo_inhib * average NoGo activity of the stripe)");
  reg.Member(&MatrixMiscSpec::nogo_deep_gain, "nogo_deep_gain", "DEF_0:0.5 MIN_0",
             "how much the deep (context) activity of the matching PFC stripe excites the NoGo units, when the NoGo "
             "layer receives a MarkerConSpec projection from the PFC layer -- biases continued maintenance once "
             "information has been gated");
  // MAX_1 keeps 1 - refract_inhib at 0 or above. The NoGo share has no such limit in its
  // registration and is capped in Compute_NoGoInhibGo_ugp.
  reg.Member(&MatrixMiscSpec::refract_inhib, "refract_inhib", "DEF_0;0.5 MIN_0 MAX_1",
             "amount of refractory inhibition of Go units in stripes that are in their first maintenance trial -- "
             "net inputs are multiplied by (1 - refract_inhib)");
}

TA_TYPE_REG(MatrixGoNogoGainSpec, SpecMemberBase,
            " separate Go and NoGo DA gain parameters for matrix units -- mainly for simulating various drug effects, "
            "etc",
            "INLINE CAT_Leabra") {
  reg.Member(&MatrixGoNogoGainSpec::on, "on", "DEF_false", "enable the application of these go and nogo gain factors");
  reg.Member(&MatrixGoNogoGainSpec::go_p, "go_p", "CONDSHOW_ON_on DEF_1", "positive DA gain for go neurons");
  reg.Member(&MatrixGoNogoGainSpec::go_n, "go_n", "CONDSHOW_ON_on DEF_1", "negative DA gain for go neurons");
  reg.Member(&MatrixGoNogoGainSpec::nogo_p, "nogo_p", "CONDSHOW_ON_on DEF_1", "positive DA gain for nogo neurons");
  reg.Member(&MatrixGoNogoGainSpec::nogo_n, "nogo_n", "CONDSHOW_ON_on DEF_1", "negative DA gain for nogo neurons");
}

TA_TYPE_REG(MatrixLayerSpec, LeabraLayerSpec,
            " basal ganglia matrix layer that has regular dynamics and just records gating states from its "
            "SNrThal projection -- Go and NoGo are separate layers -- gating occurs in the minus phase -- activations "
            "are set to 0 for stripes that did not fire Go, with the pre-gating values in act_m2 -- learning uses "
            "the dav value from a dopamine layer",
            "EXT_spec MEMB_IN_GPMENU SCOPE_Network DEF_CHILD_children DEF_CHILDNAME_Sub_Specs CAT_Spec "
            "UAE_IN_PROGRAM EXPAND CAT_Leabra") {
  reg.Enum<MatrixLayerSpec::GoNoGo>(
      "GoNoGo", {{"GO", 0, "Go or direct pathway"}, {"NOGO", 1, "NoGo or indirect pathway"}});
  reg.Member(&MatrixLayerSpec::go_nogo, "go_nogo", "", "is this a Go pathway or a NoGo pathway layer");
  reg.Member(&MatrixLayerSpec::gating_type, "gating_type", "",
             "type of gating that this matrix layer performs (must be exactly one of the single types)");
  reg.Member(&MatrixLayerSpec::matrix, "matrix", "", "misc parameters for the matrix layer");
  reg.Member(&MatrixLayerSpec::go_nogo_gain, "go_nogo_gain", "", "separate Go and NoGo DA gain parameters");
  reg.Method(&MatrixLayerSpec::SNrThalLayer, "SNrThalLayer", "CAT_Activation",
             "find the SNrThal layer that this layer receives from", {"lay"});
  // A second call within a cycle would scale the inputs again, because MultNetin multiplies net in
  // place.
  reg.Method(&MatrixLayerSpec::Compute_GoNetinMods, "Compute_GoNetinMods", "CAT_Activation",
             "modulate the Go net inputs by NoGo and refractory inhibition", {"lay", "net"});
  reg.Method(&MatrixLayerSpec::Compute_NoGoNetinMods, "Compute_NoGoNetinMods", "CAT_Activation",
             "modulate the NoGo net inputs by the PFC deep activity", {"lay", "net"});
  reg.Method(&MatrixLayerSpec::Compute_GatingActs, "Compute_GatingActs", "CAT_Activation",
             "follow the SNrThal gating of every stripe", {"lay", "net"});
  // With no new dopamine or serotonin in between, a repeated call gives the same values, because
  // it recognises its own output and starts from the stored raw ones.
  reg.Method(&MatrixLayerSpec::Compute_LearnDaVal, "Compute_LearnDaVal", "CAT_Learning",
             "compute the learning dopamine value of each unit", {"lay", "net"});
  reg.Method(&MatrixLayerSpec::NameMatrixUnits, "NameMatrixUnits", "CAT_Structure",
             "these names are used to support different learning rules for these different types", {"lay", "net"});
  reg.Method(&MatrixLayerSpec::HelpConfig, "HelpConfig", "BUTTON", "get help message for configuring this spec");
}
