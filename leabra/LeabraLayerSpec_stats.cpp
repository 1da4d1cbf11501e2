// The layer spec's statistics: activity averages and maxima of the layer and its groups, the
// largest activation change, the winning unit's name, top-k averages, errors and phase
// cosines, the projections' net-input shares and the adaptation of their scales built on them,
// and the configuration check of a Leabra layer.

#include "LeabraLayerSpec.h"

#include "LeabraConSpec.h"
#include "MarkerConSpec.h"
#include "LeabraLayer.h"
#include "LeabraNetwork.h"
#include "LeabraPrjn.h"
#include "LeabraRecvCons.h"
#include "LeabraUnGpData.h"
#include "LeabraUnit.h"
#include "LeabraUnitSpec.h"
#include "LeabraUnitSteps.h"
#include "taMisc.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {

// Casts without checking, so it relies on the layer holding only Leabra units. Only lesioned units
// are skipped; callbacks that need the unit spec must fetch and test it themselves.
template <class F> void ForLiveUnits(LeabraLayer* lay, F&& fn) {
  FOREACH_LEAF(Unit, un, lay->units) {
    if (!un->lesioned()) fn(static_cast<LeabraUnit*>(un));
  }
}

// the sending layer of a projection that takes part in the net-input statistics
bool PrjnCounts(Projection* p) {
  // The type test comes first, which is what lets callers cast to LeabraPrjn once this returns
  // true. A projection that is off, has no sender or has a lesioned sender does not count.
  return p->InheritsFrom(LeabraPrjn::StatTypeDef()) && !p->off && p->from.ptr() && !p->from->lesioned();
}

// cosine of two unit members over the live units; the plain dot product when a norm is 0
float CosOf(LeabraLayer* lay, float LeabraUnit::*a, float LeabraUnit::*b) {
  float dot = 0.0f, aa = 0.0f, bb = 0.0f;
  ForLiveUnits(lay, [&](LeabraUnit* u) {
    dot += u->*a * u->*b;
    aa += u->*a * u->*a;
    bb += u->*b * u->*b;
  });
  // For values (1, 0) and (1, 1) the dot product is 1 and the norms multiply to the root of 2,
  // giving about 0.707. If either member is 0 everywhere, the fallback returns the dot product, so
  // there is no division by zero.
  const float d = std::sqrt(aa * bb);
  return d != 0.0f ? dot / d : dot;
}

bool NoAddErr(LeabraLayer* lay) {
  // COMP layers can be left out on their own, while NO_ADD_SSE excludes the layer whatever its
  // flags.
  return lay->HasLayerFlag(Layer::NO_ADD_SSE) || (lay->HasLayerFlag(Layer::NO_ADD_COMP_SSE) && lay->HasExtFlag(Unit::COMP));
}

}  // namespace

// ---------------------------------------------------------------- per cycle

void LeabraLayerSpec::Compute_CycleStats(LeabraLayer* lay, LeabraNetwork* net) {
  // A clamped layer's activity is fixed, so its averages are computed once, through
  // Compute_HardClamp while the cycle count is still negative. Later cycles refresh only the
  // output name.
  if (lay->hard_clamped && net->cycle >= 0) {
    Compute_OutputName(lay, net);
    return;
  }
  // Comes first because the steps below read its results: the output name uses acts.max_i, and the
  // target maximum and icon use acts.max and acts.avg.
  Compute_Acts_AvgMax(lay, net);
  Compute_MaxDa(lay, net);
  Compute_OutputName(lay, net);
  if (lay->un_g_i.cmpt) Compute_UnitInhib_AvgMax(lay, net);
  // Gathers one maximum over the network's target layers. It only ever grows here, so resetting it
  // is the network's task.
  if (lay->HasExtFlag(Unit::TARG)) net->trg_max_act = std::max(net->trg_max_act, lay->acts.max);
  if (lay->Iconified()) lay->icon_value = lay->acts.avg;
}

void LeabraLayerSpec::Compute_AvgMaxVals_ugp(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx, AvgMaxVals& vals,
                                             float LeabraUnit::*member) {
  vals.InitVals();
  const int st = LayerStatsStartUnitIdx();
  const LeabraLayer::GroupUnits gu = lay->UnitsOf(lay->own_net, acc_md, gpidx);
  // The index handed on is the unit's position within its group or layer, counted from 0 even when
  // the scan starts later. Compute_OutputName_ugp depends on this when it looks up the winning
  // unit by max_i.
  for (int i = st; i < gu.n; ++i) {
    const LeabraUnit* u = gu[i];
    if (!u->lesioned()) vals.UpdtVals(u->*member, i);
  }
  vals.CalcAvg(gu.n - st);
}

