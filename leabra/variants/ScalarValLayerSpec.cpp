/*
 * Codes one number as activity over a group of units and reads it back. Unit 0 of a group holds
 * the number itself and the other units carry the pattern. Clamping spreads the value in unit 0's
 * ext over the others and then silences unit 0; after the cycle statistics their activity is
 * decoded into unit 0 again, and the error measures compare that unit with its target. The scalar
 * member is working space shared by these passes, so InitVal has to run for the group at hand
 * before unit values or activations are asked for.
 */
#include "ScalarValLayerSpec.h"
#include "TypeRegRef.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "LeabraConSpec.h"
#include "LeabraLayer.h"
#include "LeabraNetwork.h"
#include "LeabraUnit.h"
#include "LeabraUnitSpec.h"
#include "MarkerConSpec.h"
#include "Projection.h"
#include "RecvCons.h"
#include "ScalarValSelfPrjnSpec.h"
#include "taMath_float.h"
#include "taMisc.h"
#include "ValueLayerSteps.h"

namespace {

using VS = ValueLayerSteps;

inline LeabraUnit* LUnit(LeabraLayer* lay, Layer::AccessMode acc_md, int i, int gpidx) {
  return VS::UnitAt(lay, acc_md, i, gpidx);
}

// the value unit of a group that codes (at least 3 units), else null
inline LeabraUnit* ValueUnit(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx) {
  // With fewer than 3 units there is at most one unit beside the value unit, too few to code a
  // range, so the group is skipped by callers.
  return lay->UnitAccess_NUnits(acc_md) < 3 ? nullptr : LUnit(lay, acc_md, 0, gpidx);
}

}  // namespace

// ---------------------------------------------------------------- encoding

void ScalarValSpec::Initialize() {
  rep = LOCALIST;
  un_width = 0.3f;
  norm_width = false;
  clamp_pat = false;
  min_sum_act = 0.2f;
  clip_val = true;
  send_thr = false;
  init_nms = true;
  min = 0.0f;
  range = 1.0f;
  val = 0.0f;
  incr = 1.0f;
  // Equals un_width while norm_width is off; InitRange derives it again for the range in use.
  un_width_eff = 0.3f;
}

void ScalarValSpec::InitRange(float umin, float urng) {
  // With norm_width on, the width is a share of the range: 0.3 over a range of 2 gives 0.6. With
  // it off, un_width is already in value units.
  un_width_eff = norm_width ? un_width * urng : un_width;
  min = umin;
  range = urng;
}

// Sets the spacing that GetUnitVal and GetUnitAct read. A range of 2 gives steps of 2 / 2 = 1 for
// a group of 4 and 2 / 10 = 0.2 for a group of 12. A group of 2 or fewer takes the whole range as
// its step, which avoids a division by zero.
void ScalarValSpec::InitVal(float sval, int ugp_size, float umin, float urng) {
  InitRange(umin, urng);
  val = sval;
  // unit 0 carries no preferred value: the other ugp_size - 1 units span the range end to end
  incr = ugp_size > 2 ? range / (float)(ugp_size - 2) : range;
}

// Unit 1 sits at min and the last unit at min + range: with min -0.5, range 2 and 4 units the
// values are -0.5, 0.5 and 1.5. Index 0 would give a point one step below min, so loops over the
// coding units start at 1.
float ScalarValSpec::GetUnitVal(int unit_idx) { return min + (float)(unit_idx - 1) * incr; }

float ScalarValSpec::GetUnitAct(int unit_idx) {
  if (rep == GAUSSIAN) {
    // The exponent has no factor of one half, so a unit one effective width away from the value
    // gets exp(-1), about 0.37, and a unit right at the value gets 1.
    const float d = (GetUnitVal(unit_idx) - val) / un_width_eff;
    return taMath_float::exp_fast(-(d * d));
  }
  if (rep == LOCALIST) {
    // Only units within one step of the value respond, and the two around it sum to 1. With unit
    // values -0.5, 0.5 and 1.5, a value of 0.75 gives 0, 0.75 and 0.25, which decodes to 0.5 *
    // 0.75 + 1.5 * 0.25 = 0.75.
    const float d = std::fabs(val - GetUnitVal(unit_idx));
    if (d > incr) return 0.0f;
    return 1.0f - d / incr;
  }
  // AVG_ACT has no tuned units and so no pattern here. ClampValue_ugp works out its common
  // activation itself, and biases shaped by a value come out as 0.
  return 0.0f;
}

// ---------------------------------------------------------------- ranges and defaults

void ScalarValLayerSpec::Initialize() {
  // Both ranges are set before Defaults_init, which derives val_range from unit_range.
  unit_range.Set(-0.5f, 1.5f);
  avg_act_range.Set(0.1f, 0.9f);
  Defaults_init();
}

// For the two tuned representations this also overwrites k, its source and gi, so values set by
// hand are lost when it runs. UpdateAfterEdit_impl derives the same ranges without resetting
// those.
void ScalarValLayerSpec::Defaults_init() {
  if (scalar.rep == ScalarValSpec::GAUSSIAN) {
    kwta.k_from = gp_kwta.k_from = KWTASpec::USE_K;
    kwta.k = gp_kwta.k = 3;
    inhib.gi = 2.2f;
    scalar.InitRange(unit_range.min, unit_range.range);
    // The usable range stops half a width short of each end, because a bump centred on the edge
    // has units on one side only and decodes too far inward. With -0.5 to 1.5 and a width of 0.3
    // it becomes -0.35 to 1.35.
    val_range.min = unit_range.min + 0.5f * scalar.un_width_eff;
    val_range.max = unit_range.max - 0.5f * scalar.un_width_eff;
  } else if (scalar.rep == ScalarValSpec::LOCALIST) {
    kwta.k_from = gp_kwta.k_from = KWTASpec::USE_K;
    kwta.k = gp_kwta.k = 1;
    inhib.gi = 2.2f;
    scalar.min_sum_act = 0.2f;
    val_range.min = unit_range.min;
    val_range.max = unit_range.max;
  } else {
    scalar.min_sum_act = 0.0f;
    val_range.min = unit_range.min;
    val_range.max = unit_range.max;
  }
  val_range.UpdateAfterEdit_NoGui();
}

