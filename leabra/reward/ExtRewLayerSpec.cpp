/*
 * Works out the reward of a trial and clamps it onto the value unit of each group, in the
 * scalar-value code of the base layer. Compute_HardClamp drives it: the first phase shows the
 * no-reward value, the second calls Compute_Rew, which picks the source by rew_type. All sources
 * end either in Compute_UnitDa, for a real reward, or in the no-reward clamp. The result is shared
 * through ext_rew, ext_rew_avail and norew_val on the network, while each value unit keeps its own
 * running average in act_avg.
 */
#include "ExtRewLayerSpec.h"

#include "LeabraUnitSpec.h"
#include "MarkerConSpec.h"
#include "Projection.h"
#include "RecvCons.h"
#include "RewardLayers.h"

using reward::ValueUnit;

// The zero phase decays are set again in CheckConfig_Layer, so an edit to them does not outlast a
// configuration check.
void ExtRewLayerSpec::Initialize() {
  rew_type = OUT_ERR_REW;
  SetUnique("decay", true);
  decay.phase = 0.0f;
  decay.phase2 = 0.0f;
  SetUnique("ct_inhib_mod", true);
  ct_inhib_mod.use_sin = true;
  ct_inhib_mod.burst_i = 0.0f;
  ct_inhib_mod.trough_i = 0.0f;
}

void ExtRewLayerSpec::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  rew.UpdateAfterEdit_NoGui();
  avg_rew.UpdateAfterEdit_NoGui();
  out_err.UpdateAfterEdit_NoGui();
}

// Every unit is set by this spec alone: each takes its own place in the flat table (so that a
// dopamine layer's connections name it) and is marked so that the unit passes skip it.
void ExtRewLayerSpec::BuildUnits_Threads(LeabraLayer* lay, LeabraNetwork* net) {
  if (!net) return;
  // The start index must be read before the loop adds units, and each flat_idx before its own Add.
  // With 40 units already in the table, a layer of three gets units_flat_idx 40 and the indices
  // 40, 41 and 42.
  lay->units_flat_idx = net->units_flat.size;
  FOREACH_LEAF(Unit, u, lay->units) {
    u->SetUnitFlag(Unit::LAYER_SET);
    u->flat_idx = net->units_flat.size;
    net->units_flat.Add(u);
  }
  if (lay->unit_groups && lay->gp_geom.n > 0) lay->gp_output_names.SetGeom(2, lay->gp_geom.x, lay->gp_geom.y);
  lay->BuildKwtaBuffs();
}

// The trial-start reset of the network does not reach these units; the dav of a value unit is
// set back to "no reward" here, so a dopamine reward is never the previous trial's value.
void ExtRewLayerSpec::Trial_Init_Layer(LeabraLayer* lay, LeabraNetwork* net) {
  inherited::Trial_Init_Layer(lay, net);
  // Compute_GroupRew takes a dav equal to norew_val as no reward, so under DA_REW a group that no
  // dopamine reaches stays unrewarded.
  ForGroups(lay, [&](Layer::AccessMode m, int g) {
    if (LeabraUnit* u = ValueUnit(lay, m, g)) u->dav = rew.norew_val;
  });
}

// Phases after the second compute nothing new and clamp again what ext still holds. HardClampExt
// comes last because it has to work on the ext values written just above it.
void ExtRewLayerSpec::Compute_HardClamp(LeabraLayer* lay, LeabraNetwork* net) {
  if (net->phase_no == 0) {
    lay->SetExtFlag(Unit::EXT);
    Compute_NoRewAct(lay, net);
  } else if (net->phase_no == 1) {
    lay->SetExtFlag(Unit::EXT);
    Compute_Rew(lay, net);
  }
  HardClampExt(lay, net);
}

void ExtRewLayerSpec::Compute_Rew(LeabraLayer* lay, LeabraNetwork* net) {
  if (reward::NoLayerOrNet(this, lay, net, "Compute_Rew")) return;
  // Each of the three paths also sets the network's reward fields, including when it finds no
  // reward.
  switch (rew_type) {
    case OUT_ERR_REW: Compute_OutErrRew(lay, net); break;
    case EXT_REW: Compute_ExtRew(lay, net); break;
    case DA_REW: Compute_DaRew(lay, net); break;
  }
}