void LeabraLayerSpec::Compute_AvgMaxActs_ugp(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx, LeabraInhib* thr) {
  Compute_AvgMaxVals_ugp(lay, acc_md, gpidx, thr->acts, &LeabraUnit::act);
  if (!thr->acts_top_k.cmpt) return;
  thr->acts_top_k.InitVals();
  const int k = thr->kwta.k;
  KwtaSortBuff* act = lay->SortBuff(acc_md, KwtaSortBuff_List::ACTIVE);
  // The top-k figures are taken only if the sort buffer holds exactly k units for this group, as
  // it does after a kwta function has run. Otherwise they stay at their initial values.
  if (k >= 1 && act && act->Size(gpidx) == k) {
    for (int j = 0; j < k; ++j) thr->acts_top_k.UpdtVals(act->Un(j, gpidx)->act, j);
    thr->acts_top_k.CalcAvg(k);
  }
}

void LeabraLayerSpec::Compute_Acts_AvgMax(LeabraLayer* lay, LeabraNetwork* net) {
  if (!lay->unit_groups) {
    Compute_AvgMaxActs_ugp(lay, Layer::ACC_LAY, 0, lay);
    return;
  }
  const int st = LayerStatsStartUnitIdx();
  lay->acts.InitVals();
  lay->acts_top_k.InitVals();
  const int n_gps = lay->gp_geom.n;
  for (int g = 0; g < n_gps; ++g) {
    LeabraUnGpData* gd = lay->UnGpData(g);
    if (!gd) continue;
    Compute_AvgMaxActs_ugp(lay, Layer::ACC_GP, g, gd);
    // Each group enters with the number of units behind its average, so the final division gives a
    // mean over units rather than over groups.
    lay->acts.UpdtFmAvgMax(gd->acts, lay->un_geom.n - st, g);
    lay->acts_top_k.UpdtFmAvgMax(gd->acts_top_k, 1, g);
  }
  // With 4 groups of 10 and a start index of 1, each group passes 9 units and the divisor is 40 -
  // 4 = 36, the same total.
  lay->acts.CalcAvg(lay->units.leaves - st * n_gps);
  // Each group entered the top-k average with a count of 1, so the divisor is the number of
  // groups.
  lay->acts_top_k.CalcAvg(n_gps);
}

// Does for any record and unit member what Compute_Acts_AvgMax does for acts, without the top-k
// part. The two member pointers must be a matching pair, such as acts_m with act_m, because the
// same record is filled in the groups and in the layer.
void LeabraLayerSpec::Compute_MemberAvgMax(LeabraLayer* lay, AvgMaxVals LeabraInhib::*rec, float LeabraUnit::*member) {
  if (!lay->unit_groups) {
    Compute_AvgMaxVals_ugp(lay, Layer::ACC_LAY, 0, lay->*rec, member);
    return;
  }
  const int st = LayerStatsStartUnitIdx();
  AvgMaxVals& lv = lay->*rec;
  lv.InitVals();
  const int n_gps = lay->gp_geom.n;
  for (int g = 0; g < n_gps; ++g) {
    LeabraUnGpData* gd = lay->UnGpData(g);
    if (!gd) continue;
    Compute_AvgMaxVals_ugp(lay, Layer::ACC_GP, g, gd->*rec, member);
    lv.UpdtFmAvgMax(gd->*rec, lay->un_geom.n - st, g);
  }
  lv.CalcAvg(lay->units.leaves - st * n_gps);
}

void LeabraLayerSpec::Compute_ActM_AvgMax(LeabraLayer* lay, LeabraNetwork* net) {
  Compute_MemberAvgMax(lay, &LeabraInhib::acts_m, &LeabraUnit::act_m);
}
void LeabraLayerSpec::Compute_ActP_AvgMax(LeabraLayer* lay, LeabraNetwork* net) {
  Compute_MemberAvgMax(lay, &LeabraInhib::acts_p, &LeabraUnit::act_p);
}
void LeabraLayerSpec::Compute_ActCtxt_AvgMax(LeabraLayer* lay, LeabraNetwork* net) {
  Compute_MemberAvgMax(lay, &LeabraInhib::acts_ctxt, &LeabraUnit::act_ctxt);
}

