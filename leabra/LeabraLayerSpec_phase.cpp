// The layer spec's steps of the schedule other than inhibition: initialisation, learning rule
// and rate, trial and settle starts, hard clamping, input conversion, the averaging state of a
// cycle, the end-of-phase bookkeeping by phase order and the learning predicates.

#include "LeabraLayerSpec.h"

#include "LeabraLayer.h"
#include "LeabraNetwork.h"
#include "LeabraPrjn.h"
#include "LeabraUnGpData.h"
#include "LeabraUnit.h"
#include "LeabraUnitSpec.h"

#include <algorithm>

namespace {

// Returns null when the layer's unit spec is not a Leabra one, so callers test the result before
// use. It reads the layer's own spec pointer, whereas ForLiveUnits asks each unit for its spec.
LeabraUnitSpec* UnitSpecOf(LeabraLayer* lay) { return LeabraUnitSpec::FromSpec(lay->unit_spec.SPtr()); }

// fn(unit, spec) for every live unit of the layer with a Leabra unit spec
template <class F> void ForLiveUnits(LeabraLayer* lay, F&& fn) {
  FOREACH_LEAF(Unit, un, lay->units) {
    // Lesioned units, units of another type and units without a Leabra spec are passed over, so
    // callbacks can use both pointers without testing them.
    if (un->lesioned()) continue;
    LeabraUnit* u = LeabraUnit::FromUnit(un);
    LeabraUnitSpec* us = u ? LeabraUnitSpec::FromSpec(u->GetUnitSpec()) : nullptr;
    if (us) fn(u, us);
  }
}

// fn(record) for the layer's record and, with unit groups, every group's
template <class F> void ForRecords(LeabraLayer* lay, F&& fn) {
  // The cast to the common base lets one callback serve the layer and its groups alike. The
  // layer's record comes first.
  fn(static_cast<LeabraInhib*>(lay));
  if (!lay->unit_groups) return;
  for (int g = 0; g < lay->ungp_data.size; ++g) fn(static_cast<LeabraInhib*>(lay->ungp_data.FastEl(g)));
}

// The callback is a plain function pointer, so the lambdas passed in cannot capture anything. That
// is why the network and one integer travel as arguments.
void ForProjections(LeabraLayer* lay, void (*fn)(LeabraPrjn*, LeabraNetwork*, int), LeabraNetwork* net, int arg) {
  for (int i = 0; i < lay->projections.size; ++i) {
    Projection* p = lay->projections.FastEl(i);
    // The type test must come before the static_cast, since the list may hold projections of other
    // types.
    if (p->InheritsFrom(LeabraPrjn::StatTypeDef())) fn(static_cast<LeabraPrjn*>(p), net, arg);
  }
}

}  // namespace

// ---------------------------------------------------------------- initialisation

void LeabraLayerSpec::BuildUnits_Threads(LeabraLayer* lay, LeabraNetwork* net) {
  // The qualified call runs the base class version directly. The kwta buffers follow it because
  // they can only match units that already exist.
  lay->Layer::BuildUnits_Threads(net);
  lay->BuildKwtaBuffs();
}

void LeabraLayerSpec::Init_Weights(LeabraLayer* lay, LeabraNetwork* net) {
  lay->BuildKwtaBuffs();
  // Runs before kwta.pct is read. The running averages below and avg_avg in Init_Inhib all start
  // from that fraction.
  Compute_Active_K(lay, net);
  FOREACH_LEAF(Unit, u, lay->units) u->Init_Weights(net);
  lay->sse = 0.0f;
  lay->acts_m_avg.InitForTimeAvg(lay->kwta.pct, 0.9f);
  for (int g = 0; g < lay->ungp_data.size; ++g) {
    LeabraUnGpData* gd = lay->ungp_data.FastEl(g);
    gd->Init_State();
    // Each group's running average starts from the layer's kwta.pct, the same starting point as
    // the layer's own average.
    gd->acts_m_avg.InitForTimeAvg(lay->kwta.pct, 0.9f);
  }
  Init_Inhib(lay, net);
  Init_Stats(lay, net);
  lay->sravg_vals.InitVals();
}