void ExtRewLayerSpec::Compute_NoRewAct(LeabraLayer* lay, LeabraNetwork* net) {
  if (reward::NoLayerOrNet(this, lay, net, "Compute_NoRewAct")) return;
  // ext_rew holds -1.1 whenever ext_rew_avail is false; Compute_GroupRew writes the same pair, so
  // a change here belongs there too. Readers should test the flag, not the number.
  net->ext_rew = -1.1f;
  net->ext_rew_avail = false;
  net->norew_val = rew.norew_val;
  ForGroups(lay, [&](Layer::AccessMode m, int g) {
    LeabraUnit* u = ValueUnit(lay, m, g);
    if (!u) return;
    // Only ext is written: dav and act_avg stay as they are, so trials without a reward do not
    // move the running average.
    u->ext = rew.norew_val;
    ClampValue_ugp(lay, m, g, net, 1.0f);
  });
}

void ExtRewLayerSpec::Compute_UnitDa(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx, float er, LeabraUnit* u,
                                     LeabraNetwork* net) {
  if (reward::NoLayerOrNet(this, lay, net, "Compute_UnitDa") ||
      taMisc::TestError(this, !u, "Compute_UnitDa", "needs the value unit, got null"))
    return;
  // The difference is taken against the average from before this reward, so the average must be
  // updated last. With act_avg 0.4, er 1, avg_dt 0.005 and sub_avg on, dav and ext become 0.6 and
  // act_avg moves to 0.403. With sub_avg off dav is 1, yet the average moves all the same.
  u->dav = avg_rew.sub_avg ? er - u->act_avg : er;
  u->ext = u->dav;
  u->act_avg += avg_rew.avg_dt * (er - u->act_avg);
  ClampValue_ugp(lay, acc_md, gpidx, net, 1.0f);
}

// Looks through the first unit's marker projections for a layer named exactly RewTarg and tests
// that layer's first unit. An activity of exactly 0.5 does not count as available.
bool ExtRewLayerSpec::OutErrRewAvail(LeabraLayer* lay, LeabraNetwork* net) {
  if (reward::NoLayerOrNet(this, lay, net, "OutErrRewAvail")) return false;
  Unit* u = reward::FirstUnit(lay);
  if (!u) return false;
  for (int g = 0; g < u->recv.size; ++g) {
    RecvCons* cg = u->recv.FastEl(g);
    Layer* fm = cg->prjn ? cg->prjn->from.ptr() : nullptr;
    if (!fm || !MarkerConSpec::IsMarker(cg->GetConSpec()) || fm->name != "RewTarg") continue;
    const LeabraUnit* tu = reward::FirstUnit(fm);
    if (tu && tu->act_eq > 0.5f) return true;
  }
  return false;
}

// Scores the marked output layers from 0 (wrong) to 1 (right) by their norm_err, or gives -1 if
// none of them can be scored. The layers are collected in a first pass because the choice of which
// to score depends on whether any of them is a target layer.
float ExtRewLayerSpec::GetOutErrRew(LeabraLayer* lay, LeabraNetwork* net) {
  if (reward::NoLayerOrNet(this, lay, net, "GetOutErrRew")) return -1.0f;
  Unit* u = reward::FirstUnit(lay);
  if (!u) return -1.0f;
  std::vector<LeabraLayer*> marked;
  int n_targ = 0;
  for (int g = 0; g < u->recv.size; ++g) {
    RecvCons* cg = u->recv.FastEl(g);
    Layer* fm = cg->prjn ? cg->prjn->from.ptr() : nullptr;
    if (!fm || !MarkerConSpec::IsMarker(cg->GetConSpec()) || fm->name == "RewTarg") continue;
    if (!fm->InheritsFrom(LeabraLayer::StatTypeDef())) continue;
    marked.push_back(static_cast<LeabraLayer*>(fm));
    if (fm->HasExtFlag(Unit::TARG)) ++n_targ;
  }
  // As soon as one marked layer is a target, comparison layers are left out of the score; they
  // count only when there is no target layer at all.
  const int want = n_targ > 0 ? Unit::TARG : (Unit::TARG | Unit::COMP);
  float sum = 0.0f;
  int n = 0;
  for (LeabraLayer* l : marked) {
    if (!l->HasExtFlag(want)) continue;
    sum += l->norm_err;
    ++n;
  }
  if (n == 0) return -1.0f;
  // Two layers with norm_err 0.2 and 0.4 have a mean of 0.3 and score 0.7. Capping the mean at 1
  // keeps the score from going below 0, where the caller would take it for the -1 that means no
  // information.
  if (out_err.graded) return 1.0f - std::min(1.0f, sum / (float)n);
  // Without grading, an error in a single layer makes the whole trial wrong.
  return sum > 0.0f ? 0.0f : 1.0f;
}

