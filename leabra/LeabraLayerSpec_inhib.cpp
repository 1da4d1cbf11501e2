// The layer spec's inhibition: target activity k, net-input statistics, k-winners-take-all
// (threshold and average forms, over a partition kept from cycle to cycle), feed-forward and
// feedback inhibition, tie breaking, sharing between a layer and its unit groups, the
// continuous-time modulation, the application to the units and the slow adaptation.

#include "LeabraLayerSpec.h"

#include "LeabraLayer.h"
#include "LeabraNetwork.h"
#include "LeabraUnGpData.h"
#include "LeabraUnit.h"
#include "LeabraUnitSpec.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Seeds the running minima as it is and the running maxima negated, so the first ordinary value
// compared takes its place.
constexpr float kLargest = std::numeric_limits<float>::max();

// a group's size for its target k: units per group, or units of the layer
int GeomN(const LeabraLayer* lay, Layer::AccessMode acc_md) {
  // The size comes from the geometry, not from a count of live units. ACC_GP on a layer without
  // unit groups gets the whole layer's size.
  return (acc_md == Layer::ACC_GP && lay->unit_groups) ? lay->un_geom.n : lay->flat_geom.n;
}

// lowest i_thr of a buffer row and its position (the first of equals)
void ScanLowest(const KwtaSortBuff& buf, int gpidx, float& k_net, int& k_idx) {
  // An empty row leaves k_net at kLargest and k_idx at 0, so an index of 0 alone does not show
  // that a unit was found.
  const int sz = buf.Size(gpidx);
  k_net = kLargest;
  k_idx = 0;
  for (int j = 0; j < sz; ++j) {
    const float v = buf.Un(j, gpidx)->i_thr;
    if (v < k_net) {
      k_net = v;
      k_idx = j;
    }
  }
}

// v kept within mx_d of base either way (no ordering assumed of the two bounds)
float Limit(float v, float base, float mx_d) {
  // With base 0.5 and mx_d 0.2 the bounds are 0.4 and 0.6; with base -0.5, a is -0.4 and b is
  // -0.6, so a plain clamp from a to b would fail.
  const float a = (1.0f - mx_d) * base;
  const float b = (1.0f + mx_d) * base;
  return std::min(std::max(v, std::min(a, b)), std::max(a, b));
}

}  // namespace

bool LeabraLayerSpec::GroupsApart(const LeabraLayer* lay) const {
  // This one test decides whether k, statistics and application run per group or over the layer.
  // Asking for group inhibition is not enough: without groups it is false and callers treat the
  // layer as one group.
  return inhib_group != ENTIRE_LAYER && lay->unit_groups && lay->gp_geom.n > 0;
}

// ---------------------------------------------------------------- target activity

int LeabraLayerSpec::Compute_Pat_K(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx, LeabraInhib* thr) {
  // A unit's COMP flag counts only when the layer carries COMP as well.
  const bool lay_comp = lay->HasExtFlag(Unit::COMP);
  const LeabraLayer::GroupUnits gu = lay->UnitsOf(nullptr, acc_md, gpidx);
  int pat_k = 0;
  for (int i = 0; i < gu.n; ++i) {
    const LeabraUnit* u = gu[i];
    if (u->lesioned()) continue;
    float v;
    // External input takes precedence: a unit flagged both EXT and TARG is judged by ext alone.
    // Units with no relevant flag are skipped, whatever their old values.
    if (u->ext_flag & Unit::EXT) v = u->ext;
    else if ((u->ext_flag & Unit::TARG) || (lay_comp && (u->ext_flag & Unit::COMP))) v = u->targ;
    else continue;
    // The threshold itself counts as active: with pat_q 0.5, values of 0.9, 0.5 and 0.2 give a k
    // of 2.
    if (v >= kwta.pat_q) ++pat_k;
  }
  return pat_k;
}

void LeabraLayerSpec::Compute_Active_K_ugp(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx, LeabraInhib* thr,
                                           KWTASpec& kwtspec) {
  const int n = GeomN(lay, acc_md);
  int new_k = kwtspec.k;
  // The cast truncates, so 25 units at a pct of 0.15 give 3.75 and a k of 3. If USE_PAT_K is set
  // but the layer has no external flags, the fixed kwtspec.k stands.
  if (kwtspec.k_from == KWTASpec::USE_PCT) new_k = (int)((float)n * kwtspec.pct);
  else if (kwtspec.k_from == KWTASpec::USE_PAT_K && lay->HasExtFlag(Unit::TARG | Unit::EXT | Unit::COMP))
    new_k = Compute_Pat_K(lay, acc_md, gpidx, thr);
  // the threshold form needs room for the (k+1)-th unit
  new_k = std::min(inhib.type == LeabraInhibSpec::KWTA_INHIB ? n - 1 : n, new_k);
  // This floor must follow the cap above: a one-unit group under the threshold form is capped at
  // 0, and a pattern without active units also yields 0. Both end at 1.
  if (new_k < 1) new_k = 1;
  // The sort buffers hold a partition made for the old k, so a new k discards them. The reset
  // covers the whole buffer list of this access mode, not just row gpidx.
  if (thr->kwta.k != new_k) {
    lay->SortBuffList(acc_md)->ResetAllBuffs();
    thr->Inhib_ResetSortBuf();
  }
  thr->kwta.k = new_k;
  // The percentage has to follow the k just stored, because the adaptation later compares average
  // activity with kwta.pct.
  thr->kwta.Compute_Pct(n);
}