void LeabraLayerSpec::Compute_MaxDa_ugp(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx, LeabraInhib* thr,
                                        LeabraNetwork* net) {
  // Only this record is reset. When called for a group, the layer's maxda keeps the maximum of the
  // groups already visited, which is why Compute_MaxDa clears it beforehand.
  thr->maxda = 0.0f;
  const LeabraLayer::GroupUnits gu = lay->UnitsOf(net, acc_md, gpidx);
  UnitSpec* last = nullptr;   // a layer's units share their spec: type-checked once
  LeabraUnitSpec* us = nullptr;
  leabra_steps::PlainSpecOf plain_of;
  // the largest change of the units, then into the layer's, the group's and the network's: a
  // maximum is the same in any order, and a change that is no number is passed over either way
  float m = -std::numeric_limits<float>::infinity();
  for (int i = 0; i < gu.n; ++i) {
    LeabraUnit* u = gu[i];
    if (u->lesioned()) continue;
    // The spec lookup is repeated only when the pointer differs from the previous unit's, so a
    // layer with mixed specs still gets the right one for every unit.
    if (u->GetUnitSpec() != last) {
      last = u->GetUnitSpec();
      us = LeabraUnitSpec::FromSpec(last);
    }
    if (!us) continue;
    // the plain spec's measure inlined, any other spec's own
    const LeabraUnitSpec* plain = plain_of(last);
    const float d = plain ? leabra_steps::MaxDa(*plain, u, net) : us->Compute_MaxDa(u, net);
    m = std::max(m, d);
  }
  // If no unit was measured, m is still minus infinity and all three maxima keep their values. The
  // network's value builds up over layers and is not cleared here.
  lay->maxda = std::max(lay->maxda, m);
  thr->maxda = std::max(thr->maxda, m);
  net->maxda = std::max(net->maxda, m);
}

void LeabraLayerSpec::Compute_MaxDa(LeabraLayer* lay, LeabraNetwork* net) {
  lay->maxda = 0.0f;
  if (lay->unit_groups) {
    for (int g = 0; g < lay->gp_geom.n; ++g)
      if (LeabraUnGpData* gd = lay->UnGpData(g)) Compute_MaxDa_ugp(lay, Layer::ACC_GP, g, gd, net);
  } else {
    Compute_MaxDa_ugp(lay, Layer::ACC_LAY, 0, lay, net);
  }
}

void LeabraLayerSpec::Compute_OutputName_ugp(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx, LeabraInhib* thr,
                                             LeabraNetwork* net) {
  const bool gps = lay->unit_groups && acc_md == Layer::ACC_GP;
  taString* target = &lay->output_name;
  if (gps) {
    // Without a name slot for this group there is nowhere to write, so the call leaves all names
    // alone.
    if (gpidx < 0 || gpidx >= lay->gp_output_names.size) return;
    target = &lay->gp_output_names.FastEl_Flat(gpidx);
  }
  const int mx = thr->acts.max_i;
  const LeabraLayer::GroupUnits gu = lay->UnitsOf(net, acc_md, gpidx);
  // The maximum's index comes from the latest activity statistics, so those must be current. A
  // negative or too large index gives no winner, and the name becomes "n/a".
  LeabraUnit* u = mx >= 0 && mx < gu.n ? gu[mx] : nullptr;
  if (!u || u->lesioned()) {
    *target = "n/a";
    return;
  }
  if (u->name.empty()) return;
  *target = u->name;
  // Joins names with an underscore but puts none in front of the first: group winners A and B make
  // the layer's name "A_B".
  auto append = [&u](taString& s) {
    if (!s.empty()) s += "_";
    s += u->name;
  };
  if (gps) append(lay->output_name);
  // Target and output layers add their winners to one network-wide name. It is appended to and not
  // cleared here, so it must be emptied before a new round of layers.
  if (lay->layer_type == Layer::TARGET || lay->layer_type == Layer::OUTPUT) append(net->output_name);
}

void LeabraLayerSpec::Compute_OutputName(LeabraLayer* lay, LeabraNetwork* net) {
  if (lay->unit_groups) {
    // Cleared first because the groups append to it. Without groups the name is assigned outright
    // and needs no clearing.
    lay->output_name = "";
    for (int g = 0; g < lay->gp_geom.n; ++g)
      if (LeabraUnGpData* gd = lay->UnGpData(g)) Compute_OutputName_ugp(lay, Layer::ACC_GP, g, gd, net);
  } else {
    Compute_OutputName_ugp(lay, Layer::ACC_LAY, 0, lay, net);
  }
}

float LeabraLayerSpec::Compute_TopKAvg_ugp(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx, LeabraInhib* thr,
                                           float LeabraUnit::*member, const char* fun) {
  const int k = thr->kwta.k;
  KwtaSortBuff* act = lay->SortBuff(acc_md, KwtaSortBuff_List::ACTIVE);
  // The buffer must hold exactly k active units for this group, which also rules out dividing by a
  // k of 0. The -1 returned on failure is an error mark, not an average.
  if (TestError(k <= 0 || !act || act->Size(gpidx) != k, fun,
                "Only usable when using a kwta function -- kwta sort buff was not set properly!"))
    return -1.0f;
  float sum = 0.0f;
  for (int j = 0; j < k; ++j) sum += act->Un(j, gpidx)->*member;
  return sum / (float)k;
}

float LeabraLayerSpec::Compute_TopKAvgAct_ugp(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx, LeabraInhib* thr,
                                              LeabraNetwork* net) {
  return Compute_TopKAvg_ugp(lay, acc_md, gpidx, thr, &LeabraUnit::act_eq, "Compute_TopKAvgAct_ugp");
}

