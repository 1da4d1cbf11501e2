// The hippocampal theta-phase layers: EC_in, CA3, EC_out and CA1. All steps are layer-level
// and run on the thread that drives the network, between the threaded unit steps of a cycle.

#include "CA1LayerSpec.h"
#include "CA3LayerSpec.h"
#include "ECinLayerSpec.h"
#include "ECoutLayerSpec.h"

#include "LeabraLayer.h"
#include "LeabraNetwork.h"
#include "LeabraRecvCons.h"
#include "LeabraUnGpData.h"
#include "LeabraUnit.h"
#include "LeabraUnitSpec.h"
#include "float_CircBuffer.h"
#include "taMisc.h"

#include <algorithm>
#include <cmath>

// ---------------------------------------------------------------- theta-phase base

void ThetaPhaseLayerSpec::Initialize() {
  // Thirty cycles is the starting length of the auto-encoder part.
  // ECoutLayerSpec::CheckConfig_Layer adds 20 to it for the least settling time, so 30 asks for at
  // least 50 cycles.
  auto_m_cycles = 30;
  inhib.type = LeabraInhibSpec::KWTA_AVG_INHIB;
  inhib.kwta_pt = 0.7f;
}

// The inherited defaults run first so that the two inhibition values assigned after them stand. A
// derived spec that wants other values has to set them after calling this method in turn, as
// ECoutLayerSpec does.
void ThetaPhaseLayerSpec::Defaults_impl() {
  inherited::Defaults_impl();
  inhib.type = LeabraInhibSpec::KWTA_AVG_INHIB;
  inhib.kwta_pt = 0.7f;
}

// scripts can call the layer steps with null for the layer or the network: refused, never read
bool ThetaPhaseLayerSpec::NoLayerOrNet(const LeabraLayer* lay, const LeabraNetwork* net, const char* fun) const {
  return TestError(!lay || !net, fun, "needs a layer and its network, got null");
}

// Copies act_nd into act_mid, then gathers statistics over the copied values. Without unit groups
// a single pass over the layer is enough. With groups, each group gets its own acts_m2, and the
// layer's figures are built from those rather than by a second pass over the units.
void ThetaPhaseLayerSpec::RecordActM2(LeabraLayer* lay, LeabraNetwork* net) {
  if (NoLayerOrNet(lay, net, "RecordActM2")) return;
  FOREACH_LEAF(Unit, un, lay->units) {
    // A lesioned unit is passed over, so its act_mid stays at whatever it last held.
    if (un->lesioned()) continue;
    LeabraUnit* u = static_cast<LeabraUnit*>(un);
    u->act_mid = u->act_nd;
  }
  if (!lay->unit_groups) {
    Compute_AvgMaxVals_ugp(lay, Layer::ACC_LAY, 0, lay->acts_m2, &LeabraUnit::act_mid);
    return;
  }
  // The layer's figures start afresh here, take in one group at a time, and are turned into an
  // average only after the loop, over the number of units in the layer. Averaging inside the loop
  // would work on a partial sum.
  lay->acts_m2.InitVals();
  for (int g = 0; g < lay->gp_geom.n; ++g) {
    LeabraUnGpData* gd = lay->UnGpData(g);
    if (!gd) continue;
    Compute_AvgMaxVals_ugp(lay, Layer::ACC_GP, g, gd->acts_m2, &LeabraUnit::act_mid);
    lay->acts_m2.UpdtFmAvgMax(gd->acts_m2, lay->un_geom.n, g);
  }
  lay->acts_m2.CalcAvg(lay->units.leaves);
}

