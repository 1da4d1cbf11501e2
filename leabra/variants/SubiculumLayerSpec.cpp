// The subiculum's novelty signal and the learning rate it sets.

#include "SubiculumLayerSpec.h"

#include <algorithm>

#include "ECinLayerSpec.h"
#include "ECoutLayerSpec.h"
#include "LeabraConSpec.h"
#include "LeabraLayer.h"
#include "LeabraNetwork.h"
#include "LeabraUnGpData.h"
#include "LeabraUnit.h"
#include "Projection.h"
#include "taMisc.h"

// Recomputes the two derived factors that ComputeNovelty and ComputeLrate multiply by. A
// max_norm_err of 0.2 gives a rescale of 5, and a min_lrate of 0.01 gives a factor of 0.99. A
// max_norm_err of 0 would divide by zero, so the rescale falls back to 1; novelty is then 0 for
// every norm err from 0 up.
void SubiculumNoveltySpec::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  nov_rescale = max_norm_err > 0.0f ? 1.0f / max_norm_err : 1.0f;
  lrate_factor = 1.0f - min_lrate;
}

void SubiculumLayerSpec::Initialize() {
  lrate_mod_con_spec.SetBaseType(LeabraConSpec::StatTypeDef());
  SubicDefaults();
}

// Called from both Initialize and Defaults_impl, so a new spec and one reset to its defaults get
// the same values. The representation must be set before Defaults_init, which picks its values by
// it. The two inhibition values must come after, because that call sets inhibition as well and
// would overwrite them.
void SubiculumLayerSpec::SubicDefaults() {
  scalar.rep = ScalarValSpec::GAUSSIAN;
  unit_range.Set(-0.5f, 1.5f);
  Defaults_init();   // the ranges and inhibition of the Gaussian code
  inhib.kwta_pt = 0.5f;
  kwta.k = 3;
}

void SubiculumLayerSpec::Defaults_impl() {
  // The inherited defaults go first so that the subiculum's own values win where both set the same
  // member.
  inherited::Defaults_impl();
  SubicDefaults();
}

namespace {

// Sending layer of projection i, or null when the projection has no source or the source is not a
// LeabraLayer; the type test is what makes the static cast valid. The index is not checked here,
// so callers keep it below projections.size.
LeabraLayer* SenderOf(LeabraLayer* lay, int i) {
  Layer* fm = lay->projections.FastEl(i)->from.ptr();
  return fm && fm->InheritsFrom(LeabraLayer::StatTypeDef()) ? static_cast<LeabraLayer*>(fm) : nullptr;
}

}  // namespace