void LeabraLayerSpec::Compute_Active_K(LeabraLayer* lay, LeabraNetwork* net) {
  // Must run before Compute_Inhib, whose sorts read the k stored here. With LAY_AND_GPS both the
  // groups and the layer get a k of their own.
  const bool gps = GroupsApart(lay);
  if (gps) {
    int totk = 0;
    for (int g = 0; g < lay->gp_geom.n; ++g) {
      LeabraUnGpData* gd = lay->UnGpData(g);
      if (!gd) continue;
      Compute_Active_K_ugp(lay, Layer::ACC_GP, g, gd, gp_kwta);
      totk += gd->kwta.k;
    }
    if (inhib_group == UNIT_GROUPS) {
      // Under UNIT_GROUPS the layer's k is the sum over its groups, so 4 groups with k 3 give 12.
      // The layer's buffers are reset only if that sum changed.
      if (totk != lay->kwta.k) {
        lay->lay_kbuffs.ResetAllBuffs();
        lay->Inhib_ResetSortBuf();
      }
      lay->kwta.k = totk;
      lay->kwta.Compute_Pct(lay->flat_geom.n);
      // Overrides only the expected activity level. The k, and with it the number of winners,
      // stays as computed.
      if (gp_kwta.diff_act_pct) lay->kwta.pct = gp_kwta.act_pct;
      if (unit_gp_inhib.on && unit_gp_inhib.diff_act_pct) lay->kwta.pct *= unit_gp_inhib.act_pct_mult;
    }
  }
  // unit-group inhibition on a layer without groups falls back to the layer as one group,
  // rather than leaving it with no k and no inhibition at all
  if (inhib_group != UNIT_GROUPS || !gps) {
    Compute_Active_K_ugp(lay, Layer::ACC_LAY, 0, lay, kwta);
    if (kwta.diff_act_pct) lay->kwta.pct = kwta.act_pct;
  }
  // Applied after any override, so the factors stack: an act_pct of 0.2 with a multiplier of 0.5
  // leaves 0.1.
  if (lay_gp_inhib.on && lay_gp_inhib.diff_act_pct) lay->kwta.pct *= lay_gp_inhib.act_pct_mult;
}

// ---------------------------------------------------------------- net-input statistics

void LeabraLayerSpec::Compute_NetinStats_ugp(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx,
                                             LeabraInhib* thr, LeabraNetwork* net) {
  // Units before st are left out of these statistics, which is why the averages below divide by
  // gu.n - st.
  const int st = LayerStatsStartUnitIdx();
  thr->netin.avg = 0.0f;
  // Starting at -kLargest instead of 0 lets a group whose inputs are all negative still report its
  // real maximum.
  thr->netin.max = -kLargest;
  thr->i_thrs.avg = 0.0f;
  thr->i_thrs.max = -kLargest;
  const LeabraLayer::GroupUnits gu = lay->UnitsOf(net, acc_md, gpidx);
  for (int i = st; i < gu.n; ++i) {
    const LeabraUnit* u = gu[i];
    if (u->lesioned()) continue;
    thr->netin.UpdtVals(u->net, i);
    thr->i_thrs.UpdtVals(u->i_thr, i);
  }
  thr->netin.CalcAvg(gu.n - st);
  thr->i_thrs.CalcAvg(gu.n - st);
  if (thr->netin_top_k.cmpt) {
    thr->netin_top_k.InitVals();
    const int k = thr->kwta.k;
    KwtaSortBuff* act = lay->SortBuff(acc_md, KwtaSortBuff_List::ACTIVE);
    // The winners are those of the latest sort, though their net is read afresh. The threshold
    // form normally keeps k + 1 winners, fails this size test and leaves the top-k values as
    // initialised.
    if (k >= 1 && act && act->Size(gpidx) == k) {
      for (int j = 0; j < k; ++j) thr->netin_top_k.UpdtVals(act->Un(j, gpidx)->net, j);
      thr->netin_top_k.CalcAvg(k);
    }
  }
}