// Compares the present act_eq with the act_mid kept earlier, so it means something only after
// RecordActM2 has run and once the plus-phase pattern is in place. ECoutLayerSpec calls it right
// after clamping for that reason.
void ThetaPhaseLayerSpec::Compute_AutoEncStats(LeabraLayer* lay, LeabraNetwork* net) {
  if (NoLayerOrNet(lay, net, "Compute_AutoEncStats")) return;
  float sse = 0.0f, err = 0.0f;
  FOREACH_LEAF(Unit, un, lay->units) {
    if (un->lesioned()) continue;
    LeabraUnit* u = static_cast<LeabraUnit*>(un);
    UnitSpec* us = u->GetUnitSpec();
    float d = u->act_eq - u->act_mid;
    // The raw difference is stored before the tolerance is applied. With a tolerance of 0.5, a
    // difference of 0.3 stays 0.3 in act_dif2 but adds nothing to the summed squared error.
    u->act_dif2 = d;
    if (us && std::fabs(d) < us->sse_tol) d = 0.0f;
    sse += d * d;
    // An error is a unit that crossed 0.5 between the two states: on at the auto-encoder end and
    // off now, or the reverse, each counted only if the network asks for that kind. A value of
    // exactly 0.5 counts for neither.
    if (net->on_errs && u->act_mid > 0.5f && u->act_eq < 0.5f) err += 1.0f;
    if (net->off_errs && u->act_mid < 0.5f && u->act_eq > 0.5f) err += 1.0f;
  }
  // The count is divided by the number of units expected to be active, doubled when both kinds of
  // error are counted because one misplaced active unit can give one of each. With k = 10 and both
  // kinds on, 5 errors give 5 / 20 = 0.25. A k of zero skips the division, and the cap at 1 below
  // bounds the result.
  int n = lay->kwta.k;
  if (net->on_errs && net->off_errs) n *= 2;
  if (n > 0) err /= (float)n;
  lay->SetUserData("enc_sse", sse, false);
  lay->SetUserData("enc_norm_err", std::min(err, 1.0f), false);
}

void ThetaPhaseLayerSpec::RecordAtAutoEnd(LeabraLayer* lay, LeabraNetwork* net) {
  // The test is for equality, so later cycles do not overwrite act_mid with activity that already
  // contains the CA3 recall.
  if (net->ct_cycle == auto_m_cycles) RecordActM2(lay, net);
}

// ---------------------------------------------------------------- EC_in

void ECinLayerSpec::Compute_CycleStats(LeabraLayer* lay, LeabraNetwork* net) {
  RecordAtAutoEnd(lay, net);
  inherited::Compute_CycleStats(lay, net);
}

// ---------------------------------------------------------------- EC_out

void ECoutLayerSpec::ECoutDefaults() {
  // The three members are marked as this spec's own before they are assigned, so that the values
  // below are not replaced by those of a parent spec.
  SetUnique("inhib_group", true);
  SetUnique("inhib", true);
  SetUnique("clamp", true);
  inhib_group = UNIT_GROUPS;
  inhib.type = LeabraInhibSpec::KWTA_INHIB;
  inhib.kwta_pt = 0.25f;
  clamp.max_plus = true;
}

void ECoutLayerSpec::Defaults_impl() {
  inherited::Defaults_impl();
  // This has to follow the inherited call, because the theta-phase base sets KWTA_AVG_INHIB with
  // 0.7, which would otherwise replace the KWTA_INHIB and 0.25 wanted here.
  ECoutDefaults();
}

bool ECoutLayerSpec::CheckConfig_Layer(Layer* ly, bool quiet) {
  if (!inherited::CheckConfig_Layer(ly, quiet)) return false;
  if (!ly->InheritsFrom(LeabraLayer::StatTypeDef())) return true;
  LeabraLayer* lay = static_cast<LeabraLayer*>(ly);
  auto* net = dynamic_cast<LeabraNetwork*>(lay->own_net);
  // The 20 extra cycles leave time for recall after the auto-encoder part. Both limits below are
  // only ever raised to this value; a larger setting is kept.
  const int min_cyc = auto_m_cycles + 20;
  if (net) {
    if (TestWarning(net->min_cycles < min_cyc, "CheckConfig",
                    "ECoutLayerSpec: setting network min_cycles to be auto_m_cycles + 20 to ensure minimum amount of "
                    "time to settle"))
      net->min_cycles = min_cyc;
    // The length of the minus phase in ct_time is adjusted only for learning rules other than
    // LEABRA_CHL.
    if (TestWarning(net->learn_rule != LeabraNetwork::LEABRA_CHL && net->ct_time.minus < min_cyc, "CheckConfig",
                    "ECoutLayerSpec: setting network ct_time.minus to be auto_m_cycles + 20 to ensure minimum amount "
                    "of time to settle"))
      net->ct_time.minus = min_cyc;
  }
  int prjn_idx = -1;
  LeabraLayer* ecin = FindLayerFmSpec(lay, prjn_idx, ECinLayerSpec::StatTypeDef());
  if (!ecin) return true;
  // a geometry that differs is repaired, but the built units are still the old ones: the
  // check fails until the network is built again
  bool rval = true;
  if (ecin->unit_groups && (!lay->unit_groups || lay->gp_geom.n != ecin->gp_geom.n)) {
    taMisc::CheckError(true, quiet, rval,
                       "ECout Layer unit groups must = ECinLayer unit groups, copiped from IN Layer; Please do a Build "
                       "of network");
    lay->unit_groups = true;
    lay->gp_geom = ecin->gp_geom;
  }
  if (lay->un_geom.x != ecin->un_geom.x || lay->un_geom.y != ecin->un_geom.y) {
    taMisc::CheckError(true, quiet, rval,
                       "ECout Layer units must = ECinLayer units, copied from IN Layer; Please do a Build of network");
    lay->un_geom = ecin->un_geom;
  }
  return rval;
}