void ScalarValLayerSpec::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  // unit_range is refreshed before InitRange reads its range, and val_range comes last, once both
  // its bounds are in place.
  unit_range.UpdateAfterEdit_NoGui();
  avg_act_range.UpdateAfterEdit_NoGui();
  scalar.UpdateAfterEdit_NoGui();
  if (scalar.rep == ScalarValSpec::GAUSSIAN) {
    scalar.InitRange(unit_range.min, unit_range.range);
    val_range.min = unit_range.min + 0.5f * scalar.un_width_eff;
    val_range.max = unit_range.max - 0.5f * scalar.un_width_eff;
  } else {
    val_range.min = unit_range.min;
    val_range.max = unit_range.max;
    // AVG_ACT divides by the number of coding units and not by their summed activity, so a floor
    // on the sum would raise the mean of a quiet group: 0.2 over 3 units would hold it at 0.067 or
    // more.
    if (scalar.rep == ScalarValSpec::AVG_ACT) scalar.min_sum_act = 0.0f;
  }
  val_range.UpdateAfterEdit_NoGui();
}

// A null unit gives a null spec, so callers need to test only the result.
LeabraUnitSpec* ScalarValLayerSpec::UnitSpecOf(Unit* u) {
  return u ? LeabraUnitSpec::FromSpec(u->GetUnitSpec()) : nullptr;
}

LeabraUnitSpec* ScalarValLayerSpec::LayerUnitSpec(Layer* lay) {
  return lay ? LeabraUnitSpec::FromSpec(lay->GetUnitSpec()) : nullptr;
}

bool ScalarValLayerSpec::NoAddErr(LeabraLayer* lay) { return VS::NoAddErr(lay); }

// ---------------------------------------------------------------- configuration

bool ScalarValLayerSpec::CheckConfig_Layer(Layer* ly, bool quiet) {
  bool rval = inherited::CheckConfig_Layer(ly, quiet);
  LeabraLayer* lay = dynamic_cast<LeabraLayer*>(ly);
  // A layer of another class gets the inherited checks alone.
  if (!lay) return rval;
  if (scalar.rep != ScalarValSpec::AVG_ACT) {
    if (taMisc::CheckError(lay->un_geom.n < 3, quiet, rval,
                           "coarse-coded scalar representation requires at least 3 units, I just set un_geom.n")) {
      // The check changes the layer as well as reporting: 4 units for LOCALIST, 12 for GAUSSIAN.
      // It sets geometry fields and builds no units itself.
      const int n = scalar.rep == ScalarValSpec::LOCALIST ? 4 : 12;
      lay->un_geom.n = n;
      lay->un_geom.x = n;
    }
    // Puts k back to 1 at each check, whatever was set by hand. The change is made on the spec, so
    // it holds for other layers that use the same one.
    if (scalar.rep == ScalarValSpec::LOCALIST) kwta.k = gp_kwta.k = 1;
  }
  if (bias_val.un == ScalarValBias::GC) VS::CheckGcBias(lay, quiet, rval);
  // Leaf is asked for only when units exist. A layer without any returns false at once and does
  // not reach the check of self connections.
  Unit* u0 = lay->units.leaves > 0 ? lay->units.Leaf(0) : nullptr;
  if (taMisc::CheckError(!u0, quiet, rval, "scalar val layer doesn't have any units:", lay->name)) return false;
  VS::CheckSelfCons(lay, "scalar", quiet, rval);
  return rval;
}

void ScalarValLayerSpec::HelpConfig() {
  taMisc::Confirm(
      "ScalarValLayerSpec Computation:\n Uses distributed coarse-coding units to represent a single scalar value.  "
      "Each unit has a preferred value arranged evenly between the min-max range, and decoding simply computes an "
      "activation-weighted average based on these preferred values.  The current scalar value is displayed in the "
      "first unit in the layer, which can be clamped and compared, etc (i.e., set the environment patterns to have "
      "just one unit and provide the actual scalar value and it will automatically establish the appropriate "
      "distributed representation in the rest of the units).  This first unit is only viewable as act_eq, not act, "
      "because it must not send activation to other units.\n \nScalarValLayerSpec Configuration:\n - Default "
      "UnitSpec and LayerSpec params with FF_FB_INHIB, gi = 2.2 generally works well\n - For 0-1 range, GAUSSIAN: 12 "
      "or 22 units works well, LOCALIST: 4 units\n - The bias_val settings allow you to specify a default initial "
      "and ongoing bias value through a constant excitatory current (GC) or bias weights (BWT) to the unit, and "
      "initial weight values.  These establish a distributed representation that represents the given .val\n - A "
      "self connection using the ScalarValSelfPrjnSpec can be made, which provides a bias for neighboring units to "
      "have similar values.  It should usually have a fairly small wt_scale.rel parameter (e.g., .1)");
}

// ---------------------------------------------------------------- flat table

void ScalarValLayerSpec::BuildUnits_Threads(LeabraLayer* lay, LeabraNetwork* net) {
  if (!net) return;
  // Taken before the groups add their units, so it marks where this layer begins in the table.
  lay->units_flat_idx = net->units_flat.size;
  if (lay->units.leaves > 0) ForGroups(lay, [&](Layer::AccessMode m, int g) { BuildUnits_Threads_ugp(lay, m, g, net); });
  if (lay->unit_groups && lay->gp_geom.n > 0) lay->gp_output_names.SetGeom(2, lay->gp_geom.x, lay->gp_geom.y);
  lay->BuildKwtaBuffs();
}