void LeabraLayerSpec::Compute_NetinStats(LeabraLayer* lay, LeabraNetwork* net) {
  if (lay->hard_clamped) return;
  if (!GroupsApart(lay)) {
    Compute_NetinStats_ugp(lay, Layer::ACC_LAY, 0, lay, net);
    return;
  }
  const int st = LayerStatsStartUnitIdx();
  // With separate groups the layer's statistics are pooled from the groups' results instead of
  // rescanning the units.
  lay->netin.InitVals();
  lay->i_thrs.InitVals();
  lay->netin_top_k.InitVals();
  const int n_gps = lay->gp_geom.n;
  const int per = lay->un_geom.n;
  for (int g = 0; g < n_gps; ++g) {
    LeabraUnGpData* gd = lay->UnGpData(g);
    if (!gd) continue;
    Compute_NetinStats_ugp(lay, Layer::ACC_GP, g, gd, net);
    // Each group is weighted by the units it averaged, to match the divisor below. With st 1 and 4
    // groups of 25, each weighs 24 and the total is 100 - 4 = 96.
    lay->netin.UpdtFmAvgMax(gd->netin, per - st, g);
    lay->i_thrs.UpdtFmAvgMax(gd->i_thrs, per - st, g);
    // Each group weighs 1 here, so the layer's top-k average is a mean of group means.
    lay->netin_top_k.UpdtFmAvgMax(gd->netin_top_k, 1, g);
  }
  lay->netin.CalcAvg(lay->units.leaves - st * n_gps);
  lay->i_thrs.CalcAvg(lay->units.leaves - st * n_gps);
  lay->netin_top_k.CalcAvg(n_gps);
}

// ---------------------------------------------------------------- inhibition

void LeabraLayerSpec::Compute_Inhib(LeabraLayer* lay, LeabraNetwork* net) {
  if (lay->hard_clamped) return;   // set by the hard clamp
  const bool gps = GroupsApart(lay);
  // The layer's own value comes first because Compute_LayInhibToGps later merges it with the
  // groups' values, which must all be ready by then.
  if (inhib_group != UNIT_GROUPS || !gps) Compute_Inhib_impl(lay, Layer::ACC_LAY, 0, lay, net, inhib);
  if (lay->unit_groups && lay->gp_geom.n > 0) {
    if (inhib_group == UNIT_GROUPS) {
      // Cleared because the layer's value is built as a running maximum. With gp_g 0.5, groups at
      // 2.0 and 3.0 give the layer 1.5.
      lay->i_val.g_i = 0.0f;
      lay->i_val.g_i_orig = 0.0f;
      const float gp_g = unit_gp_inhib.on ? unit_gp_inhib.gp_g : 1.0f;
      for (int g = 0; g < lay->gp_geom.n; ++g) {
        LeabraUnGpData* gd = lay->UnGpData(g);
        if (!gd) continue;
        Compute_Inhib_impl(lay, Layer::ACC_GP, g, gd, net, inhib);
        lay->i_val.g_i = std::max(lay->i_val.g_i, gd->i_val.g_i * gp_g);
      }
    } else if (inhib_group == LAY_AND_GPS) {
      for (int g = 0; g < lay->gp_geom.n; ++g)
        if (LeabraUnGpData* gd = lay->UnGpData(g)) Compute_Inhib_impl(lay, Layer::ACC_GP, g, gd, net, inhib);
    }
    Compute_LayInhibToGps(lay, net);
  }
  // Modulation comes last so that it scales the merged conductances once; the maxima between layer
  // and groups are taken on unmodulated values.
  Compute_CtDynamicInhib(lay, net);
}

void LeabraLayerSpec::Compute_Inhib_impl(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx, LeabraInhib* thr,
                                         LeabraNetwork* net, LeabraInhibSpec& ispec) {
  // The group-level rules leave their result in i_val.kwta, which is copied to g_i after the
  // switch. UNIT_INHIB has no group-level value, so it zeroes g_i and returns before that copy.
  switch (ispec.type) {
    case LeabraInhibSpec::FF_FB_INHIB: Compute_Inhib_FfFb(lay, acc_md, gpidx, thr, net, ispec); break;
    case LeabraInhibSpec::KWTA_INHIB: Compute_Inhib_kWTA(lay, acc_md, gpidx, thr, net, ispec); break;
    case LeabraInhibSpec::KWTA_AVG_INHIB: Compute_Inhib_kWTA_Avg(lay, acc_md, gpidx, thr, net, ispec); break;
    case LeabraInhibSpec::UNIT_INHIB:
      thr->i_val.g_i = 0.0f;
      thr->i_val.g_i_orig = 0.0f;
      return;
  }
  thr->i_val.g_i = thr->i_val.kwta;
  // Sharing and modulation later change g_i but not g_i_orig, which keeps the group's own result.
  thr->i_val.g_i_orig = thr->i_val.kwta;
}