// Seeds the adaptation state of the layer and its groups with their expected activity, the spec's
// kwta point and the unit spec's conductances. Without a Leabra unit spec the two conductances
// keep their present values.
void LeabraLayerSpec::Init_Inhib(LeabraLayer* lay, LeabraNetwork* net) {
  LeabraUnitSpec* us = UnitSpecOf(lay);
  ForRecords(lay, [&](LeabraInhib* thr) {
    thr->adapt_i.avg_avg = thr->kwta.pct;
    thr->adapt_i.i_kwta_pt = inhib.kwta_pt;
    if (us) {
      thr->adapt_i.g_bar_i = us->g_bar.i;
      thr->adapt_i.g_bar_l = us->g_bar.l;
    }
  });
}

void LeabraLayerSpec::Init_Stats(LeabraLayer* lay, LeabraNetwork* net) {
  // A factor of 1 leaves the learning rate unchanged. Compute_CosDiff replaces it only while
  // cos_diff_lrate.on is set, so otherwise it stays neutral.
  lay->cos_diff_lrate = 1.0f;
  lay->avg_netin.avg = lay->avg_netin.max = 0.0f;
  lay->avg_netin_sum.avg = lay->avg_netin_sum.max = 0.0f;
  lay->avg_netin_n = 0;
  lay->norm_err = lay->cos_err = lay->cos_diff = lay->cos_diff_avg = 0.0f;
  lay->cos_err_prv = lay->cos_err_vs_prv = lay->avg_act_diff = lay->trial_cos_diff = 0.0f;
  for (int i = 0; i < lay->projections.size; ++i) {
    Projection* p = lay->projections.FastEl(i);
    if (p->InheritsFrom(LeabraPrjn::StatTypeDef())) static_cast<LeabraPrjn*>(p)->Init_Stats();
  }
}

void LeabraLayerSpec::Init_Acts(LeabraLayer* lay, LeabraNetwork* net) {
  lay->ext_flag = Unit::NO_EXTERNAL;
  lay->hard_clamped = false;
  lay->ResetSortBuf();
  // An empty layer still has its flags and sort buffers reset, but has no k to compute and no
  // units to initialise.
  if (lay->units.leaves == 0) return;
  Compute_Active_K(lay, net);
  ForRecords(lay, [this](LeabraInhib* thr) { thr->Inhib_Init_Acts(this); });
  FOREACH_LEAF(Unit, u, lay->units) {
    if (!u->lesioned()) u->Init_Acts(net);
  }
}

// Lesioned units are included here, unlike in the passes built on ForLiveUnits; only units without
// a Leabra spec are left out.
void LeabraLayerSpec::Init_ActAvg(LeabraLayer* lay, LeabraNetwork* net) {
  FOREACH_LEAF(Unit, un, lay->units) {
    LeabraUnit* u = LeabraUnit::FromUnit(un);
    if (LeabraUnitSpec* us = u ? LeabraUnitSpec::FromSpec(u->GetUnitSpec()) : nullptr) us->Init_ActAvg(u, net);
  }
}

void LeabraLayerSpec::Init_Netins(LeabraLayer* lay, LeabraNetwork* net) {
  FOREACH_LEAF(Unit, un, lay->units) {
    LeabraUnit* u = LeabraUnit::FromUnit(un);
    if (LeabraUnitSpec* us = u ? LeabraUnitSpec::FromSpec(u->GetUnitSpec()) : nullptr) us->Init_Netins(u, net);
  }
}

void LeabraLayerSpec::DecayState(LeabraLayer* lay, LeabraNetwork* net, float decay) {
  ForLiveUnits(lay, [&](LeabraUnit* u, LeabraUnitSpec* us) { us->DecayState(u, net, decay); });
}

void LeabraLayerSpec::SetLearnRule(LeabraLayer* lay, LeabraNetwork* net) {
  // CHL gets a full phase decay and keeps its present phase2 value. With any other rule both
  // decays become 0, which is also what CheckConfig_Layer restores if it finds decay.phase at 1.
  if (net->learn_rule == LeabraNetwork::LEABRA_CHL) {
    decay.phase = 1.0f;
  } else {
    decay.phase = 0.0f;
    decay.phase2 = 0.0f;
  }
  if (LeabraUnitSpec* us = UnitSpecOf(lay)) us->SetLearnRule(net);
  ForProjections(lay, [](LeabraPrjn* p, LeabraNetwork* n, int) { p->SetLearnRule(n); }, net, 0);
}