// Every unit, the value unit included, takes its own place in the table, so connections to a
// value unit (a self projection reaches it) name it and not the null unit. The value unit is
// marked instead: the network's unit passes leave it to this spec.
void ScalarValLayerSpec::BuildUnits_Threads_ugp(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx,
                                                LeabraNetwork* net) {
  const int n = lay->UnitAccess_NUnits(acc_md);
  for (int i = 0; i < n; ++i) {
    Unit* u = lay->UnitAccess(acc_md, i, gpidx);
    if (!u) continue;
    u->SetUnitFlagState(Unit::LAYER_SET, i == 0);
    // The size before Add is the index the unit is about to receive: with 20 entries in the table
    // it becomes 20. The two statements have to stay in this order.
    u->flat_idx = net->units_flat.size;
    net->units_flat.Add(u);
  }
}

// ---------------------------------------------------------------- settle start and clamping

void ScalarValLayerSpec::Settle_Init_Layer(LeabraLayer* lay, LeabraNetwork* net) {
  inherited::Settle_Init_Layer(lay, net);
  Settle_Init_Unit0(lay, net);
  // Needed for the BWT mode only; a GC bias is held in vcb, where Compute_BiasVal writes it.
  if (bias_val.un == ScalarValBias::BWT) VS::SetBwtScale(lay);
}

void ScalarValLayerSpec::Settle_Init_Unit0(LeabraLayer* lay, LeabraNetwork* net) {
  ForGroups(lay, [&](Layer::AccessMode m, int g) { Settle_Init_Unit0_ugp(lay, m, g, net); });
}

void ScalarValLayerSpec::Settle_Init_Unit0_ugp(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx,
                                               LeabraNetwork* net) {
  LeabraUnit* u = ValueUnit(lay, acc_md, gpidx);
  if (!u) return;
  // the unit passes skip the value unit: its net-input scaling and target flags are set here
  if (LeabraUnitSpec* us = UnitSpecOf(u)) us->Settle_Init_Unit(u, net, -1);
  // Cleared after Settle_Init_Unit, so nothing that call leaves in these input fields is carried
  // into the phase. It also happens when the unit has no Leabra spec.
  u->net = 0.0f;
  u->g_i_syn = 0.0f;
  u->gc.i = 0.0f;
}

// With clamp_pat the inherited clamp takes the full pattern as given. Otherwise a value is first
// encoded in each group: a hard clamp then fixes the activations, while a soft clamp leaves the
// pattern in ext as input with hard_clamped false. A layer without external input also ends with
// hard_clamped false.
void ScalarValLayerSpec::Compute_HardClamp(LeabraLayer* lay, LeabraNetwork* net) {
  if (scalar.clamp_pat) {
    inherited::Compute_HardClamp(lay, net);
    return;
  }
  if (lay->HasExtFlag(Unit::EXT)) {
    ForGroups(lay, [&](Layer::AccessMode m, int g) { ClampValue_ugp(lay, m, g, net, 1.0f); });
    if (clamp.hard) {
      HardClampExt(lay, net);
      return;
    }
  }
  lay->hard_clamped = false;
}

void ScalarValLayerSpec::ClampValue_ugp(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx, LeabraNetwork* net,
                                        float rescale) {
  if (VS::BadGroup(lay, acc_md, gpidx, "ClampValue_ugp")) return;
  const int n = lay->UnitAccess_NUnits(acc_md);
  if (n < 3) return;
  LeabraUnit* u0 = LUnit(lay, acc_md, 0, gpidx);
  if (!u0) return;
  // Under a soft clamp the value unit is no longer marked as externally driven, though its ext
  // field still holds the value to encode.
  if (clamp.hard) u0->SetExtFlag(Unit::EXT);
  else u0->UnSetExtFlag(Unit::EXT);
  float v = u0->ext;
  // Clips a local copy. u0->ext keeps the value as given, and that is the one ResetAfterClamp_ugp
  // later shows in act_eq.
  if (scalar.clip_val) v = val_range.Clip(v);
  scalar.InitVal(v, n, unit_range.min, unit_range.range);
  // Maps the value linearly onto a mean activation for AVG_ACT: over -0.5 to 1.5, with a scale of
  // 1 / 2 and the default 0.1 to 0.9, the value 0.5 becomes 1 * 0.5 * 0.8 + 0.1 = 0.5.
  // ReadValue_ugp applies the inverse.
  const float avg = (v - unit_range.min) * unit_range.scale * avg_act_range.range + avg_act_range.min;
  LeabraUnitSpec* us0 = UnitSpecOf(u0);
  for (int i = 1; i < n; ++i) {
    LeabraUnit* u = LUnit(lay, acc_md, i, gpidx);
    if (!u || u->lesioned()) continue;
    // rescale acts on tuned patterns only. Their decoding divides by the summed activity, while
    // AVG_ACT reads the level itself and would decode to another value if it were scaled.
    float a = scalar.rep == ScalarValSpec::AVG_ACT ? avg : rescale * scalar.GetUnitAct(i);
    // Cuts the faint tails of a pattern. The threshold comes from the value unit's spec and is
    // used for the whole group.
    if (us0 && a < us0->opt_thresh.send) a = 0.0f;
    // The flag is set even where the activation is 0, so the silent units of the pattern count as
    // external input too.
    u->SetExtFlag(Unit::EXT);
    u->ext = a;
  }
}

void ScalarValLayerSpec::HardClampExt(LeabraLayer* lay, LeabraNetwork* net) {
  // The qualified call goes past this class's own Compute_HardClamp, which would encode the value
  // again and call back here. ext must already hold the pattern at this point.
  LeabraLayerSpec::Compute_HardClamp(lay, net);
  ResetAfterClamp(lay, net);
}

void ScalarValLayerSpec::ResetAfterClamp(LeabraLayer* lay, LeabraNetwork* net) {
  ForGroups(lay, [&](Layer::AccessMode m, int g) { ResetAfterClamp_ugp(lay, m, g, net); });
}