void LeabraLayerSpec::Compute_Inhib_FfFb(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx, LeabraInhib* thr,
                                         LeabraNetwork* net, LeabraInhibSpec& is) {
  // Feed-forward inhibition starts only above ff0: with ff0 0.1 and ff 1, an average net input of
  // 0.5 gives 0.4.
  const float ffi = thr->netin.avg > is.ff0 ? (thr->netin.avg - is.ff0) * is.ff : 0.0f;
  thr->kwta.ffi = ffi;
  const float fb_new = thr->acts.avg * is.fb;
  // With up_immed a rise takes effect at once while a fall is still smoothed. From fbi 1.0 and dt
  // 0.7, a new value of 0 leaves 0.3, and a new value of 1.5 is adopted whole.
  if (is.up_immed && fb_new > thr->kwta.fbi) thr->kwta.fbi = fb_new;
  else thr->kwta.fbi = is.dt * fb_new + (1.0f - is.dt) * thr->kwta.fbi;
  // This form picks no winners, so the thresholds are cleared rather than left over from an
  // earlier kWTA run.
  thr->kwta.k_ithr = thr->kwta.k1_ithr = 0.0f;
  thr->i_val.kwta =
      is.gi * (is.prv_phs_ff * thr->kwta.prv_phs_ffi + is.prv_trl_ff * thr->kwta.prv_trl_ffi + ffi + thr->kwta.fbi);
}

// Splits the live units into winners in act_buf and losers in inact_buf, neither row being
// ordered. Last cycle's split is repaired by swaps if it still fits and rebuilt otherwise. The
// caller must pass k_net as kLargest, since the rebuild compares against it. On return k_net and
// k_idx describe the lowest winner, and k_eff may be smaller than requested.
void LeabraLayerSpec::Compute_Inhib_kWTA_Sort(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx, int nunits,
                                              LeabraInhib* thr, KwtaSortBuff& act_buf, KwtaSortBuff& inact_buf,
                                              int& k_eff, float& k_net, int& k_idx) {
  const LeabraLayer::GroupUnits gu = lay->UnitsOf(lay->own_net, acc_md, gpidx);
  const int n = std::min(nunits, gu.n);
  // buffers shaped for another geometry (units changed without a rebuild) are reshaped
  // rather than overfilled
  const int n_gps = acc_md == Layer::ACC_GP ? std::max(1, lay->gp_geom.n) : 1;
  for (KwtaSortBuff* b : {&act_buf, &inact_buf}) {
    if (b->kbuff.dims() != 2 || b->kbuff.dim(0) < n || b->kbuff.dim(1) <= gpidx)
      b->Alloc(std::max(n, b->kbuff.dims() == 2 ? b->kbuff.dim(0) : 0), std::max(n_gps, gpidx + 1));
  }
  // A row holding fewer winners than requested fails this test, so it is rebuilt on the next call.
  if (act_buf.Size(gpidx) == k_eff) {
    // last cycle's partition still fits unless units were lesioned or restored since: every
    // entry must be live and the two rows must hold every live unit of the group
    const int a_sz = act_buf.Size(gpidx);
    const int i_sz = inact_buf.Size(gpidx);
    bool fits = true;
    for (int j = 0; j < a_sz && fits; ++j) fits = !act_buf.Un(j, gpidx)->lesioned();
    for (int j = 0; j < i_sz && fits; ++j) fits = !inact_buf.Un(j, gpidx)->lesioned();
    if (fits) {
      // Checking entries for lesions cannot reveal a restored unit, but the count can: if the rows
      // hold 23 units and one more comes back, live is 24 and the partition is rebuilt.
      int live = 0;
      for (int i = 0; i < n; ++i) live += !gu[i]->lesioned();
      fits = live == a_sz + i_sz;
    }
    if (fits) {
      ScanLowest(act_buf, gpidx, k_net, k_idx);
      for (int j = 0; j < i_sz; ++j) {
        LeabraUnit* u = inact_buf.Un(j, gpidx);
        // One pass over the losers is enough. A swap never lowers the weakest winner, so losers
        // already passed over, and the winner just displaced, stay at or below it. Equal values do
        // not swap.
        if (!(u->i_thr > k_net)) continue;
        // The displaced winner must be stored in the loser's slot before its own slot is
        // overwritten, or it would drop out of both rows.
        inact_buf.Set(act_buf.Un(k_idx, gpidx), j, gpidx);
        act_buf.Set(u, k_idx, gpidx);
        // The new weakest winner may be any entry, not just the one swapped in: after 0.7 replaces
        // 0.3 beside 0.5, the lowest is 0.5.
        ScanLowest(act_buf, gpidx, k_net, k_idx);
      }
      return;
    }
    k_net = kLargest;
    k_idx = 0;
  }
  // rebuild: the first k_eff live units, then every other live unit swapped in when higher
  act_buf.ResetGp(gpidx);
  // A lesioned unit moves the end out by one so that another can take its place: in a group of 25
  // with k_eff 3 and unit 1 lesioned, units 0, 2 and 3 become the first winners.
  int end = k_eff;
  int i = 0;
  for (; i < end && i < n; ++i) {
    LeabraUnit* u = gu[i];
    if (u->lesioned()) {
      if (++end > n) {
        k_eff = act_buf.Size(gpidx);
        ++i;
        break;
      }
      continue;
    }
    act_buf.Add(u, gpidx);
    if (u->i_thr < k_net) {
      k_net = u->i_thr;
      k_idx = act_buf.Size(gpidx) - 1;
    }
  }
  if (act_buf.Size(gpidx) < k_eff) k_eff = act_buf.Size(gpidx);
  inact_buf.ResetGp(gpidx);
  for (; i < n; ++i) {
    LeabraUnit* u = gu[i];
    if (u->lesioned()) continue;
    // Units equal to the weakest winner join the losers, so ties favour the unit met first.
    if (u->i_thr <= k_net) {
      inact_buf.Add(u, gpidx);
    } else {
      inact_buf.Add(act_buf.Un(k_idx, gpidx), gpidx);
      act_buf.Set(u, k_idx, gpidx);
      ScanLowest(act_buf, gpidx, k_net, k_idx);
    }
  }
}