float LeabraLayerSpec::Compute_TopKAvgNetin_ugp(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx,
                                                LeabraInhib* thr, LeabraNetwork* net) {
  return Compute_TopKAvg_ugp(lay, acc_md, gpidx, thr, &LeabraUnit::net, "Compute_TopKAvgNetin_ugp");
}

// Takes the per-group function as a member pointer, so the act and netin variants share this loop.
// Groups weigh equally whatever their k: averages of 0.6 and 0.8 give 0.7. A layer whose groups
// have no records returns 0.
float LeabraLayerSpec::Compute_TopKAvgLayer(LeabraLayer* lay, LeabraNetwork* net, TopKUgp ugp) {
  if (!lay->unit_groups) return (this->*ugp)(lay, Layer::ACC_LAY, 0, lay, net);
  float sum = 0.0f;
  int n = 0;
  for (int g = 0; g < lay->gp_geom.n; ++g)
    if (LeabraUnGpData* gd = lay->UnGpData(g)) {
      sum += (this->*ugp)(lay, Layer::ACC_GP, g, gd, net);
      ++n;
    }
  return n > 0 ? sum / (float)n : 0.0f;
}

float LeabraLayerSpec::Compute_TopKAvgAct(LeabraLayer* lay, LeabraNetwork* net) {
  return Compute_TopKAvgLayer(lay, net, &LeabraLayerSpec::Compute_TopKAvgAct_ugp);
}

float LeabraLayerSpec::Compute_TopKAvgNetin(LeabraLayer* lay, LeabraNetwork* net) {
  return Compute_TopKAvgLayer(lay, net, &LeabraLayerSpec::Compute_TopKAvgNetin_ugp);
}

// ---------------------------------------------------------------- per trial: errors and cosines

float LeabraLayerSpec::Compute_SSE(LeabraLayer* lay, LeabraNetwork* net, int& n_vals, bool unit_avg, bool sqrt) {
  // The qualified call runs the base class computation directly; the Leabra layer adds nothing of
  // its own.
  return lay->Layer::Compute_SSE(net, n_vals, unit_avg, sqrt);
}

float LeabraLayerSpec::Compute_NormErr_ugp(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx, LeabraInhib* thr,
                                           LeabraNetwork* net) {
  float nerr = 0.0f;
  const LeabraLayer::GroupUnits gu = lay->UnitsOf(net, acc_md, gpidx);
  for (int i = 0; i < gu.n; ++i) {
    LeabraUnit* u = gu[i];
    if (u->lesioned()) continue;
    if (LeabraUnitSpec* us = LeabraUnitSpec::FromSpec(u->GetUnitSpec())) nerr += us->Compute_NormErr(u, net);
  }
  return nerr;
}

float LeabraLayerSpec::Compute_NormErr(LeabraLayer* lay, LeabraNetwork* net) {
  // -1 stands for "no error computed" and stays in place if the layer has no targets or nothing to
  // normalise by. It cannot be confused with a real result, which is a share of the possible
  // errors.
  lay->norm_err = -1.0f;
  if (!lay->HasExtFlag(Unit::TARG | Unit::COMP)) return -1.0f;
  float nerr = 0.0f;
  int ntot = 0;
  // The possible error count is k: summed over the groups when they are inhibited apart, or taken
  // once from the layer when inhibition spans all of it.
  if (inhib_group != ENTIRE_LAYER && lay->unit_groups) {
    if (lay->gp_geom.n <= 0) return -1.0f;
    for (int g = 0; g < lay->gp_geom.n; ++g) {
      LeabraUnGpData* gd = lay->UnGpData(g);
      if (!gd) continue;
      nerr += Compute_NormErr_ugp(lay, Layer::ACC_GP, g, gd, net);
      ntot += gd->kwta.k;
    }
  } else {
    nerr = Compute_NormErr_ugp(lay, Layer::ACC_LAY, 0, lay, net);
    ntot = lay->kwta.k;
  }
  // When wrongly active and wrongly silent units both count, k of each can occur, so the maximum
  // doubles. With k = 5 and a summed error of 4, the result is 4 / 10 = 0.4.
  if (net->on_errs && net->off_errs) ntot *= 2;
  if (ntot == 0) return -1.0f;
  // More than k units can be active, so the share is capped at 1.
  lay->norm_err = std::min(1.0f, nerr / (float)ntot);
  // The layer keeps its own value even when it is excluded from the totals; only the caller sees
  // -1.
  return NoAddErr(lay) ? -1.0f : lay->norm_err;
}