void LeabraLayerSpec::SetCurLrate(LeabraLayer* lay, LeabraNetwork* net, int epoch) {
  // The unit spec and projections go first, so a cosine-difference request raised on the network
  // along the way is seen by the test below.
  if (LeabraUnitSpec* us = UnitSpecOf(lay)) us->SetCurLrate(net, epoch);
  ForProjections(lay, [](LeabraPrjn* p, LeabraNetwork* n, int e) { p->SetCurLrate(n, e); }, net, epoch);
  // the cosine-difference request goes both ways: asked for by a projection, or by this spec
  if (net->cos_diff_auto_pending) cos_diff_lrate.on = true;
  else if (cos_diff_lrate.on) net->cos_diff_auto_pending = true;
}

void LeabraLayerSpec::SetUnitLearnFlags(LeabraLayer* lay, LeabraNetwork* net) {
  FOREACH_LEAF(Unit, u, lay->units) {
    if (!u->lesioned()) u->SetLearnFlag();
  }
}

// ---------------------------------------------------------------- trial start

void LeabraLayerSpec::Trial_Init_Layer(LeabraLayer* lay, LeabraNetwork* net) { lay->sravg_vals.InitVals(); }

void LeabraLayerSpec::Trial_DecayState(LeabraLayer* lay, LeabraNetwork* net) {
  ForLiveUnits(lay, [&](LeabraUnit* u, LeabraUnitSpec* us) { us->Trial_DecayState(u, net); });
}

void LeabraLayerSpec::Trial_Init_SRAvg(LeabraLayer* lay, LeabraNetwork* net) {
  ForLiveUnits(lay, [&](LeabraUnit* u, LeabraUnitSpec* us) { us->Trial_Init_SRAvg(u, net); });
}

void LeabraLayerSpec::Trial_NoiseInit(LeabraLayer* lay, LeabraNetwork* net) {
  LeabraUnitSpec* us = UnitSpecOf(lay);
  // Only noise that is fixed for the trial and limited to k positions is drawn here; in other
  // cases the units' noise is left alone.
  if (!us || !us->noise_adapt.trial_fixed || !us->noise_adapt.k_pos_noise) return;
  // With groups inhibited apart, each group draws its own k noisy units; otherwise one draw covers
  // the whole layer.
  if (GroupsApart(lay)) {
    for (int g = 0; g < lay->gp_geom.n; ++g)
      if (LeabraUnGpData* gd = lay->UnGpData(g)) Trial_NoiseInit_KPos_ugp(lay, Layer::ACC_GP, g, gd, net);
  } else {
    Trial_NoiseInit_KPos_ugp(lay, Layer::ACC_LAY, 0, lay, net);
  }
}

void LeabraLayerSpec::Trial_NoiseInit_KPos_ugp(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx,
                                               LeabraInhib* thr, LeabraNetwork* net) {
  LeabraUnitSpec* us = UnitSpecOf(lay);
  const LeabraLayer::GroupUnits gu = lay->UnitsOf(net, acc_md, gpidx);
  // The index list is refilled only when the unit count changes. Shuffling an earlier shuffle
  // still leaves each index from 0 to n-1 exactly once, so groups of equal size can share the
  // list.
  if (lay->unit_idxs.size != gu.n) {
    lay->unit_idxs.SetSize(gu.n);
    lay->unit_idxs.FillSeq(0, 1);
  }
  lay->unit_idxs.Permute();
  for (int i = 0; i < gu.n; ++i) {
    LeabraUnit* u = gu[lay->unit_idxs[i]];
    if (u->lesioned()) continue;
    // The first k shuffled positions get the noise value and the rest get 0. With 10 units and k =
    // 3, three positions are noisy and seven are not. A lesioned unit drawn among the first k uses
    // up its position.
    u->noise = i < thr->kwta.k ? (float)us->noise.var : 0.0f;
  }
}

// ---------------------------------------------------------------- settle start

void LeabraLayerSpec::Settle_Init_Layer(LeabraLayer* lay, LeabraNetwork* net) { Settle_Init_TargFlags_Layer(lay, net); }

void LeabraLayerSpec::Settle_Init_TargFlags(LeabraLayer* lay, LeabraNetwork* net) {
  ForLiveUnits(lay, [&](LeabraUnit* u, LeabraUnitSpec* us) { us->Settle_Init_TargFlags(u, net); });
  Settle_Init_TargFlags_Layer(lay, net);
}

void LeabraLayerSpec::Settle_Init_TargFlags_Layer(LeabraLayer* lay, LeabraNetwork* net) {
  // In the plus phase a target layer also counts as external input. Compute_HardClamp gives up on
  // a layer without EXT, so this has to happen before clamping for targets to be imposed.
  if (net->phase == LeabraNetwork::PLUS_PHASE && lay->HasExtFlag(Unit::TARG)) lay->SetExtFlag(Unit::EXT);
}