// Returns true when the buffers hold a usable partition. On false i_val.kwta has already been set,
// and the caller must return without reading the buffers. The arguments extra and min_win let the
// two kWTA forms share this step.
bool LeabraLayerSpec::SortForKwta(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx, LeabraInhib* thr,
                                  LeabraNetwork* net, LeabraInhibSpec& ispec, int extra, int min_win, int& k_idx) {
  const int n = lay->UnitsOf(net, acc_md, gpidx).n;
  int k_eff = std::min(n, thr->kwta.k + extra);
  float k_net = kLargest;
  k_idx = 0;
  // A single unit has no competitor to place a threshold against, so kwta_pt itself becomes the
  // inhibition.
  if (n > 1) {
    KwtaSortBuff& act = *lay->SortBuff(acc_md, KwtaSortBuff_List::ACTIVE);
    KwtaSortBuff& inact = *lay->SortBuff(acc_md, KwtaSortBuff_List::INACT);
    Compute_Inhib_kWTA_Sort(lay, acc_md, gpidx, n, thr, act, inact, k_eff, k_net, k_idx);
    // The threshold form needs two winners, the k-th and the (k+1)-th; the average form manages
    // with one.
    if (k_eff >= min_win) return true;
  }
  thr->i_val.kwta = ispec.kwta_pt;   // one unit, or too few winners
  return false;
}

void LeabraLayerSpec::Compute_Inhib_kWTA(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx, LeabraInhib* thr,
                                         LeabraNetwork* net, LeabraInhibSpec& ispec) {
  int k_idx = 0;
  // Sorting for k + 1 winners puts the (k+1)-th unit inside the active row as its lowest entry, at
  // k_idx, so the losers need not be searched for it.
  if (!SortForKwta(lay, acc_md, gpidx, thr, net, ispec, 1, 2, k_idx)) return;
  KwtaSortBuff& act = *lay->SortBuff(acc_md, KwtaSortBuff_List::ACTIVE);
  // the k-th most excited unit: the lowest winner other than the (k+1)-th at k_idx
  float k_thr = kLargest;
  int k_pos = -1;
  const int sz = act.Size(gpidx);
  for (int j = 0; j < sz; ++j) {
    if (j == k_idx) continue;
    const float v = act.Un(j, gpidx)->i_thr;
    if (v < k_thr) {
      k_thr = v;
      k_pos = j;
    }
  }
  // If no other entry compares below kLargest, k_pos is still -1 here, and this keeps the index
  // below valid.
  if (k_pos < 0) k_pos = k_idx;
  thr->kwta.k_ithr = act.Un(k_pos, gpidx)->i_thr;
  thr->kwta.k1_ithr = act.Un(k_idx, gpidx)->i_thr;
  // Must precede the next statement, because a tie lowers the k1_ithr used there.
  Compute_Inhib_BreakTie(thr);
  // Inhibition lies between the two thresholds: with k_ithr 1.0, k1_ithr 0.6 and kwta_pt 0.25 it
  // is 0.7, unless min_i is higher.
  thr->i_val.kwta =
      std::max(ispec.min_i, thr->kwta.k1_ithr + ispec.kwta_pt * (thr->kwta.k_ithr - thr->kwta.k1_ithr));
}