float LeabraLayerSpec::Compute_CosErr(LeabraLayer* lay, LeabraNetwork* net, int& n_vals) {
  lay->cos_err = lay->cos_err_prv = lay->cos_err_vs_prv = 0.0f;
  n_vals = 0;
  // Leaving with n_vals at 0 tells the caller that this layer contributes no values, which differs
  // from a cosine that happens to be 0.
  if (!lay->HasExtFlag(Unit::TARG | Unit::COMP) || NoAddErr(lay)) return 0.0f;
  float dot = 0.0f, tt = 0.0f, mm = 0.0f, dp = 0.0f, pp = 0.0f;
  ForLiveUnits(lay, [&](LeabraUnit* u) {
    ++n_vals;
    dot += u->targ * u->act_m;
    tt += u->targ * u->targ;
    mm += u->act_m * u->act_m;
    // In this mode a second cosine sets the same targets against p_act_p, gathered in the same
    // pass over the units.
    if (net->ti_mode) {
      dp += u->targ * u->p_act_p;
      pp += u->p_act_p * u->p_act_p;
    }
  });
  if (n_vals == 0) return 0.0f;
  float d = std::sqrt(tt * mm);
  lay->cos_err = d != 0.0f ? dot / d : dot;
  if (net->ti_mode) {
    d = std::sqrt(tt * pp);
    lay->cos_err_prv = d != 0.0f ? dp / d : dp;
    // Positive when act_m matches the targets better than p_act_p does: 0.9 against 0.7 gives 0.2.
    lay->cos_err_vs_prv = lay->cos_err - lay->cos_err_prv;
  }
  return lay->cos_err;
}

float LeabraLayerSpec::Compute_CosDiff(LeabraLayer* lay, LeabraNetwork* net) {
  lay->cos_diff = CosOf(lay, &LeabraUnit::act_p, &LeabraUnit::act_m);
  if (cos_diff_lrate.on) {
    // The running average is updated first, so LrateMod is given this trial's cosine together with
    // an average that already went through the update.
    cos_diff_lrate.UpdtDiffAvg(lay->cos_diff_avg, lay->cos_diff);
    lay->cos_diff_lrate = cos_diff_lrate.LrateMod(lay->cos_diff_avg, lay->cos_diff);
  }
  return lay->cos_diff;
}

float LeabraLayerSpec::Compute_AvgActDiff(LeabraLayer* lay, LeabraNetwork* net) {
  float sum = 0.0f;
  int n = 0;
  ForLiveUnits(lay, [&](LeabraUnit* u) {
    // Differences keep their sign, so changes of +0.2 and -0.2 cancel to 0. This measures a shift
    // in overall activity, not how much the pattern changed.
    sum += u->act_p - u->act_m;
    ++n;
  });
  lay->avg_act_diff = n > 0 ? sum / (float)n : 0.0f;
  return lay->avg_act_diff;
}

float LeabraLayerSpec::Compute_TrialCosDiff(LeabraLayer* lay, LeabraNetwork* net) {
  lay->trial_cos_diff = CosOf(lay, &LeabraUnit::act_p, &LeabraUnit::p_act_p);
  return lay->trial_cos_diff;
}

float LeabraLayerSpec::Compute_CosDiff2(LeabraLayer* lay, LeabraNetwork* net) {
  // Compares plus with the second minus record and only returns the result; unlike the other
  // cosines, it is not stored on the layer.
  return CosOf(lay, &LeabraUnit::act_p, &LeabraUnit::act_m2);
}

// ---------------------------------------------------------------- projection net-input shares

void LeabraLayerSpec::Compute_AbsRelNetin(LeabraLayer* lay, LeabraNetwork* net) {
  // A layer with almost no net input would give meaningless shares, so the trial is left out
  // entirely: neither sums nor counters move.
  if (lay->netin.max < 0.01f) return;
  lay->avg_netin_sum.avg += lay->netin.avg;
  lay->avg_netin_sum.max += lay->netin.max;
  lay->avg_netin_n++;
  float sum_net = 0.0f;
  for (int i = 0; i < lay->projections.size; ++i) {
    Projection* p = lay->projections.FastEl(i);
    if (!PrjnCounts(p)) continue;
    LeabraPrjn* lp = static_cast<LeabraPrjn*>(p);
    lp->netin_avg = 0.0f;
    int n = 0;
    ForLiveUnits(lay, [&](LeabraUnit* u) {
      LeabraUnitSpec* us = LeabraUnitSpec::FromSpec(u->GetUnitSpec());
      // Only units active enough to send are averaged. The return leaves the lambda, so it skips
      // this unit and not the whole projection.
      if (!us || u->act_eq < us->opt_thresh.send) return;
      RecvCons* cg = u->recv.SafeEl(p->recv_idx);
      if (!cg) return;
      LeabraRecvCons* rg = static_cast<LeabraRecvCons*>(cg);
      LeabraConSpec* cs = LeabraConSpec::FromSpec(rg->GetConSpec());
      if (!cs) return;
      // Recomputes the net input of this projection alone. The unit's total cannot be split into
      // shares afterwards.
      rg->net = cs->Compute_Netin(rg, u, net);
      lp->netin_avg += rg->net;
      ++n;
    });
    // With no active unit the average stays at the 0 set above, and the projection adds nothing to
    // the sum.
    if (n > 0) lp->netin_avg /= (float)n;
    sum_net += lp->netin_avg;
  }
  // Needs its own pass because a share can only be formed once the total over all projections is
  // known. Averages of 0.3 and 0.1 give shares of 0.75 and 0.25.
  for (int i = 0; i < lay->projections.size; ++i) {
    Projection* p = lay->projections.FastEl(i);
    if (!p->InheritsFrom(LeabraPrjn::StatTypeDef())) continue;
    LeabraPrjn* lp = static_cast<LeabraPrjn*>(p);
    // If the total is not positive, the share from an earlier trial is kept instead of dividing by
    // zero.
    if (sum_net > 0.0f) lp->netin_rel = lp->netin_avg / sum_net;
    lp->avg_netin_avg_sum += lp->netin_avg;
    lp->avg_netin_rel_sum += lp->netin_rel;
    lp->avg_netin_n++;
  }
}