// Imposes the EC_in pattern on this layer unit by unit, pairing leaves by index. That pairing is
// why CheckConfig_Layer insists on equal geometry; if the sizes still differ, only the units both
// layers have are handled.
void ECoutLayerSpec::ClampFromECin(LeabraLayer* lay, LeabraNetwork* net) {
  if (NoLayerOrNet(lay, net, "ClampFromECin")) return;
  int prjn_idx = -1;
  LeabraLayer* src = FindLayerFmSpec(lay, prjn_idx, ECinLayerSpec::StatTypeDef());
  if (!src) return;
  LeabraUnitSpec* us = LeabraUnitSpec::FromSpec(lay->GetUnitSpec());
  // With max_plus on, the pattern is scaled to just above the strongest activity of either minus
  // part, but not below min_clamp. For maxima of 0.8 and 0.7, a plus of 0.05 and a min_clamp of
  // 0.5, the factor is 0.85, and a source activity of 0.8 becomes 0.68 before clipping.
  const float mult = clamp.max_plus ? std::max(clamp.min_clamp, std::max(lay->acts_m.max, lay->acts_m2.max) + clamp.plus)
                                    : 1.0f;
  const int n = std::min(src->units.leaves, lay->units.leaves);
  for (int i = 0; i < n; ++i) {
    auto* u = static_cast<LeabraUnit*>(lay->units.Leaf(i));
    // a lesioned unit keeps its state, as every other step leaves it
    if (u->lesioned()) continue;
    float v = static_cast<LeabraUnit*>(src->units.Leaf(i))->act_eq * mult;
    if (us) v = us->clamp_range.Clip(v);
    u->da = 0.0f;
    u->act = u->act_nd = u->act_eq = u->act_lrn = v;
    // With synaptic delay on, the imposed value also goes into the unit's activation buffer, which
    // is created on first use, so that the delayed record agrees with the activations just
    // written.
    if (us && us->syn_delay.on) {
      if (!u->act_buf) us->Init_ActBuff(u);
      u->act_buf->CircAddLimit(v, us->syn_delay.delay);
    }
  }
}

void ECoutLayerSpec::Compute_CycleStats(LeabraLayer* lay, LeabraNetwork* net) {
  RecordAtAutoEnd(lay, net);
  // In the plus phase the clamp is renewed on each cycle and comes before the inherited
  // statistics, which therefore see the clamped values. The auto-encoder error needs computing
  // only at the start of the phase, and after the clamp, since it reads act_eq as the target.
  if (net->phase == LeabraNetwork::PLUS_PHASE) {
    ClampFromECin(lay, net);
    if (net->cycle <= 1) Compute_AutoEncStats(lay, net);
  }
  inherited::Compute_CycleStats(lay, net);
}

// ---------------------------------------------------------------- CA1

void CA1LayerSpec::Initialize() {
  recall_decay = 1.0f;
  use_test_mode = true;
}