void LeabraLayerSpec::Compute_Inhib_kWTA_Avg(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx, LeabraInhib* thr,
                                             LeabraNetwork* net, LeabraInhibSpec& ispec) {
  int k_idx = 0;
  if (!SortForKwta(lay, acc_md, gpidx, thr, net, ispec, 0, 1, k_idx)) return;
  KwtaSortBuff& act = *lay->SortBuff(acc_md, KwtaSortBuff_List::ACTIVE);
  KwtaSortBuff& inact = *lay->SortBuff(acc_md, KwtaSortBuff_List::INACT);
  const int a_sz = act.Size(gpidx);
  float k_avg = 0.0f;
  for (int j = 0; j < a_sz; ++j) k_avg += act.Un(j, gpidx)->i_thr;
  if (a_sz > 0) k_avg /= (float)a_sz;
  const int i_sz = inact.Size(gpidx);
  float oth_avg = 0.0f;
  for (int j = 0; j < i_sz; ++j) oth_avg += inact.Un(j, gpidx)->i_thr;
  // With no losers the average stays 0, and the inhibition becomes pt times the winners' average.
  if (i_sz > 0) oth_avg /= (float)i_sz;
  // The point learned by AdaptKWTAPt_ugp replaces the spec's only for this adaptation type; each
  // group or layer has its own.
  const float pt = adapt_i.type == AdaptISpec::KWTA_PT ? thr->adapt_i.i_kwta_pt : ispec.kwta_pt;
  // In this form the two fields hold averages, not the thresholds of single units.
  thr->kwta.k_ithr = k_avg;
  thr->kwta.k1_ithr = oth_avg;
  Compute_Inhib_BreakTie(thr);
  // With averages of 1.2 and 0.4 and pt 0.6, this gives 0.4 + 0.6 * 0.8 = 0.88.
  thr->i_val.kwta = std::max(ispec.min_i, thr->kwta.k1_ithr + pt * (thr->kwta.k_ithr - thr->kwta.k1_ithr));
}

void LeabraLayerSpec::Compute_Inhib_BreakTie(LeabraInhib* thr) {
  KWTAVals& kv = thr->kwta;
  // The gap is relative to k_ithr; the test also avoids dividing by zero.
  kv.ithr_diff = kv.k_ithr > 0.0f ? (kv.k_ithr - kv.k1_ithr) / kv.k_ithr : 0.0f;
  // Only the flag is cleared on each call. The two gains keep their old values when there is no
  // tie, so readers must check tie_brk first.
  kv.tie_brk = 0;
  if (tie_brk.on && kv.k_ithr > tie_brk.k_thr && kv.ithr_diff < tie_brk.diff_thr) {
    kv.tie_brk = 1;
    // The gain grows from 0 at diff_thr to 1 for an exact tie. With thresholds 1.0 and 0.9 and
    // diff_thr 0.2 it is 0.5; a thr_gain of 0.1 then lowers k1_ithr to 0.855, and a loser_gain of
    // 1 gives losers 1.5 times the inhibition.
    kv.tie_brk_gain = (tie_brk.diff_thr - kv.ithr_diff) / tie_brk.diff_thr;
    kv.k1_ithr = (1.0f - kv.tie_brk_gain * tie_brk.thr_gain) * kv.k1_ithr;
    kv.eff_loser_gain = 1.0f + tie_brk.loser_gain * kv.tie_brk_gain;
  }
}