// Stops at the first failed test. The tests build on each other: the count must be even before the
// loop may read projection i + 1, and both spec tests must pass before the geometry test may use
// in and out, since a missing sender leaves its spec null and fails there.
bool SubiculumLayerSpec::CheckConfig_Layer(Layer* ly, bool quiet) {
  if (!inherited::CheckConfig_Layer(ly, quiet)) return false;
  // A layer of another type passes with the inherited checks alone, as the rest needs LeabraLayer
  // members.
  if (!ly->InheritsFrom(LeabraLayer::StatTypeDef())) return true;
  LeabraLayer* lay = static_cast<LeabraLayer*>(ly);
  bool rval = true;
  const int n = lay->projections.size;
  if (taMisc::CheckError(n < 2, quiet, rval,
                         "must receive from at least 2 other layers -- one pair of EC_in / EC_out layers!"))
    return false;
  if (taMisc::CheckError(n % 2 != 0, quiet, rval,
                         "must receive from an even number of other layers -- sequential matched pairs of EC_in / "
                         "EC_out layers!"))
    return false;
  for (int i = 0; i < n; i += 2) {
    LeabraLayer* in = SenderOf(lay, i);
    LeabraLayer* out = SenderOf(lay, i + 1);
    LeabraLayerSpec* in_sp = in ? in->GetLeabraLayerSpec() : nullptr;
    LeabraLayerSpec* out_sp = out ? out->GetLeabraLayerSpec() : nullptr;
    if (taMisc::CheckError(!in_sp || !in_sp->InheritsFrom(ECinLayerSpec::StatTypeDef()), quiet, rval,
                           "projection number:", taString(i), "should have been ECin, instead was:",
                           in_sp ? in_sp->name : taString("none"), "type:",
                           in_sp ? in_sp->GetTypeDef()->name : taString("none")))
      return false;
    if (taMisc::CheckError(!out_sp || !out_sp->InheritsFrom(ECoutLayerSpec::StatTypeDef()), quiet, rval,
                           "projection number:", taString(i + 1), "should have been ECout, instead was:",
                           out_sp ? out_sp->name : taString("none"), "type:",
                           out_sp ? out_sp->GetTypeDef()->name : taString("none")))
      return false;
    // Compute_ECNormErr_ugp pairs units purely by index, so the two layers must have the same unit
    // and group layout for a pair to mean the same position in both.
    if (taMisc::CheckError(in->un_geom.x != out->un_geom.x || in->un_geom.y != out->un_geom.y ||
                               in->gp_geom.x != out->gp_geom.x || in->gp_geom.y != out->gp_geom.y,
                           quiet, rval, "projection numbers starting at:", taString(i),
                           "do not have the same geometry, ECin layer:", in->name, "ECout layer:", out->name))
      return false;
  }
  auto* cs = LeabraConSpec::FromSpec(lrate_mod_con_spec.SPtr());
  if (taMisc::CheckError(!cs, quiet, rval, "lrate_mod_con_spec is NULL")) return false;
  // This check also changes the spec. Compute_SetLrate works through the schedule's default value
  // and leaves no room for real schedule entries, so they are removed here. That is a warning, not
  // a failure, and in quiet mode the entries are removed without the warning.
  if (cs->lrate_sched.size > 0) {
    TestWarning(!quiet, "CheckConfig", "configuring lrate_sched on lrate_mod_con_spec to be empty:", cs->name);
    // an inherited schedule would be copied back from the parent by the update below
    cs->SetUnique("lrate_sched", true);
    cs->lrate_sched.Reset();
    cs->UpdateAfterEdit();
  }
  return true;
}

// Returns a raw count of mismatching units, not a normalised value; Compute_ECNovelty adds the
// counts up and divides by the expected maximum. Group access falls back to the whole layer when
// in_lay has no unit groups, and gpidx is then not range-checked.
float SubiculumLayerSpec::Compute_ECNormErr_ugp(LeabraLayer* in_lay, LeabraLayer* out_lay, Layer::AccessMode acc_md,
                                                int gpidx, LeabraNetwork* net) {
  // scripts can pass null for any of them: refused, never read
  if (TestError(!in_lay || !out_lay || !net, "Compute_ECNormErr_ugp", "needs both EC layers and the network, got null"))
    return 0.0f;
  const bool by_gp = acc_md == Layer::ACC_GP && in_lay->unit_groups;
  if (TestError(by_gp && (gpidx < 0 || gpidx >= in_lay->gp_geom.n), "Compute_ECNormErr_ugp", "group index",
                taString(gpidx), "is outside the", taString(in_lay->gp_geom.n), "unit groups of", in_lay->name))
    return 0.0f;
  const LeabraLayer::GroupUnits gi = in_lay->UnitsOf(net, by_gp ? Layer::ACC_GP : Layer::ACC_LAY, gpidx);
  const LeabraLayer::GroupUnits go =
      out_lay->UnitsOf(net, by_gp && out_lay->unit_groups ? Layer::ACC_GP : Layer::ACC_LAY, gpidx);
  // In the plus phase EC_out is judged by act_m, its activation from the minus phase, because its
  // act_eq has by then moved on to the plus phase. EC_in is read from its current act_eq in both
  // cases.
  const bool plus = net->phase == LeabraNetwork::PLUS_PHASE;
  float err = 0.0f;
  // paired by index; units past either count are never read
  const int n = std::min(gi.n, go.n);
  for (int i = 0; i < n; ++i) {
    const LeabraUnit* iu = gi[i];
    const LeabraUnit* ou = go[i];
    if (iu->lesioned() || ou->lesioned()) continue;
    const float x = plus ? ou->act_m : ou->act_eq;
    // An EC_out unit at 0.8 over an EC_in unit at 0.2 is an on error, and the reverse is an off
    // error. Both comparisons are strict, so a unit at exactly 0.5 on either side counts as
    // neither.
    if (net->on_errs && x > 0.5f && iu->act_eq < 0.5f) err += 1.0f;
    if (net->off_errs && x < 0.5f && iu->act_eq > 0.5f) err += 1.0f;
  }
  return err;
}

