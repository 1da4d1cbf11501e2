/*
 * Decides, stripe by stripe, whether a Matrix Go signal opens a gate, and records the outcome in
 * each stripe's PBWMUnGpData. Trial_Init_Layer advances the maintenance counters and clears the
 * firing flags; then on each cycle Compute_CycleStats hands over to Compute_GateActs, which tests
 * unit 0 of each stripe against the threshold inside a cycle window and overwrites its
 * activations. The stripe layout is derived from the incoming Matrix Go projections:
 * GatingTypesNStripes counts them and SNrThalStartIdx turns the counts into offsets.
 * Compute_GateStats, CheckConfig_Layer and partner layers calling PartnerStartIdx all depend on
 * that same order.
 */
#include "SNrThalLayerSpec.h"

#include "LeabraLayer.h"
#include "LeabraNetwork.h"
#include "LeabraUnit.h"
#include "LeabraUnitSpec.h"
#include "MatrixLayerSpec.h"
#include "PBWMUnGpData.h"
#include "Projection.h"

// The full set of types stands until the first GatingTypesNStripes call replaces it with what the
// projections supply. Defaults_init leaves gating_types alone, so restoring defaults does not undo
// that count.
void SNrThalLayerSpec::Initialize() {
  gating_types = IN_MNT_OUT;
  SetUnique("gating_types", true);
  Defaults_init();
}

// Shared by construction and Defaults_impl, so both give the same inhibition settings.
void SNrThalLayerSpec::Defaults_init() {
  inhib_group = ENTIRE_LAYER;
  inhib.type = LeabraInhibSpec::FF_FB_INHIB;
  inhib.kwta_pt = 0.7f;
  inhib.gi = 2.1f;
  inhib.ff = 1.0f;
  inhib.fb = 0.5f;
  inhib.self_fb = 0.0f;
  kwta.k_from = KWTASpec::USE_K;
  kwta.k = 3;
  ct_inhib_mod.use_sin = true;
  ct_inhib_mod.burst_i = 0.0f;
  ct_inhib_mod.trough_i = 0.0f;
  tie_brk.on = false;
  tie_brk.thr_gain = 0.2f;
  tie_brk.loser_gain = 1.0f;
}

// The inherited defaults go first because Defaults_init has to override some of them; in the
// reverse order the base values could replace this layer's own.
void SNrThalLayerSpec::Defaults_impl() {
  inherited::Defaults_impl();
  snrthal.Defaults();
  Defaults_init();
}

// Has to stay in step with StripeData, whose cast yields null for a record of another type.
TypeDef* SNrThalLayerSpec::UnGpDataType() { return PBWMUnGpData::StatTypeDef(); }

// Returns null for a null layer, an index outside the built records, or a record of another type.
// The bound is the record count, not the configured group count, and the two can differ until the
// layer is rebuilt.
PBWMUnGpData* SNrThalLayerSpec::StripeData(LeabraLayer* lay, int stripe) {
  if (!lay || stripe < 0 || stripe >= lay->ungp_data.size) return nullptr;
  return dynamic_cast<PBWMUnGpData*>(lay->ungp_data.FastEl(stripe));
}

// Lets another layer find where its stripes of one type begin in the SNr/thalamus layer. With no
// such layer it returns null, a start of -1 and zero counts. A non-null result can still carry a
// start of -1 when type is a combination such as IN_MNT_OUT, so callers need to check both.
LeabraLayer* SNrThalLayerSpec::PartnerStartIdx(LeabraLayerSpec* ls, LeabraLayer* lay, GatingTypes type,
                                               int& snr_st_idx, int& n_in, int& n_mnt, int& n_out, int& n_mnt_out,
                                               int& n_out_mnt) {
  snr_st_idx = -1;
  n_in = n_mnt = n_out = n_mnt_out = n_out_mnt = 0;
  int prjn_idx = -1;
  LeabraLayer* snr = ls->FindLayerFmSpec(lay, prjn_idx, StatTypeDef());
  if (!snr) return nullptr;
  SNrThalLayerSpec* ss = static_cast<SNrThalLayerSpec*>(snr->GetLeabraLayerSpec());
  snr_st_idx = ss->SNrThalStartIdx(snr, type, n_in, n_mnt, n_out, n_mnt_out, n_out_mnt);
  return snr;
}