void LeabraLayerSpec::Compute_AvgAbsRelNetin(LeabraLayer* lay, LeabraNetwork* net) {
  // Turns the sums gathered by Compute_AbsRelNetin into averages and then clears them for the next
  // interval. If no trial was counted, the earlier averages remain, so the adaptation steps still
  // have values to read.
  if (lay->avg_netin_n > 0) {
    lay->avg_netin.avg = lay->avg_netin_sum.avg / (float)lay->avg_netin_n;
    lay->avg_netin.max = lay->avg_netin_sum.max / (float)lay->avg_netin_n;
  }
  lay->avg_netin_sum.avg = lay->avg_netin_sum.max = 0.0f;
  lay->avg_netin_n = 0;
  for (int i = 0; i < lay->projections.size; ++i) {
    Projection* p = lay->projections.FastEl(i);
    if (!PrjnCounts(p)) continue;
    LeabraPrjn* lp = static_cast<LeabraPrjn*>(p);
    if (lp->avg_netin_n > 0) {
      lp->avg_netin_avg = lp->avg_netin_avg_sum / (float)lp->avg_netin_n;
      lp->avg_netin_rel = lp->avg_netin_rel_sum / (float)lp->avg_netin_n;
    }
    lp->avg_netin_avg_sum = lp->avg_netin_rel_sum = 0.0f;
    lp->avg_netin_n = 0;
  }
}

// Sets the share of net input each projection should have. The first pass counts the participating
// projections of each direction; the second divides the con spec's targets among the directions
// present and then evenly within each direction.
void LeabraLayerSpec::Compute_TrgRelNetin(LeabraLayer* lay, LeabraNetwork* net) {
  int n_in = 0, n_out = 0, n_lat = 0;
  for (int i = 0; i < lay->projections.size; ++i) {
    Projection* p = lay->projections.FastEl(i);
    if (!p->InheritsFrom(LeabraPrjn::StatTypeDef())) continue;
    LeabraPrjn* lp = static_cast<LeabraPrjn*>(p);
    if (MarkerConSpec::IsMarker(p->con_spec.SPtr())) {   // marks only: carries no net input
      // An unknown direction keeps a marker out of the counts, so it takes no share from the
      // projections that carry net input.
      p->direction = Projection::DIR_UNKNOWN;
      lp->trg_netin_rel = 0.0f;
      continue;
    }
    if (!PrjnCounts(p)) {
      lp->trg_netin_rel = 0.0f;
      continue;
    }
    if (p->direction == Projection::FM_INPUT) ++n_in;
    else if (p->direction == Projection::FM_OUTPUT) ++n_out;
    else if (p->direction == Projection::LATERAL) ++n_lat;
  }
  for (int i = 0; i < lay->projections.size; ++i) {
    Projection* p = lay->projections.FastEl(i);
    if (!PrjnCounts(p) || MarkerConSpec::IsMarker(p->con_spec.SPtr())) continue;
    LeabraPrjn* lp = static_cast<LeabraPrjn*>(p);
    LeabraConSpec* cs = LeabraConSpec::FromSpec(p->con_spec.SPtr());
    if (!cs) continue;
    const float ti = cs->rel_net_adapt.trg_fm_input, to = cs->rel_net_adapt.trg_fm_output,
                tl = cs->rel_net_adapt.trg_lateral;
    // own target share against the others present
    auto share = [](float own, int n_a, float ta, int n_b, float tb) {
      // The own target is rescaled by the one other direction present. Targets of 0.2 for output
      // and 0.1 for lateral, with no input, become 0.2 / 0.3 = 0.667 and 0.1 / 0.3 = 0.333. A
      // direction that stands alone gets 1.
      if (n_a == 0 && n_b > 0) return own / (tb + own);
      if (n_a == 0 && n_b == 0) return 1.0f;
      if (n_a > 0 && n_b == 0) return own / (ta + own);
      // With all three directions present the targets are used as given, so they must add up to 1
      // themselves.
      return own;
    };
    switch (p->direction) {
      // Projections of the same direction split its share evenly: 0.85 over two input projections
      // is 0.425 each. The divisor cannot be 0, because this projection was itself counted in the
      // first pass.
      case Projection::FM_INPUT: lp->trg_netin_rel = share(ti, n_out, to, n_lat, tl) / (float)n_in; break;
      case Projection::FM_OUTPUT: lp->trg_netin_rel = share(to, n_in, ti, n_lat, tl) / (float)n_out; break;
      case Projection::LATERAL: lp->trg_netin_rel = share(tl, n_in, ti, n_out, to) / (float)n_lat; break;
      default: break;
    }
  }
}