// Sums mismatches and expected active units over all pairs, then turns their ratio into novelty.
// Say two EC_in groups have k = 3 and both error kinds are on: k sums to 12, and 2 mismatches give
// a norm err of 0.167. With the initial parameters novelty is then 0.83 and the learning-rate
// multiplier 0.835.
void SubiculumLayerSpec::Compute_ECNovelty(LeabraLayer* lay, LeabraNetwork* net) {
  if (TestError(!lay || !net, "Compute_ECNovelty", "needs a layer and its network, got null")) return;
  float err = 0.0f;
  int k = 0;
  // A pattern with k wrong active units can miss k right ones too, giving up to 2k errors when
  // both kinds are counted. Doubling k keeps the ratio on the same scale.
  const int both = net->on_errs && net->off_errs ? 2 : 1;
  for (int i = 0; i + 1 < lay->projections.size; i += 2) {
    LeabraLayer* in = SenderOf(lay, i);
    LeabraLayer* out = SenderOf(lay, i + 1);
    if (!in || !out) continue;
    LeabraLayerSpec* in_sp = in->GetLeabraLayerSpec();
    // When inhibition spans the whole layer, kwta.k of the layer is the expected number of active
    // units. Otherwise each group has its own k, and the layer is counted group by group.
    if (!in->unit_groups || (in_sp && in_sp->inhib_group == ENTIRE_LAYER)) {
      err += Compute_ECNormErr_ugp(in, out, Layer::ACC_LAY, 0, net);
      k += in->kwta.k * both;
    } else {
      for (int g = 0; g < in->gp_geom.n; ++g) {
        err += Compute_ECNormErr_ugp(in, out, Layer::ACC_GP, g, net);
        if (LeabraUnGpData* gd = in->UnGpData(g)) k += gd->kwta.k * both;
      }
    }
  }
  // EC layers that expect no active unit (k = 0): any mismatch counts as fully novel
  const float norm_err = k > 0 ? std::min(err / (float)k, 1.0f) : (err > 0.0f ? 1.0f : 0.0f);
  // Compute_SetLrate reads the value back from here.
  lay->norm_err = norm_err;
  const float nov = novelty.ComputeNovelty(norm_err);
  lay->SetUserData("novelty", nov, false);
  lay->SetUserData("lrate", novelty.ComputeLrate(nov), false);
  // The order matters: the value goes into unit 0's ext, ClampValue_ugp spreads it over the ext of
  // the coding units, and Compute_ExtToAct_ugp then copies that pattern into their activations.
  // Each unit group gets the same novelty.
  ForGroups(lay, [&](Layer::AccessMode m, int g) {
    Unit* u0 = lay->UnitAccess(m, 0, g);
    if (!u0) return;
    u0->ext = nov;
    ClampValue_ugp(lay, m, g, net, 1.0f);
    Compute_ExtToAct_ugp(lay, m, g, net);
  });
}

void SubiculumLayerSpec::Compute_CycleStats(LeabraLayer* lay, LeabraNetwork* net) {
  // The novelty pattern must be in place before the inherited step, which decodes the value from
  // the coding units' activations.
  Compute_ECNovelty(lay, net);
  inherited::Compute_CycleStats(lay, net);
}

void SubiculumLayerSpec::Compute_SetLrate(LeabraLayer* lay, LeabraNetwork* net) {
  if (TestError(!lay || !net, "Compute_SetLrate", "needs a layer and its network, got null")) return;
  // Refreshes norm_err from the present activations instead of relying on the last cycle's value.
  // This happens even when no connection spec is set, so the layer's novelty stays current.
  Compute_ECNovelty(lay, net);
  auto* cs = LeabraConSpec::FromSpec(lrate_mod_con_spec.SPtr());
  if (!cs) return;
  const float lr = novelty.ComputeLrate(novelty.ComputeNovelty(lay->norm_err));
  auto set = [&](LeabraConSpec* s) {
    // a schedule inherited from a parent spec would be copied back over the new value
    s->SetUnique("lrate_sched", true);
    s->lrate_sched.default_val = lr;
    s->UpdateAfterEdit_NoGui();
    // The new multiplier has to be stored in default_val before this call, which works out the
    // current rate for the network's epoch.
    s->SetCurLrate(net, net->epoch);
  };
  set(cs);
  // Each child spec gets the same multiplier written directly, so its rate follows novelty while
  // its own base rate can differ. The loop covers the leaves of this spec's children group and
  // does not go on into a child's own children.
  FOREACH_LEAF(BaseSpec, kid, cs->children) {
    if (auto* k = dynamic_cast<LeabraConSpec*>(kid)) set(k);
  }
}