// Recounts on every call and, as a side effect, rewrites gating_types. That member belongs to the
// spec, so if several layers share it, it describes the layer counted last. Two Go layers of the
// same type add up: 2 and 3 input groups give n_in = 5.
void SNrThalLayerSpec::GatingTypesNStripes(LeabraLayer* lay, int& n_in, int& n_mnt, int& n_out, int& n_mnt_out,
                                           int& n_out_mnt) {
  n_in = n_mnt = n_out = n_mnt_out = n_out_mnt = 0;
  gating_types = NO_GATE_TYPE;
  if (!lay) return;
  for (int i = 0; i < lay->projections.size; ++i) {
    Layer* fm = lay->projections.FastEl(i)->from.ptr();
    // The type test makes the cast to LeabraLayer below valid. A lesioned Go layer contributes no
    // stripes, so lesioning one shifts the start of every type after it.
    if (!fm || fm->lesioned() || !fm->InheritsFrom(LeabraLayer::StatTypeDef())) continue;
    MatrixLayerSpec* ms = dynamic_cast<MatrixLayerSpec*>(static_cast<LeabraLayer*>(fm)->GetLeabraLayerSpec());
    if (!ms || ms->go_nogo != MatrixLayerSpec::GO) continue;
    gating_types = (GatingTypes)(gating_types | ms->gating_type);
    const int ng = fm->gp_geom.n;
    switch (ms->gating_type) {
      case INPUT: n_in += ng; break;
      case MNT: n_mnt += ng; break;
      case OUTPUT: n_out += ng; break;
      case MNT_OUT: n_mnt_out += ng; break;
      case OUT_MNT: n_out_mnt += ng; break;
      default: break;
    }
  }
}

// Each type starts after the total of those before it. With 2 input, 3 maintenance and 4 output
// stripes and none of the others, the starts are INPUT 0, MNT 2, MNT_OUT 5, OUTPUT 5 and OUT_MNT
// 9. A type with no stripes still gets an offset, so the matching count tells whether it is
// present. Combined types have no single start and give -1.
int SNrThalLayerSpec::SNrThalStartIdx(LeabraLayer* lay, GatingTypes gating_type, int& n_in, int& n_mnt, int& n_out,
                                      int& n_mnt_out, int& n_out_mnt) {
  GatingTypesNStripes(lay, n_in, n_mnt, n_out, n_mnt_out, n_out_mnt);
  switch (gating_type) {
    case INPUT: return 0;
    case MNT: return n_in;
    case MNT_OUT: return n_in + n_mnt;
    case OUTPUT: return n_in + n_mnt + n_mnt_out;
    case OUT_MNT: return n_in + n_mnt + n_out + n_mnt_out;
    default: return -1;
  }
}

// Must run once per trial, since every call moves the counters.
void SNrThalLayerSpec::Init_GateStats(LeabraLayer* lay, LeabraNetwork* net) {
  for (int g = 0; g < lay->ungp_data.size; ++g) {
    PBWMUnGpData* r = StripeData(lay, g);
    if (!r) continue;
    // The sign holds the state and the size holds its age: zero and above counts trials since
    // gating, below zero counts trials spent empty. A stripe that gated last trial goes from 0 to
    // 1, while an empty one goes from -1 to -2, so neither crosses over here.
    if (r->mnt_count >= 0) r->mnt_count++;
    else r->mnt_count--;
    r->go_fired_now = false;
    r->go_fired_trial = false;
    r->go_cycle = -1;
  }
  lay->SetUserData("n_fired_trial", Variant(0), false);
  lay->SetUserData("n_fired_now", Variant(0), false);
}