// Moves each projection's relative weight scale towards its target share. It uses the targets from
// Compute_TrgRelNetin and the averages from Compute_AvgAbsRelNetin, so both must have run before.
void LeabraLayerSpec::Compute_AdaptRelNetin(LeabraLayer* lay, LeabraNetwork* net) {
  for (int i = 0; i < lay->projections.size; ++i) {
    Projection* p = lay->projections.FastEl(i);
    if (!PrjnCounts(p)) continue;
    LeabraPrjn* lp = static_cast<LeabraPrjn*>(p);
    LeabraConSpec* cs = LeabraConSpec::FromSpec(p->con_spec.SPtr());
    // Written as a negated comparison so that a target that is not a number is rejected along with
    // 0 and negative ones.
    if (!cs || !(lp->trg_netin_rel > 0.0f) || !cs->rel_net_adapt.on) continue;
    if (cs->rel_net_adapt.CheckInTolerance(lp->trg_netin_rel, lp->avg_netin_rel)) continue;
    cs->SetUnique("wt_scale", true);
    // With a target of 0.6, an average of 0.5 and a rate of 0.1, rel grows by 0.01. Projections
    // that share a con spec all adjust the same wt_scale.
    cs->wt_scale.rel += cs->rel_net_adapt.rel_lrate * (lp->trg_netin_rel - lp->avg_netin_rel);
    // A projection far above its target could be pushed below 0, which would turn its input
    // negative, so the scale stops at 0.
    if (cs->wt_scale.rel < 0.0f) cs->wt_scale.rel = 0.0f;
  }
}

void LeabraLayerSpec::Compute_AdaptAbsNetin(LeabraLayer* lay, LeabraNetwork* net) {
  if (!abs_net_adapt.on) return;
  // Works from the averaged maximum net input, so Compute_AvgAbsRelNetin has to run first.
  // Differences within the tolerance change nothing, which stops the scales from drifting around
  // the target.
  const float d = abs_net_adapt.trg_net - lay->avg_netin.max;
  if (std::fabs(d) < abs_net_adapt.tol) return;
  for (int i = 0; i < lay->projections.size; ++i) {
    Projection* p = lay->projections.FastEl(i);
    if (!PrjnCounts(p)) continue;
    LeabraConSpec* cs = LeabraConSpec::FromSpec(p->con_spec.SPtr());
    if (!cs) continue;
    cs->SetUnique("wt_scale", true);
    // Every counted projection moves by the same amount. With a target of 0.5, a maximum of 0.3
    // and a rate of 0.2, d is 0.2 and each abs grows by 0.04.
    cs->wt_scale.abs += abs_net_adapt.abs_lrate * d;
  }
}

// ---------------------------------------------------------------- finding layers, help, checks

LeabraLayer* LeabraLayerSpec::FindLayerFmSpec_impl(LeabraLayer* lay, int& prjn_idx, TypeDef* layer_spec, bool exact) {
  // Stays at -1 unless a sender matches, so callers can test either the index or the returned
  // layer.
  prjn_idx = -1;
  for (int i = 0; i < lay->projections.size; ++i) {
    Projection* p = lay->projections.FastEl(i);
    Layer* fm = p->from.ptr();
    if (!fm || !fm->InheritsFrom(LeabraLayer::StatTypeDef())) continue;
    LeabraLayerSpec* ls = static_cast<LeabraLayer*>(fm)->GetLeabraLayerSpec();
    if (!ls || !layer_spec) continue;
    // An exact search accepts only the type itself, while the other one also accepts specs derived
    // from it.
    if (exact ? ls->GetTypeDef() == layer_spec : ls->InheritsFrom(layer_spec)) {
      // Hands back the projection's receive index, the one used to pick a unit's connection group
      // from recv, and not the position in this list.
      prjn_idx = p->recv_idx;
      return static_cast<LeabraLayer*>(fm);
    }
  }
  return nullptr;
}