void ExtRewLayerSpec::Compute_OutErrRew(LeabraLayer* lay, LeabraNetwork* net) {
  if (reward::NoLayerOrNet(this, lay, net, "Compute_OutErrRew")) return;
  if (!OutErrRewAvail(lay, net)) {
    Compute_NoRewAct(lay, net);
    return;
  }
  const float er = GetOutErrRew(lay, net);
  // no marked layer was a target or comparison layer: no information, so no reward (the
  // "no information" value taken as a score would give a reward below any error)
  if (er < 0.0f) {
    Compute_NoRewAct(lay, net);
    return;
  }
  // Maps the score linearly between the two reward values: with err_val 0 and rew_val 0.8, a score
  // of 0.5 gives 0.4. Every group gets this same r, but with sub_avg each subtracts its own
  // average.
  const float r = rew.err_val + er * (rew.rew_val - rew.err_val);
  ForGroups(lay, [&](Layer::AccessMode m, int g) {
    if (LeabraUnit* u = ValueUnit(lay, m, g)) Compute_UnitDa(lay, m, g, r, u, net);
  });
  // The network gets the raw reward, without the average subtracted.
  net->ext_rew = r;
  net->ext_rew_avail = true;
  net->norew_val = rew.norew_val;
}

// Serves both EXT_REW and DA_REW: src names the unit field, ext or dav, that holds the reward.
// Each group is judged on its own, so some may be rewarded while others show the no-reward value.
void ExtRewLayerSpec::Compute_GroupRew(LeabraLayer* lay, LeabraNetwork* net, float LeabraUnit::*src) {
  float sum = 0.0f;
  int n = 0;
  ForGroups(lay, [&](Layer::AccessMode m, int g) {
    LeabraUnit* u = ValueUnit(lay, m, g);
    if (!u) return;
    // The reward is copied first because Compute_UnitDa overwrites both ext and dav; summing the
    // field afterwards could add values with the average already subtracted.
    const float er = u->*src;
    // The exact comparison relies on norew_val being stored unchanged, as Trial_Init_Layer does
    // for dav. A real reward that happens to equal norew_val is taken as none.
    if (er == rew.norew_val) {
      u->ext = rew.norew_val;
      ClampValue_ugp(lay, m, g, net, 1.0f);
      return;
    }
    Compute_UnitDa(lay, m, g, er, u, net);
    sum += er;
    ++n;
  });
  if (n > 0) {
    // Only rewarded groups enter the mean: with rewards 1 and 0.5 and a third group at norew_val,
    // ext_rew is 0.75.
    net->ext_rew = sum / (float)n;
    net->ext_rew_avail = true;
  } else {
    net->ext_rew = -1.1f;
    net->ext_rew_avail = false;
  }
  net->norew_val = rew.norew_val;
}

void ExtRewLayerSpec::Compute_ExtRew(LeabraLayer* lay, LeabraNetwork* net) {
  if (reward::NoLayerOrNet(this, lay, net, "Compute_ExtRew")) return;
  // Without the target flag the layer was given no reward values this trial, so ext is not read as
  // one.
  if (!lay->HasExtFlag(Unit::TARG)) {
    Compute_NoRewAct(lay, net);
    return;
  }
  Compute_GroupRew(lay, net, &LeabraUnit::ext);
}

// No flag is tested here; whether there is a reward rests on dav alone, so the dopamine must have
// arrived before the second phase is clamped. With sub_avg on, a second call in the same trial
// would subtract the average again, because dav already holds the difference.
void ExtRewLayerSpec::Compute_DaRew(LeabraLayer* lay, LeabraNetwork* net) {
  if (reward::NoLayerOrNet(this, lay, net, "Compute_DaRew")) return;
  Compute_GroupRew(lay, net, &LeabraUnit::dav);
}