// Sorts each stripe into one of four cases: before the window, after it, already fired this trial,
// or still waiting. Both window limits are inclusive, so with limits 10 and 20 a stripe can fire
// on cycles 10 through 20 and cycle 21 is the first closed one. Without unit groups no stripe is
// visited.
void SNrThalLayerSpec::Compute_GateActs(LeabraLayer* lay, LeabraNetwork* net) {
  const int c = net->ct_cycle;
  const int ngp = lay->unit_groups ? lay->gp_geom.n : 0;
  int n_fired_trial = 0;
  int n_fired_now = 0;
  for (int g = 0; g < ngp; ++g) {
    LeabraUnit* u = static_cast<LeabraUnit*>(lay->UnitAccess(Layer::ACC_GP, 0, g));
    PBWMUnGpData* r = StripeData(lay, g);
    if (!u || !r || u->lesioned()) continue;
    if (c < snrthal.min_cycle) {
      // Clears the values left from the previous trial, so act_mid stays zero during the window
      // until the stripe fires.
      u->act_m2 = u->act_mid = 0.0f;
      continue;
    }
    if (c > snrthal.max_cycle) {
      // a Go on the last window cycle is over once the window is: no later cycle sees it "now"
      r->go_fired_now = false;
      if (r->go_fired_trial) {
        u->act = u->act_eq = u->act_nd = u->act_lrn = u->act_mid;
      } else {
        // act_m2 is left out on purpose: it keeps the last activation a non-gating stripe reached
        // inside the window.
        u->act = u->act_eq = u->act_nd = u->act_lrn = u->act_mid = 0.0f;
      }
    } else if (r->go_fired_trial) {
      // Stripes that fired earlier are counted again each cycle because the totals start from zero
      // on every call. Writing act_mid back holds the gating value against the activation newly
      // computed for this cycle.
      n_fired_trial++;
      r->go_fired_now = false;
      u->act = u->act_eq = u->act_nd = u->act_lrn = u->act_m2 = u->act_mid;
    } else if (u->act_eq >= snrthal.go_thr) {
      // Happens at most once per trial, as go_fired_trial then routes the stripe to the branch
      // above. For example, with go_thr 0.5, an act_eq of 0.62 on cycle 14 and mnt_count 3,
      // prv_mnt_count becomes 3, mnt_count 0 and act_mid 0.62. The old count has to be saved
      // before it is zeroed.
      n_fired_trial++;
      n_fired_now++;
      r->go_fired_now = r->go_fired_trial = true;
      r->go_cycle = c;
      r->prv_mnt_count = r->mnt_count;
      r->mnt_count = 0;
      u->act_mid = u->act_eq;
    } else {
      u->act_m2 = u->act_eq;
    }
  }
  // Outside the window the statistics are left as they are, so the values of its last cycle remain
  // readable for the rest of the trial.
  if (c >= snrthal.min_cycle && c <= snrthal.max_cycle) {
    Compute_GateStats(lay, net);
    lay->SetUserData("n_fired_trial", Variant(n_fired_trial), false);
    lay->SetUserData("n_fired_now", Variant(n_fired_now), false);
  }
}

// Relies on the stripe order of SNrThalStartIdx. With n_in = 2 and n_mnt = 3, stripes 0-1 count as
// input, 2-4 as maintenance and 5 upwards as output, which also takes in MNT_OUT and OUT_MNT
// stripes. Statistics of a type with no stripes are not written and keep their earlier value.
void SNrThalLayerSpec::Compute_GateStats(LeabraLayer* lay, LeabraNetwork* net) {
  int n_in, n_mnt, n_out, n_mnt_out, n_out_mnt;
  GatingTypesNStripes(lay, n_in, n_mnt, n_out, n_mnt_out, n_out_mnt);
  int all = 0, in = 0, mnt = 0, out = 0;
  int min_mnt = 0, max_mnt = 0;
  for (int g = 0; g < lay->ungp_data.size; ++g) {
    PBWMUnGpData* r = StripeData(lay, g);
    if (!r) continue;
    if (r->go_fired_trial) {
      all++;
      if (g < n_in) in++;
      else if (g < n_in + n_mnt) mnt++;
      else out++;
    }
    if (g >= n_in && g < n_in + n_mnt) {
      min_mnt = std::min(min_mnt, r->mnt_count);
      max_mnt = std::max(max_mnt, r->mnt_count);
    }
  }
  lay->SetUserData("n_gated_all", Variant((float)all), false);
  if (n_in > 0) lay->SetUserData("n_gated_in", Variant((float)in), false);
  if (n_mnt > 0) lay->SetUserData("n_gated_mnt", Variant((float)mnt), false);
  if (n_out > 0) lay->SetUserData("n_gated_out", Variant((float)out), false);
  if (n_mnt > 0) {
    lay->SetUserData("min_mnt_count", Variant((float)min_mnt), false);
    lay->SetUserData("max_mnt_count", Variant((float)max_mnt), false);
  }
}

// Marks the stripe as empty whatever its count was; the next trial start moves it on to -2. The
// firing flags and prv_mnt_count are untouched. A bad index reports an error, changes nothing and
// returns false.
bool SNrThalLayerSpec::ResetMntCount(LeabraLayer* lay, int stripe) {
  PBWMUnGpData* r = StripeData(lay, stripe);
  if (TestError(!r, "ResetMntCount", "stripe index", taString(stripe), "is not a stripe of layer:",
                lay ? lay->name : taString("NULL"), "-- it has", taString(lay ? lay->ungp_data.size : 0),
                "stripes; nothing changed"))
    return false;
  r->mnt_count = -1;
  return true;
}