LeabraLayer* LeabraLayerSpec::FindLayerFmSpec(LeabraLayer* lay, int& prjn_idx, TypeDef* layer_spec) {
  return FindLayerFmSpec_impl(lay, prjn_idx, layer_spec, false);
}

LeabraLayer* LeabraLayerSpec::FindLayerFmSpecExact(LeabraLayer* lay, int& prjn_idx, TypeDef* layer_spec) {
  return FindLayerFmSpec_impl(lay, prjn_idx, layer_spec, true);
}

// Searches all layers of the network instead of the senders of one layer, and returns the first
// whose spec is of the given type or derived from it.
LeabraLayer* LeabraLayerSpec::FindLayerFmSpecNet(Network* net, TypeDef* layer_spec) {
  if (!net || !layer_spec) return nullptr;
  FOREACH_LEAF(Layer, l, net->layers) {
    if (!l->InheritsFrom(LeabraLayer::StatTypeDef())) continue;
    LeabraLayerSpec* ls = static_cast<LeabraLayer*>(l)->GetLeabraLayerSpec();
    if (ls && ls->InheritsFrom(layer_spec)) return static_cast<LeabraLayer*>(l);
  }
  return nullptr;
}

void LeabraLayerSpec::HelpConfig() {
  taMisc::Confirm(
      "LeabraLayerSpec Configuration:\nThe layer spec sets the target level of activity, k, for each layer.  "
      "Therefore, you must have a different layer spec with an appropriate activity level for layers that have "
      "different activity levels.  Note that if you set the activity level by percent this will work for "
      "different sized layers that have the same percent activity level.");
}

bool LeabraLayerSpec::CheckConfig_Layer(Layer* ly, bool quiet) {
  bool rval = true;
  // A layer of another type is not this spec's concern, so it passes unchecked.
  if (!ly->InheritsFrom(LeabraLayer::StatTypeDef())) return rval;
  LeabraLayer* lay = static_cast<LeabraLayer*>(ly);
  Network* nt = lay->own_net;
  if (nt && nt->InheritsFrom(LeabraNetwork::StatTypeDef()) &&
      static_cast<LeabraNetwork*>(nt)->learn_rule != LeabraNetwork::LEABRA_CHL && decay.phase == 1.0f) {
    // quiet suppresses only the message. The decay is corrected in either case, and the layer does
    // not fail the check for it.
    if (!quiet)
      taMisc::Warning("LeabraLayerSpec decay.phase should be 0 or small for for CTLEABRA_X/CAL -- I just set it to 0 "
                      "for you in spec:",
                      name);
    SetUnique("decay", true);
    decay.phase = 0.0f;
    decay.phase2 = 0.0f;
  }
  // A wrong base type means that the projections must be remade, so the check ends here with false
  // instead of looking at each one.
  if (taMisc::CheckError(!lay->projections.el_base || !lay->projections.el_base->InheritsFrom(LeabraPrjn::StatTypeDef()),
                      quiet, rval, "does not have LeabraPrjn projection base type!",
                      "project must be updated and projections remade"))
    return false;
  bool rel_adapt = false;
  float sum_trg = 0.0f;
  for (int i = 0; i < lay->projections.size; ++i) {
    Projection* p = lay->projections.FastEl(i);
    // Skips the projection because the code below casts it to LeabraPrjn; the remaining ones are
    // still checked.
    if (taMisc::CheckError(!p->InheritsFrom(LeabraPrjn::StatTypeDef()), quiet, rval,
                        "does not have LeabraPrjn projection base type!", "Projection must be re-made"))
      continue;
    LeabraConSpec* cs = LeabraConSpec::FromSpec(p->con_spec.SPtr());
    if (cs && cs->rel_net_adapt.on) rel_adapt = true;
    sum_trg += static_cast<LeabraPrjn*>(p)->trg_netin_rel;
  }
  // The target shares matter only if at least one projection adapts to them. They are the values
  // set by Compute_TrgRelNetin, so the sum is meaningful only after that has run.
  if (rel_adapt) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", sum_trg);
    // The margin absorbs float rounding, as when three shares of about a third are added. A sum of
    // 0.9 is reported.
    taMisc::CheckError(std::fabs(sum_trg - 1.0f) > 0.001f, quiet, rval, "sum of trg_netin_rel values for layer:", buf,
                    "!= 1.0 -- must fix!");
  }
  taMisc::CheckError(inhib_group == UNIT_GROUPS && !lay->unit_groups, quiet, rval,
                  "inhib_group is UNIT_GROUPS but layer is not set to use unit_groups!  will not work.");
  return rval;
}