void ScalarValLayerSpec::ResetAfterClamp_ugp(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx,
                                             LeabraNetwork* net) {
  LeabraUnit* u = ValueUnit(lay, acc_md, gpidx);
  if (!u) return;
  u->act_eq = u->act_nd = u->ext;   // the clamped value, not the decoded one
  // With act at 0 the value unit sends nothing; otherwise the coded number would reach other units
  // as if it were activity.
  u->act = u->net = u->gc.i = u->g_i_syn = u->act_lrn = 0.0f;
}

float ScalarValLayerSpec::ClampAvgAct(int ugp_size) {
  if (ugp_size < 3) return 0.0f;
  // Encodes the middle of val_range, far from the ends that would cut the pattern short. With
  // LOCALIST and 4 units over -0.5 to 1.5 that is 0.5, the pattern is 0, 1, 0 and the result is 1
  // / 3. The value last held in scalar is overwritten.
  scalar.InitVal(val_range.min + 0.5f * (val_range.max - val_range.min), ugp_size, unit_range.min, unit_range.range);
  float sum = 0.0f;
  for (int i = 1; i < ugp_size; ++i) sum += scalar.GetUnitAct(i);
  return sum / (float)(ugp_size - 1);
}

// ---------------------------------------------------------------- decoding

void ScalarValLayerSpec::Compute_CycleStats(LeabraLayer* lay, LeabraNetwork* net) {
  // The inherited statistics run before unit 0 takes the newly decoded value.
  inherited::Compute_CycleStats(lay, net);
  ReadValue(lay, net);
}

void ScalarValLayerSpec::ReadValue(LeabraLayer* lay, LeabraNetwork* net) {
  ForGroups(lay, [&](Layer::AccessMode m, int g) { ReadValue_ugp(lay, m, g, net); });
}

// Returns the decoded value and leaves it in act_eq and act_nd of unit 0. A result of 0 can also
// mean a rejected group or one with fewer than 3 units, and then nothing is written. It does not
// look at hard_clamped, so decoding after a clamp replaces the clamped value shown there.
float ScalarValLayerSpec::ReadValue_ugp(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx, LeabraNetwork* net) {
  if (VS::BadGroup(lay, acc_md, gpidx, "ReadValue_ugp")) return 0.0f;
  const int n = lay->UnitAccess_NUnits(acc_md);
  if (n < 3) return 0.0f;
  // Called for min and incr; the decoding does not use the value passed.
  scalar.InitVal(0.0f, n, unit_range.min, unit_range.range);
  // every cycle: units by position through the flat table, the unit spec looked up once per spec
  const LeabraLayer::GroupUnits gu = lay->UnitsOf(net, acc_md, gpidx);
  // The smaller count bounds the loop, in case the table lists fewer units for the group than the
  // access mode reports.
  const int gn = std::min(n, gu.n);
  UnitSpec* last = nullptr;
  LeabraUnitSpec* us = nullptr;
  float sum = 0.0f, wsum = 0.0f;
  for (int i = 1; i < gn; ++i) {
    LeabraUnit* u = gu[i];
    if (u->lesioned()) continue;
    // The lookup repeats only when the spec differs from that of the unit before. A unit whose
    // spec does not resolve adds to neither sum.
    if (u->GetUnitSpec() != last) us = LeabraUnitSpec::FromSpec(last = u->GetUnitSpec());
    if (!us) continue;
    // With send_thr on, a unit below its sending threshold counts as 0. Others are clipped and
    // divided by the top of clamp_range, so full activity counts as 1 whatever the limit is: 0.4
    // under a limit of 0.8 gives 0.5.
    float a = 0.0f;
    if (!(scalar.send_thr && u->act_eq < us->opt_thresh.send))
      a = us->clamp_range.Clip(u->act_eq) / us->clamp_range.max;
    sum += a;
    wsum += a * (scalar.min + (float)(i - 1) * scalar.incr);
  }
  if (!(sum > scalar.min_sum_act)) sum = scalar.min_sum_act;   // a floor; a NaN sum takes it too
  float val;
  if (scalar.rep == ScalarValSpec::AVG_ACT) {
    // Divides by all n - 1 coding units, lesioned ones included. A mean of 0.5 lies halfway
    // between 0.1 and 0.9 and so gives 0.5 in a val_range of -0.5 to 1.5.
    const float mean = sum / (float)(n - 1);
    val = (mean - avg_act_range.min) * avg_act_range.scale * val_range.range + val_range.min;
  } else {
    // The floor draws the reading of a weak pattern toward 0: a single unit at 1.5 with activity
    // 0.1 gives 0.15 / 0.2 = 0.75. If the sum and the floor are both 0, wsum is used as it is to
    // avoid dividing by zero.
    val = sum > 0.0f ? wsum / sum : wsum;
  }
  if (LeabraUnit* u0 = gu.n > 0 ? gu[0] : nullptr) {
    u0->act_eq = u0->act_nd = val;
    // act stays 0, as after a clamp: the value can be read from unit 0 but is not sent.
    u0->act_lrn = u0->act = u0->da = 0.0f;
  }
  return val;
}

// ---------------------------------------------------------------- values computed inside the network

void ScalarValLayerSpec::Compute_ExtToAct_ugp(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx,
                                              LeabraNetwork* net) {
  if (VS::BadGroup(lay, acc_md, gpidx, "Compute_ExtToAct_ugp")) return;
  const int n = lay->UnitAccess_NUnits(acc_md);
  if (n < 3) return;
  LeabraUnitSpec* us = LayerUnitSpec(lay);
  for (int i = 0; i < n; ++i) {
    LeabraUnit* u = LUnit(lay, acc_md, i, gpidx);
    if (!u || u->lesioned()) continue;
    if (i == 0) {
      // The value goes to act_eq alone, without clipping, because it is measured in the units of
      // unit_range and may lie outside the limits for activations.
      u->act_eq = u->ext;
    } else {
      const float v = us ? us->clamp_range.Clip(u->ext) : u->ext;
      u->act = u->act_eq = v;
    }
    // ext has been used up, and clearing it with its flag keeps it from being applied again. The
    // assignment drops TARG and COMP along with EXT.
    u->ext = 0.0f;
    u->ext_flag = Unit::NO_EXTERNAL;
  }
}