bool CA1LayerSpec::CheckConfig_Layer(Layer* ly, bool quiet) {
  if (!inherited::CheckConfig_Layer(ly, quiet)) return false;
  if (!ly->InheritsFrom(LeabraLayer::StatTypeDef())) return true;
  LeabraLayer* lay = static_cast<LeabraLayer*>(ly);
  bool rval = true;
  int prjn_idx = -1;
  if (taMisc::CheckError(!FindLayerFmSpec(lay, prjn_idx, CA3LayerSpec::StatTypeDef()), quiet, rval,
                         "no projection from CA3 Layer found: must recv from layer with CA3LayerSpec!"))
    return false;
  if (taMisc::CheckError(!FindLayerFmSpec(lay, prjn_idx, ECinLayerSpec::StatTypeDef()), quiet, rval,
                         "no projection from EC_in Layer found: must recv from layer with ECinLayerSpec!"))
    return false;
  return true;
}

// Turns one incoming projection off by zeroing its effective scale in each live receiving unit, or
// on by recomputing the unit's scales. The recomputation takes the whole unit, not one projection,
// so turning one projection on can also undo an earlier switching off of another.
void CA1LayerSpec::ModulatePrjn(LeabraLayer* lay, LeabraNetwork* net, TypeDef* src_spec, bool on) {
  int g = -1;
  LeabraLayer* src = FindLayerFmSpec(lay, g, src_spec);
  if (!src) return;
  FOREACH_LEAF(Unit, un, lay->units) {
    if (un->lesioned()) continue;
    LeabraUnit* u = static_cast<LeabraUnit*>(un);
    if (on) {
      if (LeabraUnitSpec* us = LeabraUnitSpec::FromSpec(u->GetUnitSpec())) us->Compute_NetinScale(u, net);
    } else if (g >= 0 && g < u->recv.size) {
      static_cast<LeabraRecvCons*>(u->recv.FastEl(g))->scale_eff = 0.0f;
    }
  }
  // The sending units refresh their side only after the receivers have been changed, since they
  // have to pick up the new scales.
  FOREACH_LEAF(Unit, sun, src->units) {
    if (sun->lesioned()) continue;
    LeabraUnit* u = static_cast<LeabraUnit*>(sun);
    if (LeabraUnitSpec* us = LeabraUnitSpec::FromSpec(u->GetUnitSpec())) us->Compute_NetinScale_Senders(u, net);
  }
}

void CA1LayerSpec::ModulateCA3Prjn(LeabraLayer* lay, LeabraNetwork* net, bool ca3_on) {
  if (NoLayerOrNet(lay, net, "ModulateCA3Prjn")) return;
  ModulatePrjn(lay, net, CA3LayerSpec::StatTypeDef(), ca3_on);
}

void CA1LayerSpec::ModulateECinPrjn(LeabraLayer* lay, LeabraNetwork* net, bool ecin_on) {
  if (NoLayerOrNet(lay, net, "ModulateECinPrjn")) return;
  ModulatePrjn(lay, net, ECinLayerSpec::StatTypeDef(), ecin_on);
}

void CA1LayerSpec::Settle_Init_Layer(LeabraLayer* lay, LeabraNetwork* net) {
  // Each settling phase begins with CA3 silenced; in the minus phase, Compute_CycleStats brings it
  // back when the recall part starts. The decay before the plus phase clears recall activity in
  // proportion to recall_decay.
  ModulateCA3Prjn(lay, net, false);
  if (net->phase == LeabraNetwork::PLUS_PHASE) DecayState(lay, net, recall_decay);
  inherited::Settle_Init_Layer(lay, net);
}

void CA1LayerSpec::Compute_CycleStats(LeabraLayer* lay, LeabraNetwork* net) {
  RecordAtAutoEnd(lay, net);
  // This is the cycle after act_mid was recorded, so the switch to recall cannot leak into the
  // auto-encoder state.
  if (net->ct_cycle == auto_m_cycles + 1) {
    // False only when testing with use_test_mode on; EC_in then stays connected and the activity
    // is not decayed, so CA1 hears both sources.
    const bool recall_only = !use_test_mode || net->train_mode != Network::TEST;
    if (recall_only) DecayState(lay, net, recall_decay);
    // CA3 goes on before EC_in goes off. In the other order, the recomputation of the unit's
    // scales for CA3 would bring EC_in back as well.
    ModulateCA3Prjn(lay, net, true);
    if (recall_only) ModulateECinPrjn(lay, net, false);
    // Net inputs gathered so far were summed with the old scales, so the network is asked to start
    // them afresh.
    net->init_netins_cycle_stat = true;
  }
  inherited::Compute_CycleStats(lay, net);
}