void LeabraLayerSpec::Compute_LayInhibToGps(LeabraLayer* lay, LeabraNetwork* net) {
  if (!lay->unit_groups) return;
  const int n_gps = lay->gp_geom.n;
  switch (inhib_group) {
    case ENTIRE_LAYER:
      for (int g = 0; g < n_gps; ++g)
        if (LeabraUnGpData* gd = lay->UnGpData(g)) gd->i_val.g_i = lay->i_val.g_i;
      break;
    case UNIT_GROUPS: {
      if (!unit_gp_inhib.on) break;
      if (inhib.type == LeabraInhibSpec::FF_FB_INHIB && unit_gp_inhib.fffb) {
        const LeabraInhibSpec& is = inhib;
        // The layer's inhibition is recomputed from its own pooled averages and replaces the
        // maximum Compute_Inhib gathered from the groups. Here fbi is smoothed both ways, as
        // up_immed is not consulted.
        const float ffi = lay->netin.avg > is.ff0 ? (lay->netin.avg - is.ff0) * is.ff : 0.0f;
        lay->kwta.ffi = ffi;
        lay->kwta.fbi = is.dt * (lay->acts.avg * is.fb) + (1.0f - is.dt) * lay->kwta.fbi;
        lay->i_val.kwta = unit_gp_inhib.lay_gi * (is.prv_phs_ff * lay->kwta.prv_phs_ffi +
                                                  is.prv_trl_ff * lay->kwta.prv_trl_ffi + ffi + lay->kwta.fbi);
        lay->i_val.g_i = lay->i_val.kwta;
      }
      for (int g = 0; g < n_gps; ++g) {
        LeabraUnGpData* gd = lay->UnGpData(g);
        if (!gd) continue;
        // The layer's share is recorded separately, since the maximum below hides which source
        // won. With a layer value of 1.5, a group at 1.0 rises to 1.5 and one at 2.0 is unchanged.
        gd->i_val.gp_g_i = lay->i_val.g_i;
        gd->i_val.g_i = std::max(gd->i_val.g_i, lay->i_val.g_i);
      }
      break;
    }
    case LAY_AND_GPS:
      for (int g = 0; g < n_gps; ++g)
        if (LeabraUnGpData* gd = lay->UnGpData(g)) gd->i_val.g_i = std::max(gd->i_val.g_i, lay->i_val.g_i);
      break;
  }
}

void LeabraLayerSpec::Compute_CtDynamicInhib(LeabraLayer* lay, LeabraNetwork* net) {
  // Networks using the CHL rule get no continuous-time modulation.
  if (net->learn_rule == LeabraNetwork::LEABRA_CHL) return;
  const float burst = ct_inhib_mod.use_sin ? ct_inhib_mod.burst_i : net->ct_sin_i.burst_i;
  const float trough = ct_inhib_mod.use_sin ? ct_inhib_mod.trough_i : net->ct_sin_i.trough_i;
  const float fin_i = ct_inhib_mod.use_fin ? ct_inhib_mod.inhib_i : net->ct_fin_i.inhib_i;
  // This term is timed from inhib_start, whereas the sine term below takes ct_cycle itself.
  const float fin = net->ct_fin_i.GetInhibMod(net->ct_cycle - net->ct_time.inhib_start, fin_i);
  const float sin = net->ct_sin_i.GetInhibMod(net->ct_cycle, burst, trough);
  // The two modulations add rather than multiply: 0.1 and 0.2 give a factor of 1.3.
  const float m = 1.0f + sin + fin;
  lay->i_val.g_i *= m;
  // Under ENTIRE_LAYER the groups hold mere copies, which may stay unscaled because the
  // application then reads the layer's value.
  if (inhib_group != ENTIRE_LAYER) {
    for (int g = 0; g < lay->ungp_data.size; ++g) lay->ungp_data.FastEl(g)->i_val.g_i *= m;
  }
}

// ---------------------------------------------------------------- application

void LeabraLayerSpec::Compute_ApplyInhib(LeabraLayer* lay, LeabraNetwork* net) {
  // A hard-clamped layer is skipped from cycle 0 on; at a negative cycle inhibition is still
  // applied.
  if (lay->hard_clamped && net->cycle >= 0) return;
  if (GroupsApart(lay)) {
    for (int g = 0; g < lay->gp_geom.n; ++g)
      if (LeabraUnGpData* gd = lay->UnGpData(g)) Compute_ApplyInhib_ugp(lay, Layer::ACC_GP, g, gd, net);
  } else {
    Compute_ApplyInhib_ugp(lay, Layer::ACC_LAY, 0, lay, net);
  }
}

void LeabraLayerSpec::Compute_ApplyInhib_ugp(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx, LeabraInhib* thr,
                                             LeabraNetwork* net) {
  const float g = thr->i_val.g_i;
  const float g_eff = (unit_gp_inhib.on && GroupsApart(lay)) ? g * unit_gp_inhib.self_g : g;
  // Checking the flag matters because eff_loser_gain may date from an earlier tie. Units at or
  // above k_ithr do not get the loser's gain.
  const bool tie = thr->kwta.tie_brk == 1;
  const float g_loser = g * thr->kwta.eff_loser_gain;
  const float k_ithr = thr->kwta.k_ithr;
  const LeabraLayer::GroupUnits gu = lay->UnitsOf(net, acc_md, gpidx);
  // the units' own rule (Compute_ApplyInhib, and _LoserGain with the tie break), inline
  for (int i = 0; i < gu.n; ++i) {
    LeabraUnit* u = gu[i];
    if (u->lesioned()) continue;
    u->ApplyInhibVal(inhib, (tie && u->i_thr < k_ithr) ? g_loser : g_eff);
  }
}