void ScalarValLayerSpec::Compute_ExtToPlus_ugp(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx,
                                               LeabraNetwork* net) {
  if (VS::BadGroup(lay, acc_md, gpidx, "Compute_ExtToPlus_ugp")) return;
  const int n = lay->UnitAccess_NUnits(acc_md);
  if (n < 3) return;
  LeabraUnitSpec* us = LayerUnitSpec(lay);
  for (int i = 0; i < n; ++i) {
    LeabraUnit* u = LUnit(lay, acc_md, i, gpidx);
    if (!u || u->lesioned()) continue;
    // The value unit is exempt from clipping: a coded value of 1.4 would be cut to 1 under an
    // activation limit of 1.
    const float v = (i == 0 || !us) ? u->ext : us->clamp_range.Clip(u->ext);
    u->act_p = v;
    // act_m has to hold the minus phase result by now, since the difference is taken here once.
    u->act_dif = u->act_p - u->act_m;
    u->ext = 0.0f;
    u->ext_flag = Unit::NO_EXTERNAL;
  }
}

// ---------------------------------------------------------------- biases and labels

void ScalarValLayerSpec::Init_Weights(LeabraLayer* lay, LeabraNetwork* net) {
  inherited::Init_Weights(lay, net);
  // Follows the inherited call, which sets up the weights: a bias written earlier could be
  // overwritten, and the weight bias builds on the values that call leaves.
  Compute_BiasVal(lay, net);
  if (scalar.init_nms) LabelUnits(lay, net);
}

// Unit biases are assigned, so repeating the call gives the same result, while the weight bias is
// added to the weights present. The two are independent and can both be on; the shape setting
// affects the unit bias only.
void ScalarValLayerSpec::Compute_BiasVal(LeabraLayer* lay, LeabraNetwork* net) {
  if (bias_val.un != ScalarValBias::NO_UN) {
    ForGroups(lay, [&](Layer::AccessMode m, int g) {
      if (bias_val.un_shp == ScalarValBias::VAL) Compute_UnBias_Val(lay, m, g, bias_val.val);
      else if (bias_val.un_shp == ScalarValBias::NEG_SLP) Compute_UnBias_NegSlp(lay, m, g);
      else Compute_UnBias_PosSlp(lay, m, g);
    });
  }
  if (bias_val.wt == ScalarValBias::WT)
    ForGroups(lay, [&](Layer::AccessMode m, int g) { Compute_WtBias_Val(lay, m, g, bias_val.val); });
}

void ScalarValLayerSpec::Compute_UnBias_Val(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx, float val) {
  const int n = lay->UnitAccess_NUnits(acc_md);
  if (n < 3) return;
  scalar.InitVal(val, n, unit_range.min, unit_range.range);
  for (int i = 1; i < n; ++i) {
    LeabraUnit* u = LUnit(lay, acc_md, i, gpidx);
    if (!u || u->lesioned()) continue;
    // With LOCALIST, 4 units over -0.5 to 1.5, a gain of 1 and a value of 0, the biases are 0.5,
    // 0.5 and 0.
    const float b = scalar.GetUnitAct(i) * bias_val.un_gain;
    if (bias_val.un == ScalarValBias::GC) u->vcb.g_h = b;
    else if (bias_val.un == ScalarValBias::BWT && VS::HasBiasWt(u)) u->bias.OwnCn(0, BaseCons::WT) = b;
  }
}

void ScalarValLayerSpec::Compute_UnBias_NegSlp(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx) {
  const int n = lay->UnitAccess_NUnits(acc_md);
  if (n < 3) return;
  // The n - 1 coding units have n - 2 gaps between them. With 12 units and a gain of 1 the step is
  // 0.1, so the ramp runs from 0 at unit 1 to 1 at unit 11 when no unit is skipped.
  const float step = bias_val.un_gain / (float)(n - 2);
  float b = 0.0f;
  for (int i = 1; i < n; ++i) {
    LeabraUnit* u = LUnit(lay, acc_md, i, gpidx);
    if (!u || u->lesioned()) continue;
    // g_a takes the ramp as a positive size because the conductance itself works against activity;
    // a bias weight has to carry the minus sign.
    if (bias_val.un == ScalarValBias::GC) u->vcb.g_a = b;
    else if (bias_val.un == ScalarValBias::BWT && VS::HasBiasWt(u)) u->bias.OwnCn(0, BaseCons::WT) = -b;
    b += step;
  }
}

// The counterpart of Compute_UnBias_NegSlp with the direction turned: g_h and the bias weight both
// take the ramp as a positive number.
void ScalarValLayerSpec::Compute_UnBias_PosSlp(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx) {
  const int n = lay->UnitAccess_NUnits(acc_md);
  if (n < 3) return;
  const float step = bias_val.un_gain / (float)(n - 2);
  float b = bias_val.un_gain;
  for (int i = 1; i < n; ++i) {
    LeabraUnit* u = LUnit(lay, acc_md, i, gpidx);
    if (!u || u->lesioned()) continue;
    if (bias_val.un == ScalarValBias::GC) u->vcb.g_h = b;
    else if (bias_val.un == ScalarValBias::BWT && VS::HasBiasWt(u)) u->bias.OwnCn(0, BaseCons::WT) = b;
    b += step;
  }
}

void ScalarValLayerSpec::Compute_WtBias_Val(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx, float val) {
  const int n = lay->UnitAccess_NUnits(acc_md);
  // The caller passes no network, so it is taken from the layer; without one the weights stay as
  // they are.
  Network* net = lay->own_net;
  if (n < 3 || !net) return;
  scalar.InitVal(val, n, unit_range.min, unit_range.range);
  for (int i = 1; i < n; ++i) {
    LeabraUnit* u = LUnit(lay, acc_md, i, gpidx);
    if (!u || u->lesioned()) continue;
    // With a wt_gain of 1, a unit at full activation passes on 0.03 and one at 0.5 passes on
    // 0.015.
    VS::AddWtBias(u, scalar.GetUnitAct(i) * (bias_val.wt_gain * 0.03f), net);
  }
}