void LeabraLayerSpec::Compute_HardClamp(LeabraLayer* lay, LeabraNetwork* net) {
  // The flag is cleared explicitly, so a layer clamped in an earlier settle does not stay marked
  // as clamped in this one.
  if (!clamp.hard || !lay->HasExtFlag(Unit::EXT)) {
    lay->hard_clamped = false;
    return;
  }
  lay->hard_clamped = true;
  lay->Inhib_SetVals(inhib.kwta_pt);
  // Scales targets to just above the strongest minus phase activity. The phase_no test ensures
  // that a phase has already ended in this trial, because acts_m is filled by PostSettle_GetMinus.
  if (clamp.max_plus && net->phase == LeabraNetwork::PLUS_PHASE && net->phase_no > 0 && lay->HasExtFlag(Unit::TARG)) {
    // With min_clamp 0.5, plus 0.01 and acts_m.max 0.8 the factor is 0.81, so an ext of 1 becomes
    // 0.81. With acts_m.max 0.1 the sum is 0.11 and the floor of 0.5 applies. Scaling is done in
    // place, so repeating it on the same ext values would compound.
    const float mult = std::max(clamp.min_clamp, lay->acts_m.max + clamp.plus);
    FOREACH_LEAF(Unit, u, lay->units) {
      if (!u->lesioned()) u->ext *= mult;
    }
  }
  ForLiveUnits(lay, [&](LeabraUnit* u, LeabraUnitSpec* us) { us->Compute_HardClamp(u, net); });
  // Statistics are taken here because Compute_CycleStats skips the full set for a clamped layer
  // once the cycle count is 0 or more.
  Compute_CycleStats(lay, net);
}

void LeabraLayerSpec::ExtToComp(LeabraLayer* lay, LeabraNetwork* net) {
  if (!lay->HasExtFlag(Unit::EXT)) return;
  // Plain assignment replaces all the layer's flags, so it is no longer a target or an input, only
  // a comparison layer.
  lay->ext_flag = Unit::COMP;
  ForLiveUnits(lay, [&](LeabraUnit* u, LeabraUnitSpec* us) { us->ExtToComp(u, net); });
}

void LeabraLayerSpec::TargExtToComp(LeabraLayer* lay, LeabraNetwork* net) {
  if (!lay->HasExtFlag(Unit::TARG | Unit::EXT)) return;
  lay->ext_flag = Unit::COMP;
  ForLiveUnits(lay, [&](LeabraUnit* u, LeabraUnitSpec* us) { us->TargExtToComp(u, net); });
}

// ---------------------------------------------------------------- during the phase

void LeabraLayerSpec::Compute_MidMinus(LeabraLayer* lay, LeabraNetwork* net) {
  ForLiveUnits(lay, [&](LeabraUnit* u, LeabraUnitSpec* us) { us->Compute_MidMinus(u, net); });
}

// ---------------------------------------------------------------- phase end

void LeabraLayerSpec::PostSettle(LeabraLayer* lay, LeabraNetwork* net) {
  // In testing without a plus phase, one settle has to supply both records, which is what the
  // lambda below does.
  const bool no_plus = net->no_plus_test && net->train_mode == Network::TEST;
  const bool plus = net->phase == LeabraNetwork::PLUS_PHASE;
  auto both = [&]() {
    PostSettle_GetMinus(lay, net);
    PostSettle_GetPlus(lay, net);
    // Both records were just copied from the same acts, so the ratio is 1 by definition and needs
    // no division.
    lay->phase_dif_ratio = 1.0f;
  };
  switch (net->phase_order) {
    case LeabraNetwork::MINUS_PLUS:
      if (no_plus) both();
      else if (!plus) PostSettle_GetMinus(lay, net);
      else {
        PostSettle_GetPlus(lay, net);
        // The ratio needs both records, so it is taken at the end of whichever phase comes second:
        // plus here, minus under PLUS_MINUS.
        PostSettle_GetPhaseDifRatio(lay, net);
      }
      break;
    case LeabraNetwork::PLUS_MINUS:
      if (no_plus) both();
      else if (plus) PostSettle_GetPlus(lay, net);
      else {
        PostSettle_GetMinus(lay, net);
        PostSettle_GetPhaseDifRatio(lay, net);
      }
      break;
    case LeabraNetwork::PLUS_ONLY: both(); break;
    case LeabraNetwork::PLUS_NOTHING:
      // This order goes by phase number instead of phase type: the first settle is stored as plus
      // and the following one as minus.
      if (net->phase_no == 0) PostSettle_GetPlus(lay, net);
      else {
        PostSettle_GetMinus(lay, net);
        PostSettle_GetPhaseDifRatio(lay, net);
      }
      break;
    case LeabraNetwork::MINUS_PLUS_NOTHING:
    case LeabraNetwork::MINUS_PLUS_MINUS:
      if (net->phase_no == 0) PostSettle_GetMinus(lay, net);
      else if (net->phase_no == 1) {
        PostSettle_GetPlus(lay, net);
        PostSettle_GetPhaseDifRatio(lay, net);
      } else {
        // The third settle goes to acts_m2, so the minus record of the first settle survives for
        // comparison with plus.
        PostSettle_GetMinus2(lay, net);
      }
      break;
  }
  ForLiveUnits(lay, [&](LeabraUnit* u, LeabraUnitSpec* us) { us->PostSettle(u, net); });
  if (adapt_i.type == AdaptISpec::G_BAR_I || adapt_i.type == AdaptISpec::G_BAR_IL) AdaptGBarI(lay, net);
}