void LeabraLayerSpec::Compute_UnitInhib_AvgMax(LeabraLayer* lay, LeabraNetwork* net) {
  const int st = LayerStatsStartUnitIdx();
  // Gathers the inhibition held by the units themselves in gc.i, not the group value in i_val.
  auto one = [&](Layer::AccessMode acc_md, int gpidx, LeabraInhib* thr) {
    thr->un_g_i.InitVals();
    const LeabraLayer::GroupUnits gu = lay->UnitsOf(net, acc_md, gpidx);
    for (int i = st; i < gu.n; ++i) {
      const LeabraUnit* u = gu[i];
      if (!u->lesioned()) thr->un_g_i.UpdtVals(u->gc.i, i);
    }
    thr->un_g_i.CalcAvg(gu.n - st);
  };
  if (!GroupsApart(lay)) {
    one(Layer::ACC_LAY, 0, lay);
    return;
  }
  lay->un_g_i.InitVals();
  for (int g = 0; g < lay->gp_geom.n; ++g) {
    LeabraUnGpData* gd = lay->UnGpData(g);
    if (!gd) continue;
    one(Layer::ACC_GP, g, gd);
    // Weighted by the units counted per group, as in Compute_NetinStats, to match the divisor
    // after the loop.
    lay->un_g_i.UpdtFmAvgMax(gd->un_g_i, lay->un_geom.n - st, g);
  }
  lay->un_g_i.CalcAvg(lay->units.leaves - st * lay->gp_geom.n);
}

// ---------------------------------------------------------------- adaptation

void LeabraLayerSpec::AdaptKWTAPt_ugp(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx, LeabraInhib* thr,
                                      LeabraNetwork* net) {
  AdaptIVals& ai = thr->adapt_i;
  // Moves the running average a fraction a_dt towards the current activity: from 0.2 towards 0.3
  // with a_dt 0.1 it becomes 0.21.
  ai.avg_avg += adapt_i.a_dt * (thr->acts_m.avg - ai.avg_avg);
  const float d = ai.avg_avg - thr->kwta.pct;
  float goal;
  // Too little activity pulls the point down, which lowers inhibition, and too much pulls it up.
  // With kwta_pt 0.6, mx_d 0.1 and p_dt 0.1, a quiet group at 0.6 aims for 0.5 and moves to 0.59.
  // Within tol the point stays put.
  if (d < -adapt_i.tol) goal = inhib.kwta_pt - adapt_i.mx_d;
  else if (d > adapt_i.tol) goal = inhib.kwta_pt + adapt_i.mx_d;
  else return;
  ai.i_kwta_pt += adapt_i.p_dt * (goal - ai.i_kwta_pt);
}

void LeabraLayerSpec::AdaptKWTAPt(LeabraLayer* lay, LeabraNetwork* net) {
  if (lay->HasExtFlag(Unit::EXT) && !lay->HasExtFlag(Unit::TARG)) return;   // input layers
  if (GroupsApart(lay)) {
    for (int g = 0; g < lay->gp_geom.n; ++g)
      if (LeabraUnGpData* gd = lay->UnGpData(g)) AdaptKWTAPt_ugp(lay, Layer::ACC_GP, g, gd, net);
  }
  // The layer's own values adapt even when the groups have just adapted theirs.
  AdaptKWTAPt_ugp(lay, Layer::ACC_LAY, 0, lay, net);
}

void LeabraLayerSpec::AdaptGBarI(LeabraLayer* lay, LeabraNetwork* net) {
  // The sign is the reverse of AdaptKWTAPt_ugp: a positive d means too little activity, so the
  // conductances below are reduced.
  const float d = lay->kwta.pct - lay->acts.avg;
  if (std::fabs(d) <= adapt_i.tol) return;
  // The unit spec supplies only the base values for the limits; the adapted conductances live in
  // the layer. Without a spec nothing changes.
  LeabraUnitSpec* us = LeabraUnitSpec::FromSpec(lay->unit_spec.SPtr());
  if (!us) return;
  const bool il = adapt_i.type == AdaptISpec::G_BAR_IL;
  // For G_BAR_IL one step is shared between the two conductances: with l 0.3, g_bar_i takes 0.7 of
  // it and g_bar_l 0.3.
  const float s = il ? 1.0f - adapt_i.l : 1.0f;
  AdaptIVals& ai = lay->adapt_i;
  ai.g_bar_i -= s * adapt_i.p_dt * d;
  // Clamping after each step keeps a lasting activity error from driving the value further than
  // mx_d, as a fraction, from the unit spec's own.
  ai.g_bar_i = Limit(ai.g_bar_i, us->g_bar.i, adapt_i.mx_d);
  if (il) {
    ai.g_bar_l -= adapt_i.l * adapt_i.p_dt * d;
    ai.g_bar_l = Limit(ai.g_bar_l, us->g_bar.l, adapt_i.mx_d);
  }
}