void SubiculumLayerSpec::PostSettle(LeabraLayer* lay, LeabraNetwork* net) {
  inherited::PostSettle(lay, net);
  // Only a settled plus phase sets the rate. In any other phase the novelty is still computed each
  // cycle but no connection spec is changed.
  if (net->phase == LeabraNetwork::PLUS_PHASE) Compute_SetLrate(lay, net);
}

TA_TYPE_REG(SubiculumNoveltySpec, SpecMemberBase,
            "how to compute novelty from normalized error, and then modulate learning rate as a function of novelty",
            "INLINE CAT_Leabra") {
  reg.Member(&SubiculumNoveltySpec::max_norm_err, "max_norm_err", "MAX_1 MIN_0",
             "maximum effective norm err value for computing novelty -- novelty is linear between 0 and this max "
             "value, renormalized to 0-1 range");
  reg.Member(&SubiculumNoveltySpec::min_lrate, "min_lrate", "MIN_0",
             "lowest possible learning rate multiplier -- for fully familiar item -- note this is a multiplier on "
             "lrate that the spec otherwise has");
  // Both derived factors are left out of saved files and closed to editing, because
  // UpdateAfterEdit_impl overwrites them from max_norm_err and min_lrate.
  reg.Member(&SubiculumNoveltySpec::nov_rescale, "nov_rescale", "READ_ONLY NO_SAVE",
             "rescale novelty value after applying max_norm_err");
  reg.Member(&SubiculumNoveltySpec::lrate_factor, "lrate_factor", "READ_ONLY NO_SAVE", "1 - min_lrate");
  reg.Method(&SubiculumNoveltySpec::ComputeNovelty, "ComputeNovelty", "", "compute novelty from norm_err", {"norm_err"});
  reg.Method(&SubiculumNoveltySpec::ComputeLrate, "ComputeLrate", "", "compute learning rate from novelty",
             {"novelty"});
}

TA_TYPE_REG(SubiculumLayerSpec, ScalarValLayerSpec,
            "computes an online novely signal based on the mismatch between EC_in and EC_out, and optionally "
            "modulates learning rate in conspec (for perforant path etc) as a function of novelty -- recv prjns must "
            "be sequential matched pairs of ECin and ECout layers",
            "EXT_spec MEMB_IN_GPMENU SCOPE_Network DEF_CHILD_children DEF_CHILDNAME_Sub_Specs CAT_Spec "
            "UAE_IN_PROGRAM EXPAND CAT_Leabra") {
  reg.Member(&SubiculumLayerSpec::novelty, "novelty", "",
             "parameters for computing novelty from norm err over ECout compared to ECin targets, and adapting "
             "learning rate in lrate_mod_con_spec from this novelty value");
  reg.Member(&SubiculumLayerSpec::lrate_mod_con_spec, "lrate_mod_con_spec", "TYPE_LeabraConSpec",
             "LeabraConSpec to modulate the learning rate of based on novelty value -- actually sets the learning "
             "rate schedule multiplier value, so diff specs can have diff lrates (but cannot have actual schedules "
             "-- this is in effect an automatic schedule)");
  reg.Method(&SubiculumLayerSpec::Compute_ECNormErr_ugp, "Compute_ECNormErr_ugp", "CAT_Statistic",
             "compute the norm err over one unit group (or the whole layer) of EC_in / EC_out",
             {"in_lay", "out_lay", "acc_md", "gpidx", "net"});
  reg.Method(&SubiculumLayerSpec::Compute_ECNovelty, "Compute_ECNovelty", "CAT_Statistic",
             "compute novelty based on norm_err differences between EC_in and EC_out, and clamp it as the layer's value",
             {"lay", "net"});
  reg.Method(&SubiculumLayerSpec::Compute_SetLrate, "Compute_SetLrate", "CAT_Learning",
             "set learning rate for specified con spec based on novelty", {"lay", "net"});
}