void ScalarValLayerSpec::LabelUnits(LeabraLayer* lay, LeabraNetwork* net) {
  ForGroups(lay, [&](Layer::AccessMode m, int g) { LabelUnits_ugp(lay, m, g, net); });
}

void ScalarValLayerSpec::LabelUnits_ugp(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx, LeabraNetwork* net) {
  if (VS::BadGroup(lay, acc_md, gpidx, "LabelUnits_ugp")) return;
  const int n = lay->UnitAccess_NUnits(acc_md);
  if (n < 3) return;
  // Labels depend on the spacing only, so the value passed has no effect. A group of 4 over -0.5
  // to 1.5 is labelled with -0.5, 0.5 and 1.5.
  scalar.InitVal(0.0f, n, unit_range.min, unit_range.range);
  for (int i = 1; i < n; ++i) {
    Unit* u = lay->UnitAccess(acc_md, i, gpidx);
    if (u && !u->lesioned()) u->SetName(VS::FmtG(scalar.GetUnitVal(i)));
  }
  if (Unit* u0 = lay->UnitAccess(acc_md, 0, gpidx)) u0->SetName("val");
}

void ScalarValLayerSpec::LabelUnitsNet(LeabraNetwork* net) {
  VS::ForSpecLayers(net, this, [&](LeabraLayer* lay) { LabelUnits(lay, net); });
}

// ---------------------------------------------------------------- errors

float ScalarValLayerSpec::Compute_SSE_ugp(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx, int& n_vals) {
  LeabraUnit* u = ValueUnit(lay, acc_md, gpidx);
  // A target outside val_range is left out altogether: it adds no error and does not count in
  // n_vals.
  if (!u || !u->HasExtFlag(Unit::TARG | Unit::COMP) || !val_range.RangeTest(u->targ)) return 0.0f;
  // Counted before the tolerance test, so a value within tolerance still counts as compared. With
  // a tolerance of 0.1, a target of 0.8 read as 0.75 adds 0 and one read as 0.5 adds 0.09.
  n_vals += 1;
  const float e = u->targ - u->act_m;
  LeabraUnitSpec* us = LayerUnitSpec(lay);
  const float tol = us ? us->sse_tol : 0.0f;
  return std::fabs(e) >= tol ? e * e : 0.0f;
}

float ScalarValLayerSpec::Compute_SSE(LeabraLayer* lay, LeabraNetwork* net, int& n_vals, bool unit_avg, bool sqrt) {
  // n_vals is an output that the groups add to by reference, so it is reset even when the layer
  // has no target and returns early.
  n_vals = 0;
  if (!lay->HasExtFlag(Unit::TARG | Unit::COMP)) return 0.0f;
  float r = 0.0f;
  ForGroups(lay, [&](Layer::AccessMode m, int g) { r += Compute_SSE_ugp(lay, m, g, n_vals); });
  return VS::FinishSSE(lay, r, n_vals, unit_avg, sqrt);
}

float ScalarValLayerSpec::Compute_NormErr_ugp(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx, LeabraInhib* thr,
                                              LeabraNetwork* net) {
  LeabraUnit* u = ValueUnit(lay, acc_md, gpidx);
  if (!u || !u->HasExtFlag(Unit::TARG | Unit::COMP) || !val_range.RangeTest(u->targ)) return 0.0f;
  // Left as an absolute difference, not squared, since Compute_NormErr divides it by a range in
  // the same units.
  const float e = std::fabs(u->targ - u->act_m);
  LeabraUnitSpec* us = LayerUnitSpec(lay);
  const float tol = us ? us->sse_tol : 0.0f;
  return e >= tol ? e : 0.0f;
}

float ScalarValLayerSpec::Compute_NormErr(LeabraLayer* lay, LeabraNetwork* net) {
  // Stored first, so the early returns leave -1 on the layer and not an older result.
  lay->norm_err = -1.0f;
  if (!lay->HasExtFlag(Unit::TARG | Unit::COMP)) return -1.0f;
  float err = 0.0f, tot = 0.0f;
  // With inhibition by group, each group holds its own value and adds its range to the divisor:
  // errors of 0.5 and 0.1 in two groups with a range of 2 give 0.6 / 4 = 0.15. Otherwise the layer
  // is treated as one group with one value.
  if (inhib_group != ENTIRE_LAYER && lay->unit_groups) {
    for (int g = 0; g < lay->gp_geom.n; ++g) {
      LeabraInhib* thr = lay->InhibOf(Layer::ACC_GP, g);
      err += Compute_NormErr_ugp(lay, Layer::ACC_GP, g, thr, net);
      tot += unit_range.range;
    }
  } else {
    err = Compute_NormErr_ugp(lay, Layer::ACC_LAY, 0, lay, net);
    tot = unit_range.range;
  }
  // A range of zero width leaves nothing to divide by, so the error counts as not applicable.
  if (tot == 0.0f) return -1.0f;
  lay->norm_err = std::min(1.0f, err / tot);
  // norm_err on the layer keeps the real figure even when NoAddErr turns the returned one into -1.
  return NoAddErr(lay) ? -1.0f : lay->norm_err;
}

// ---------------------------------------------------------------- registration