bool ExtRewLayerSpec::CheckConfig_Layer(Layer* ly, bool quiet) {
  bool rval = inherited::CheckConfig_Layer(ly, quiet);
  LeabraLayer* lay = static_cast<LeabraLayer*>(ly);
  LeabraNetwork* net = static_cast<LeabraNetwork*>(lay->own_net);
  SetUnique("decay", true);
  decay.phase = 0.0f;
  decay.phase2 = 0.0f;
  // Both flags keep this layer's error out of the network's summed error, which should reflect the
  // task layers.
  lay->SetLayerFlag(Layer::NO_ADD_SSE);
  lay->SetLayerFlag(Layer::NO_ADD_COMP_SSE);
  if (LeabraUnitSpec* us = LeabraUnitSpec::FromSpec(lay->GetUnitSpec())) {
    // act_avg holds the average reward here, so the unit spec's own averaging has to be off or it
    // would mix activations into it. The repair is reported without touching rval, so it does not
    // fail the check.
    if (reward::ReportRepair(us->act.avg_dt != 0.0f, quiet,
                             "requires UnitSpec act.avg_dt = 0, I just set it for you in spec:", us)) {
      us->SetUnique("act", true);
      us->act.avg_dt = 0.0f;
    }
    us->UpdateAfterEdit();
  }
  Unit* u = reward::FirstUnit(lay);
  // The projections are read from the first unit, so a layer without units cannot be checked
  // further and fails.
  if (!u) return false;
  Layer* rew_targ = nullptr;
  int n_marked = 0;
  for (int g = 0; g < u->recv.size; ++g) {
    RecvCons* cg = u->recv.FastEl(g);
    Layer* fm = cg->prjn ? cg->prjn->from.ptr() : nullptr;
    if (!fm || !MarkerConSpec::IsMarker(cg->GetConSpec())) continue;
    // RewTarg is kept out of the count: it says when to give a reward, not how well the network
    // did, so it cannot stand in for an output or dopamine layer.
    if (fm->name == "RewTarg") rew_targ = fm;
    else ++n_marked;
  }
  // EXT_REW takes its values from the layer's own input and needs no marked projection.
  if (n_marked == 0) {
    if (rew_type == DA_REW) {
      taMisc::CheckError(true, quiet, rval, "requires at least one recv MarkerConSpec connection from DA layer",
                         "to get reward based on performance.  This was not found -- please fix!");
    } else if (rew_type == OUT_ERR_REW) {
      taMisc::CheckError(true, quiet, rval,
                         "requires at least one recv MarkerConSpec connection from output/response layer(s) to compute",
                         "reward based on performance.  This was not found -- please fix!");
    }
  }
  if (rew_type == OUT_ERR_REW) {
    // The early return also protects the checks below, which use rew_targ.
    if (taMisc::CheckError(!rew_targ, quiet, rval, "requires a recv MarkerConSpec connection from layer called RewTarg",
                           "that signals (act > .5) when output error should be used for computing rewards.  This was "
                           "not found -- please fix!"))
      return false;
    taMisc::CheckError(rew_targ->units.leaves == 0, quiet, rval, "RewTarg layer must have one unit (has zero) -- please fix!");
    // OutErrRewAvail reads RewTarg's activity while this layer is being clamped, so RewTarg has to
    // be processed earlier in the layer list.
    taMisc::CheckError(reward::IsAfter(net, rew_targ, lay), quiet, rval,
                       "reward target (RewTarg) layer must be *before* this layer in list of layers -- it is now after, "
                       "won't work");
  }
  return rval;
}

void ExtRewLayerSpec::HelpConfig() {
  taMisc::Confirm(
      "ExtRewLayerSpec Computation:\n\n"
      "Computes external rewards based on network performance on an output layer or directly provided rewards.\n\n"
      "- Minus phase = zero reward represented\n"
      "- Plus phase = external reward value (computed at start of 1st plus phase) is clamped as distributed scalar-val "
      "representation.\n\n"
      "- OUT_ERR_REW: requires MarkerConSpec from output layer(s) to compute reward based on performance, and a "
      "MarkerConSpec from a layer called RewTarg that signals (activity > .5) when output errors should be computed "
      "as rewards.\n"
      "- EXT_REW: external TARGET inputs to targ values deliver the reward value (e.g., input pattern or script).\n"
      "- DA_REW: dopamine values of the units (e.g., from a dopamine layer through a MarkerConSpec) deliver the "
      "reward value.\n\n"
      "ExtRewLayerSpec Configuration:\n"
      "- This layer must be before the layers that depend on it in the list of layers.");
  inherited::HelpConfig();
}

TA_TYPE_REG(AvgExtRewSpec, SpecMemberBase, "average reward computation specifications", "INLINE CAT_Leabra") {
  reg.Member(&AvgExtRewSpec::sub_avg, "sub_avg", "", "subtract average reward value in computing rewards");
  reg.Member(&AvgExtRewSpec::avg_dt, "avg_dt", "", "time constant for integrating average reward value");
}