// Creates every statistic with a zero value, so readers find the keys before the first gating
// window. The stripe records are not reset here.
void SNrThalLayerSpec::Init_Weights(LeabraLayer* lay, LeabraNetwork* net) {
  inherited::Init_Weights(lay, net);
  lay->SetUserData("n_fired_trial", Variant(0), false);
  lay->SetUserData("n_fired_now", Variant(0), false);
  for (const char* k : {"n_gated_all", "n_gated_in", "n_gated_mnt", "n_gated_out", "min_mnt_count", "max_mnt_count"})
    lay->SetUserData(k, Variant(0.0f), false);
}

void SNrThalLayerSpec::Trial_Init_Layer(LeabraLayer* lay, LeabraNetwork* net) {
  inherited::Trial_Init_Layer(lay, net);
  Init_GateStats(lay, net);
}

// Gating comes after the inherited statistics, which therefore run before this cycle's activations
// are overwritten.
void SNrThalLayerSpec::Compute_CycleStats(LeabraLayer* lay, LeabraNetwork* net) {
  inherited::Compute_CycleStats(lay, net);
  Compute_GateActs(lay, net);
}

// Resets the stripe records as well as the context, so no maintenance count outlives the cleared
// state.
void SNrThalLayerSpec::TI_ClearContext(LeabraLayer* lay, LeabraNetwork* net) {
  for (int g = 0; g < lay->ungp_data.size; ++g) lay->ungp_data.FastEl(g)->Init_State();
  inherited::TI_ClearContext(lay, net);
}

// Repairs what it can but still returns false after a repair, because the layer has to be built
// again first. With Go layers of 2 and 4 stripes the total is 6; a layer of 4 groups is set to 6
// and fails, and keeps failing until its records also number 6. With no Matrix Go input there is
// nothing to compare and the check passes.
bool SNrThalLayerSpec::CheckConfig_Layer(Layer* ly, bool quiet) {
  if (!inherited::CheckConfig_Layer(ly, quiet)) return false;
  LeabraLayer* lay = static_cast<LeabraLayer*>(ly);
  bool rval = true;
  if (LeabraUnitSpec* us = dynamic_cast<LeabraUnitSpec*>(lay->GetUnitSpec())) {
    // Applied on every check, even one that passes, and it changes the unit spec itself, so other
    // layers using that spec are affected too.
    us->SetUnique("maxda", true);
    us->maxda.val = MaxDaSpec::NO_MAX_DA;
  }
  if (taMisc::CheckError(!lay->unit_groups, quiet, rval,
                         "layer must have unit_groups = true (= stripes) (multiple are good for independent searching "
                         "of gating space)!  I just set it for you -- you must configure groups now")) {
    lay->unit_groups = true;
    return false;
  }
  int n_in, n_mnt, n_out, n_mnt_out, n_out_mnt;
  GatingTypesNStripes(lay, n_in, n_mnt, n_out, n_mnt_out, n_out_mnt);
  if (gating_types == NO_GATE_TYPE) return true;
  const int total = n_in + n_mnt + n_out + n_mnt_out + n_out_mnt;
  // the layer keeps its old stripes until it is built again, so the check fails until then
  if (lay->gp_geom.n != total || lay->ungp_data.size != total) {
    taMisc::CheckError(true, quiet, rval,
                       "SNrThalLayer does not have an appropriate number of unit groups given the inputs receiving "
                       "from the Matrix. Should be:", taString(total), "is:", taString(lay->gp_geom.n),
                       "updated n stripes but this may not be sufficient");
    lay->unit_groups = true;
    if (lay->gp_geom.n != total) lay->SetNUnitGroups(total);
    return false;
  }
  return true;
}

void SNrThalLayerSpec::HelpConfig() {
  taMisc::Confirm(
      "SNrThalLayerSpec (BG output gating) Configuration:\n"
      "- Activation is computed as standard Leabra from the Matrix Go layers only: NoGo acts inside the Matrix "
      "layers and never reaches this layer.\n"
      "- The layer does not learn.\n"
      "- The wizard's PBWM button configures it (and the whole gating circuit).\n"
      "- Matrix Go layers project into it with ordinary (not marker) connections that carry net input; one unit "
      "group (stripe) of one unit per Matrix Go stripe, in gating-type order (input, maintenance, output).\n"
      "- The check counts the stripes of its Matrix Go inputs; it depends on no other layer.");
}