// ---------------------------------------------------------------- type information

namespace {
const char* kSpecOpts =
    "EXT_spec MEMB_IN_GPMENU SCOPE_Network DEF_CHILD_children DEF_CHILDNAME_Sub_Specs CAT_Spec UAE_IN_PROGRAM "
    "EXPAND CAT_Leabra";
}  // namespace

// The base writes out its options instead of using kSpecOpts because it adds an AKA entry, which
// must not be given to the derived types too.
TA_TYPE_REG(ThetaPhaseLayerSpec, LeabraLayerSpec,
            "base layer spec for hippocampal layers that implements theta phase learning",
            "EXT_spec MEMB_IN_GPMENU SCOPE_Network DEF_CHILD_children DEF_CHILDNAME_Sub_Specs CAT_Spec "
            "UAE_IN_PROGRAM EXPAND CAT_Leabra AKA_HippoQuadLayerSpec") {
  reg.Member(&ThetaPhaseLayerSpec::auto_m_cycles, "auto_m_cycles", "DEF_20:80",
             "number of cycles for auto-encoder minus phase, at which point act_mid is recorded for training the EC "
             "<-> CA1 auto-encoder -- this should be just long enough for information to reach EC_in and flow "
             "through CA1 to EC_out -- will set network min_cycles to be this number plus 20 cycles, which is a "
             "minimum for combined assoc and recall minus phases");
  reg.Method(&ThetaPhaseLayerSpec::RecordActM2, "RecordActM2", "CAT_Activation",
             "save current act_nd values as act_mid -- minus phase for auto-encoder learning", {"lay", "net"});
  reg.Method(&ThetaPhaseLayerSpec::Compute_AutoEncStats, "Compute_AutoEncStats", "CAT_Statistic",
             "compute act_dif2 as act_eq - act_mid, and based on that compute error stats as user data on layer "
             "(enc_sse, enc_norm_err)",
             {"lay", "net"});
}

TA_TYPE_REG(ECinLayerSpec, ThetaPhaseLayerSpec, "layer spec for EC input layers", kSpecOpts) {}

TA_TYPE_REG(CA3LayerSpec, ThetaPhaseLayerSpec, "layer spec for CA3 layers", kSpecOpts) {}

TA_TYPE_REG(ECoutLayerSpec, ThetaPhaseLayerSpec,
            "automatically clamps to EC in activations in plus phase and records act_mid mid minus -- must use "
            "HippoEncoderConSpec for connections to learn from first half of minus phase (act_mid)",
            kSpecOpts) {
  reg.Method(&ECoutLayerSpec::ClampFromECin, "ClampFromECin", "CAT_Activation", "clamp ECout values from ECin values",
             {"lay", "net"});
}

TA_TYPE_REG(CA1LayerSpec, ThetaPhaseLayerSpec,
            "modulates EC_in and CA1 weight scale strengths, and records act_mid mid minus for auto encoder",
            kSpecOpts) {
  reg.Member(&CA1LayerSpec::recall_decay, "recall_decay", "DEF_1",
             "proportion to decay layer activations at start of recall phase");
  reg.Member(&CA1LayerSpec::use_test_mode, "use_test_mode", "DEF_true",
             "if network train_mode == TEST, then keep EC_in -> CA1 on, and don't do recall_decay -- makes it more "
             "likely to at least get input parts right");
  reg.Method(&CA1LayerSpec::ModulateCA3Prjn, "ModulateCA3Prjn", "CAT_Activation",
             "control the strength of the CA3 -> CA1 projection according to ca3_on arg", {"lay", "net", "ca3_on"});
  reg.Method(&CA1LayerSpec::ModulateECinPrjn, "ModulateECinPrjn", "CAT_Activation",
             "control the strength of the EC_in -> CA1 projection according to ecin_on arg", {"lay", "net", "ecin_on"});
}