TA_TYPE_REG(OutErrSpec, SpecMemberBase, "specifications for computing reward based on output error",
            "INLINE CAT_Leabra") {
  reg.Member(&OutErrSpec::err_tol, "err_tol", "", "error tolerance for counting an activation wrong");
  reg.Member(&OutErrSpec::graded, "graded", "",
             "compute a graded reward signal as a function of number of correct output values");
  reg.Member(&OutErrSpec::no_off_err, "no_off_err", "",
             "do not count a unit wrong if it is off but target says on -- only count wrong units that are on but "
             "should be off");
  reg.Member(&OutErrSpec::scalar_val_max, "scalar_val_max", "CONDSHOW_ON_graded",
             "for scalar val type output layers, this is the maximum value the output layer can take");
}

TA_TYPE_REG(ExtRewSpec, SpecMemberBase, "specifications for computing external rewards", "INLINE CAT_Leabra") {
  reg.Member(&ExtRewSpec::err_val, "err_val", "", "reward value for errors (when network does not respond correctly)");
  reg.Member(&ExtRewSpec::norew_val, "norew_val", "",
             "no-reward value (when no feedback information is present)");
  reg.Member(&ExtRewSpec::rew_val, "rew_val", "", "reward value for correct responses (positive rewards)");
}

TA_TYPE_REG(ExtRewLayerSpec, ScalarValLayerSpec,
            "computes external rewards based on network performance on an output layer or directly provided "
            "rewards (ext_rew); uses ScalarValLayerSpec representation",
            "EXT_spec MEMB_IN_GPMENU SCOPE_Network DEF_CHILD_children DEF_CHILDNAME_Sub_Specs CAT_Spec "
            "UAE_IN_PROGRAM EXPAND CAT_Leabra") {
  reg.Enum<ExtRewLayerSpec::RewardType>(
      "RewardType",
      {{"OUT_ERR_REW", 0, "get rewards as a function of errors on the output layer ONLY WHEN RewTarg layer act > .5 "
                          "-- get from markerconspec from output layer(s)"},
       {"EXT_REW", 1, "get rewards as external inputs marked as ext_flag = TARG to the first unit in the layer (if "
                      "ext val == norew_val, then no ext rew signaled)"},
       {"DA_REW", 2, "get rewards from da values on first unit in layer (if da val == norew_val, then no ext rew "
                     "signaled)"}});
  reg.Member(&ExtRewLayerSpec::rew_type, "rew_type", "", "how do we get the reward values?");
  reg.Member(&ExtRewLayerSpec::avg_rew, "avg_rew", "", "average reward computation specifications");
  // Shown only for OUT_ERR_REW, the one mode that goes through GetOutErrRew.
  reg.Member(&ExtRewLayerSpec::out_err, "out_err", "CONDSHOW_ON_rew_type:OUT_ERR_REW",
             "how to compute external rewards based on output performance");
  reg.Member(&ExtRewLayerSpec::rew, "rew", "", "misc reward computation specifications");
  reg.Method(&ExtRewLayerSpec::Compute_Rew, "Compute_Rew", "CAT_Activation", "compute the reward of the trial",
             {"lay", "net"});
  reg.Method(&ExtRewLayerSpec::Compute_OutErrRew, "Compute_OutErrRew", "CAT_Activation",
             "get reward value based on error at layer with MarkerConSpec connection: 1 = rew (correct), 0 = err",
             {"lay", "net"});
  reg.Method(&ExtRewLayerSpec::OutErrRewAvail, "OutErrRewAvail", "CAT_Activation",
             "figure out if reward is available on this trial (look if RewTarg layer is > .5)", {"lay", "net"});
  reg.Method(&ExtRewLayerSpec::GetOutErrRew, "GetOutErrRew", "CAT_Activation",
             "get reward value based on error at layer with MarkerConSpec connection: 1 = rew (correct), 0 = err, "
             "-1 = no info",
             {"lay", "net"});
  reg.Method(&ExtRewLayerSpec::Compute_ExtRew, "Compute_ExtRew", "CAT_Activation",
             "get external rewards from inputs", {"lay", "net"});
  reg.Method(&ExtRewLayerSpec::Compute_DaRew, "Compute_DaRew", "CAT_Activation",
             "get external rewards from da values", {"lay", "net"});
  reg.Method(&ExtRewLayerSpec::Compute_UnitDa, "Compute_UnitDa", "CAT_Activation",
             "actually compute the unit da value based on external reward value er", {"lay", "acc_md", "gpidx", "er", "u", "net"});
  reg.Method(&ExtRewLayerSpec::Compute_NoRewAct, "Compute_NoRewAct", "CAT_Activation",
             "clamp units to no reward values", {"lay", "net"});
}