TA_TYPE_REG(SNrThalMiscSpec, SpecMemberBase, " misc specs for the snrthal layer", "INLINE CAT_Leabra") {
  // Compared with act_eq using >=, so an activation exactly at the threshold fires.
  reg.Member(&SNrThalMiscSpec::go_thr, "go_thr", "DEF_0.5",
             "threshold in snrthal activation required to trigger a Go gating event");
  reg.Member(&SNrThalMiscSpec::min_cycle, "min_cycle", "DEF_10:25 MIN_0",
             "minimum cycle for gating -- cannot gate before this cycle");
  // Should not be below min_cycle: the window would then be empty and no stripe could fire.
  reg.Member(&SNrThalMiscSpec::max_cycle, "max_cycle", "DEF_20:40 MIN_0",
             "maximum cycle for gating -- cannot gate after this cycle");
}

TA_TYPE_REG(SNrThalLayerSpec, LeabraLayerSpec,
            " Represents the substantia nigra, pars reticulata (SNr) or globus pallidus internal segment (GPi) and "
            "Thalamus (e.g., MD) circuits that project from basal ganglia up to frontal cortex -- activation is "
            "directly computed from matrix go projections -- all nogo enters into matrix activations, not snrthal "
            "-- within gating time window, registers whether given stripe gets over threshold, with gating val in "
            "act_mid and acts, and gating info recorded in unit group data per stripe -- act_m2 preserves the last "
            "value during gating window for non-gating stripes",
            "EXT_spec MEMB_IN_GPMENU SCOPE_Network DEF_CHILD_children DEF_CHILDNAME_Sub_Specs CAT_Spec "
            "UAE_IN_PROGRAM EXPAND CAT_Leabra") {
  // The values are separate bits so that GatingTypesNStripes can OR them together: MNT with OUTPUT
  // gives 0x6, and IN_MNT_OUT is 0x1 | 0x2 | 0x4. The stripe order does not follow the bit values,
  // since MNT_OUT (0x8) is placed before OUTPUT (0x4).
  reg.Enum<SNrThalLayerSpec::GatingTypes>(
      "GatingTypes",
      {{"NO_GATE_TYPE", 0x0, "no gating type set"},
       {"INPUT", 0x1, "input gating -- gates input to PFC input layers -- these stripes come first in the layer"},
       {"MNT", 0x2, "maintenance gating -- gates maintenance in PFC maintenance layers -- next in the layer"},
       {"OUTPUT", 0x4, "output gating -- gates output of PFC output layers -- have to be in their own separate "
                       "SNrThal layer, because output gating occurs at different time"},
       {"MNT_OUT", 0x8, "less common: gating of pre-output maintenance -- after MNT and before OUTPUT"},
       {"OUT_MNT", 0x10, "less common: gating of a fixation-like representation -- last in the layer"},
       {"IN_MNT_OUT", 0x7, "input, maintenance and output together, the typical default"}},
      "BITS");
  reg.Member(&SNrThalLayerSpec::gating_types, "gating_types", "",
             "types of gating units present within this SNrThal layer -- used for organizing the stripe layout "
             "(rewritten from the Matrix Go inputs)");
  reg.Member(&SNrThalLayerSpec::snrthal, "snrthal", "", "misc specs for snrthal layer");
  reg.Method(&SNrThalLayerSpec::Init_GateStats, "Init_GateStats", "CAT_Activation",
             "initialize the gating stats at the start of a trial", {"lay", "net"});
  reg.Method(&SNrThalLayerSpec::Compute_GateActs, "Compute_GateActs", "CAT_Activation",
             "compute the gating activations and records of each stripe", {"lay", "net"});
  reg.Method(&SNrThalLayerSpec::Compute_GateStats, "Compute_GateStats", "CAT_Activation",
             "compute the gating statistics into the layer's user data", {"lay", "net"});
  reg.Method(&SNrThalLayerSpec::ResetMntCount, "ResetMntCount", "CAT_Activation",
             "reset the maintenance counter of the stripe to -1 (empty)", {"lay", "stripe"});
  reg.Method(&SNrThalLayerSpec::HelpConfig, "HelpConfig", "BUTTON",
             "get help message for configuring this spec");
}