void LeabraLayerSpec::PostSettle_GetMinus(LeabraLayer* lay, LeabraNetwork* net) {
  const float dt = kwta.avg_dt;
  ForRecords(lay, [dt](LeabraInhib* thr) {
    // Copies the last computed activity, so acts must still hold the final cycle of the ending
    // phase. The running average is updated from this minus record only, never from plus.
    thr->acts_m = thr->acts;
    thr->acts_m_avg.UpdtTimeAvg(thr->acts_m, dt);
    thr->kwta.prv_phs_ffi = thr->kwta.ffi;
  });
}

void LeabraLayerSpec::PostSettle_GetPlus(LeabraLayer* lay, LeabraNetwork* net) {
  ForRecords(lay, [](LeabraInhib* thr) {
    thr->acts_p = thr->acts;
    // The plus phase saves ffi as both the previous phase's and the previous trial's value,
    // whereas the minus phase saves only the former.
    thr->kwta.prv_phs_ffi = thr->kwta.prv_trl_ffi = thr->kwta.ffi;
  });
}

void LeabraLayerSpec::PostSettle_GetMinus2(LeabraLayer* lay, LeabraNetwork* net) {
  ForRecords(lay, [](LeabraInhib* thr) { thr->acts_m2 = thr->acts; });
}

void LeabraLayerSpec::PostSettle_GetPhaseDifRatio(LeabraLayer* lay, LeabraNetwork* net) {
  ForRecords(lay, [](LeabraInhib* thr) {
    // Minus over plus average activity: 0.12 against 0.15 gives 0.8. A silent plus phase yields 1
    // instead of a division by zero.
    thr->phase_dif_ratio = thr->acts_p.avg > 0.0f ? thr->acts_m.avg / thr->acts_p.avg : 1.0f;
  });
}

// ---------------------------------------------------------------- learning predicates, trial end

void LeabraLayerSpec::TI_Compute_Deep5bAct(LeabraLayer* lay, LeabraNetwork* net) {
  ForLiveUnits(lay, [&](LeabraUnit* u, LeabraUnitSpec* us) { us->TI_Compute_Deep5bAct(u, net); });
}

void LeabraLayerSpec::TI_Compute_CtxtAct(LeabraLayer* lay, LeabraNetwork* net) {
  ForLiveUnits(lay, [&](LeabraUnit* u, LeabraUnitSpec* us) { us->TI_Compute_CtxtAct(u, net); });
  // Must follow the unit pass, since it averages the act_ctxt values just computed.
  Compute_ActCtxt_AvgMax(lay, net);
}

void LeabraLayerSpec::TI_ClearContext(LeabraLayer* lay, LeabraNetwork* net) {
  ForLiveUnits(lay, [&](LeabraUnit* u, LeabraUnitSpec* us) { us->TI_ClearContext(u, net); });
}

void LeabraLayerSpec::EncodeState(LeabraLayer* lay, LeabraNetwork* net) {
  ForLiveUnits(lay, [&](LeabraUnit* u, LeabraUnitSpec* us) { us->EncodeState(u, net); });
}

void LeabraLayerSpec::Compute_SelfReg_Trial(LeabraLayer* lay, LeabraNetwork* net) {
  ForLiveUnits(lay, [&](LeabraUnit* u, LeabraUnitSpec* us) { us->Compute_SelfReg_Trial(u, net); });
}