TA_TYPE_REG(ScalarValSpec, SpecMemberBase, "specs for scalar values", "INLINE CAT_Leabra") {
  // Labels and numbers are written out by hand, so a change to the enum has to be repeated here.
  // Conditions such as CONDEDIT_ON_rep:GAUSSIAN refer to the labels as text.
  reg.Enum<ScalarValSpec::RepType>("RepType", {
      {"GAUSSIAN", 0, "gaussian bump, with value = weighted average of tuned unit values"},
      {"LOCALIST", 1, "each unit represents a distinct value; intermediate values represented by graded activity of "
                      "neighbors; overall activity is weighted-average across all units"},
      {"AVG_ACT", 2, "average activation of the coding units, rescaled into the value range"}});
  reg.Member(&ScalarValSpec::rep, "rep", "", "type of representation of scalar value to use");
  reg.Member(&ScalarValSpec::un_width, "un_width", "CONDEDIT_ON_rep:GAUSSIAN",
             "sigma parameter of a gaussian specifying the tuning width of the coarse-coded units (in min-max units, "
             "unless norm_width)");
  reg.Member(&ScalarValSpec::norm_width, "norm_width", "", "un_width is specified as a proportion (0-1) of the unit range");
  reg.Member(&ScalarValSpec::clamp_pat, "clamp_pat", "DEF_false",
             "if true, environment provides the full set of values over the layer instead of a single value in unit 0");
  reg.Member(&ScalarValSpec::min_sum_act, "min_sum_act", "DEF_0.2",
             "minimum total activity of all the units representing a value: when computing weighted average value, "
             "this is used as a minimum for the sum that you divide by");
  reg.Member(&ScalarValSpec::clip_val, "clip_val", "", "ensure that value remains within specified range");
  reg.Member(&ScalarValSpec::send_thr, "send_thr", "",
             "use unit sending threshold (opt_thresh.send) to threshold the units that contribute to the value");
  reg.Member(&ScalarValSpec::init_nms, "init_nms", "", "initialize unit names when weights are initialized");
  // This and the next four are working values that InitRange and InitVal rewrite, so they are
  // read-only and not saved.
  reg.Member(&ScalarValSpec::min, "min", "READ_ONLY NO_SAVE NO_INHERIT", "minimum unit value");
  reg.Member(&ScalarValSpec::range, "range", "READ_ONLY NO_SAVE NO_INHERIT", "range of unit values");
  reg.Member(&ScalarValSpec::val, "val", "READ_ONLY NO_SAVE NO_INHERIT", "current val being represented (implementation computational var)");
  reg.Member(&ScalarValSpec::incr, "incr", "READ_ONLY NO_SAVE NO_INHERIT", "increment per unit");
  reg.Member(&ScalarValSpec::un_width_eff, "un_width_eff", "READ_ONLY NO_SAVE NO_INHERIT", "effective unit width");
  reg.Method(&ScalarValSpec::InitRange, "InitRange", "", "initialize range values", {"umin", "urng"});
  reg.Method(&ScalarValSpec::InitVal, "InitVal", "", "initialize implementation variables for encoding a value",
             {"sval", "ugp_size", "umin", "urng"});
  reg.Method(&ScalarValSpec::GetUnitAct, "GetUnitAct", "", "get activation for given unit index -- MUST CALL InitVal first!",
             {"unit_idx"});
  reg.Method(&ScalarValSpec::GetUnitVal, "GetUnitVal", "", "get target value associated with unit at given index: MUST CALL InitVal first!",
             {"unit_idx"});
}

TA_TYPE_REG(ScalarValBias, SpecMemberBase, "initial bias for given activation value for scalar value units", "INLINE CAT_Leabra") {
  // The numbers in these three enums repeat those in ScalarValBias and have to change together
  // with them.
  reg.Enum<ScalarValBias::UnitBias>("UnitBias", {
      {"NO_UN", 0, "no unit bias"},
      {"GC", 1, "bias value enters as a conductance in gc.h or gc.a"},
      {"BWT", 2, "bias value enters as a bias.wt"}});
  reg.Enum<ScalarValBias::BiasShape>("BiasShape", {
      {"VAL", 0, "bias a particular value representation"},
      {"NEG_SLP", 1, "bias as an increasingly negative slope (gc.a or -bwt) as unit values increase"},
      {"POS_SLP", 2, "bias as an increasingly positive slope (gc.h or +bwt) as unit values increase"}});
  reg.Enum<ScalarValBias::WeightBias>("WeightBias", {
      {"NO_WT", 0, "no weight bias"},
      {"WT", 1, "input weights to the layer are biased toward the value's pattern"}});
  reg.Member(&ScalarValBias::un, "un", "", "bias on individual units");
  reg.Member(&ScalarValBias::un_shp, "un_shp", "", "shape of unit bias");
  reg.Member(&ScalarValBias::un_gain, "un_gain", "DEF_1 CONDEDIT_OFF_un:NO_UN", "gain for unit bias");
  reg.Member(&ScalarValBias::wt, "wt", "", "bias on weights: always uses a val-shaped bias");
  reg.Member(&ScalarValBias::wt_gain, "wt_gain", "DEF_1 CONDEDIT_OFF_wt:NO_WT",
             "gain for weight bias: 1 adds at most 0.03 to a weight");
  reg.Member(&ScalarValBias::val, "val", "", "value to bias toward");
}

TA_TYPE_REG(ScalarValLayerSpec, LeabraLayerSpec,
            "represents a scalar value using a coarse-coded distributed code over units.  first unit represents "
            "scalar value.",
            "EXT_spec MEMB_IN_GPMENU SCOPE_Network DEF_CHILD_children DEF_CHILDNAME_Sub_Specs CAT_Spec "
            "UAE_IN_PROGRAM EXPAND CAT_Leabra") {
  reg.Member(&ScalarValLayerSpec::scalar, "scalar", "", "specifies how values are represented in terms of distributed patterns of activation across the layer");
  reg.Member(&ScalarValLayerSpec::unit_range, "unit_range", "",
             "range of values represented across the units; for GAUSSIAN, add extra values above and below true "
             "useful range to prevent edge effects.");
  reg.Member(&ScalarValLayerSpec::bias_val, "bias_val", "", "specifies bias for given value (as gaussian bump)");
  reg.Member(&ScalarValLayerSpec::avg_act_range, "avg_act_range", "CONDSHOW_ON_scalar.rep:AVG_ACT",
             "range of average activation values, i.e., the avg_act_range.min and max values correspond to the "
             "val_range min and max");
  // Derived from unit_range, and from the tuning width for GAUSSIAN, whenever the spec is updated,
  // so a value entered here would not last.
  reg.Member(&ScalarValLayerSpec::val_range, "val_range", "READ_ONLY NO_INHERIT",
             "actual range of values (scalar.min/max taking into account un_range)");
  reg.Method(&ScalarValLayerSpec::HelpConfig, "HelpConfig", "BUTTON CAT_Structure", "get help message for configuring this spec");
  reg.Method(&ScalarValLayerSpec::CheckConfig_Layer, "CheckConfig_Layer", "CAT_ObjectMgmt",
             "check for for misc configuration settings required by different algorithms, including settings on the "
             "processing specs", {"lay", "quiet"}, {"", "false"});
  reg.Method(&ScalarValLayerSpec::Init_Weights, "Init_Weights", "CAT_Learning",
             "initialize the weights of the layer's units, then apply the bias value", {"lay", "net"});
  reg.Method(&ScalarValLayerSpec::Settle_Init_Layer, "Settle_Init_Layer", "CAT_Activation",
             "initialize the layer at the start of a settling phase", {"lay", "net"});
  reg.Method(&ScalarValLayerSpec::Compute_HardClamp, "Compute_HardClamp", "CAT_Activation",
             "clamp the value given in the layer's external input as its pattern of activation", {"lay", "net"});
  reg.Method(&ScalarValLayerSpec::Compute_CycleStats, "Compute_CycleStats", "CAT_Statistic",
             "compute the cycle-level statistics, then decode the value from the activations", {"lay", "net"});
  // n_vals is a reference through which the count comes back; this entry uses RegRefMethod where
  // the other methods of the spec use reg.Method.
  RegRefMethod(reg, &ScalarValLayerSpec::Compute_SSE, "Compute_SSE", "CAT_Statistic",
               "squared error of the decoded value (n_vals: the number of values compared)",
               {"lay", "net", "n_vals", "unit_avg", "sqrt"}, {"false", "false"});
  reg.Method(&ScalarValLayerSpec::Compute_NormErr, "Compute_NormErr", "CAT_Statistic",
             "normalized error of the decoded value (-1 when not applicable)", {"lay", "net"});
  reg.Method(&ScalarValLayerSpec::Settle_Init_Unit0, "Settle_Init_Unit0", "CAT_ScalarVal",
             "initialize start of a setting phase: set input flags appropriately, etc", {"lay", "net"});
  // The second list gives one default per argument, empty where there is none. A rescale of 1
  // keeps the pattern as GetUnitAct gives it, which is what Compute_HardClamp asks for.
  reg.Method(&ScalarValLayerSpec::ClampValue_ugp, "ClampValue_ugp", "CAT_ScalarVal",
             "clamp value in the first unit's ext field to the units in the group", {"lay", "acc_md", "gpidx", "net", "rescale"},
             {"", "", "", "", "1.0"});
  // ugp_size includes the value unit: 4 stands for three coding units.
  reg.Method(&ScalarValLayerSpec::ClampAvgAct, "ClampAvgAct", "CAT_ScalarVal",
             "computes the average activation for a clamped unit pattern (for computing rescaling)", {"ugp_size"});
  reg.Method(&ScalarValLayerSpec::ReadValue, "ReadValue", "CAT_ScalarVal", "read out current value represented by activations in layer", {"lay", "net"});
  reg.Method(&ScalarValLayerSpec::ReadValue_ugp, "ReadValue_ugp", "CAT_ScalarVal",
             "unit group version: read out current value represented by activations in layer", {"lay", "acc_md", "gpidx", "net"});
  reg.Method(&ScalarValLayerSpec::Compute_ExtToPlus_ugp, "Compute_ExtToPlus_ugp", "CAT_ScalarVal",
             "copy ext values to act_p", {"lay", "acc_md", "gpidx", "net"});
  reg.Method(&ScalarValLayerSpec::Compute_ExtToAct_ugp, "Compute_ExtToAct_ugp", "CAT_ScalarVal",
             "copy ext values to act", {"lay", "acc_md", "gpidx", "net"});
  reg.Method(&ScalarValLayerSpec::HardClampExt, "HardClampExt", "CAT_ScalarVal",
             "hard clamp current ext values (on all units, after ClampValue called) to all the units (calls ResetAfterClamp)",
             {"lay", "net"});
  reg.Method(&ScalarValLayerSpec::ResetAfterClamp, "ResetAfterClamp", "CAT_ScalarVal",
             "reset units in layer after clamping (e.g., value unit act = 0, act_eq = clamped value)", {"lay", "net"});
  reg.Method(&ScalarValLayerSpec::LabelUnits, "LabelUnits", "CAT_ScalarVal", "label units in given layer with their underlying values", {"lay", "net"});
  reg.Method(&ScalarValLayerSpec::LabelUnits_ugp, "LabelUnits_ugp", "CAT_ScalarVal",
             "label units with their underlying values", {"lay", "acc_md", "gpidx", "net"});
  reg.Method(&ScalarValLayerSpec::LabelUnitsNet, "LabelUnitsNet", "BUTTON CAT_ScalarVal",
             "label all layers in given network using this spec", {"net"});
  reg.Method(&ScalarValLayerSpec::Compute_BiasVal, "Compute_BiasVal", "CAT_ScalarVal",
             "initialize the bias value: called in Init_Weights", {"lay", "net"});
  // Each call appends to the flat table, so calling it twice for a group enters its units twice,
  // and flat_idx keeps the later place.
  reg.Method(&ScalarValLayerSpec::BuildUnits_Threads_ugp, "BuildUnits_Threads_ugp", "",
             "flat unit table entries of one unit group", {"lay", "acc_md", "gpidx", "net"});
}
