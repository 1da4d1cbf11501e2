// The network's learning steps: which averages each cycle feeds, the averaging step itself,
// the continuous rule's learning trigger, and the weight-change passes after the phases.
// Unit steps run through the unit-call manager; every unit writes only its own groups.

#include "LeabraNetwork.h"

#include <cmath>

#include "LeabraLayer.h"
#include "LeabraLayerSpec.h"
#include "LeabraUnit.h"
#include "LeabraUnitSpec.h"

namespace {
// the level a step runs threaded at, or below every threshold when its flag is off
inline float Level(const LeabraNetwork* net, int flag, float lvl) { return (net->thread_flags & flag) ? lvl : -1.0f; }
}  // namespace

// The cast to a Unit member pointer is needed because the manager's call object takes steps of
// that type; it holds only while the units really are LeabraUnits. A step whose flag is off still
// runs, but at level -1.
void LeabraNetwork::RunUnitStep(void (LeabraUnit::*step)(Network*, int), int flag, float lvl,
                                UnitCallThreadMgr::RangeFun fused) {
  UnitCallMeth m(static_cast<void (Unit::*)(Network*, int)>(step));
  threads.RunStep(&m, Level(this, flag, lvl), false, false, fused);
}

// Copies the three averages of each unit into arrays indexed by flat unit number, then runs the
// weight-change step with lrn_flat_on raised. The copies are a snapshot, so a change to a unit's
// averages after the loop is not seen until the next call refills them.
void LeabraNetwork::RunDwtStep(void (LeabraUnit::*step)(Network*, int)) {
  const int n = units_flat.size;
  avg_s_flat.resize(n > 0 ? n : 0);
  avg_m_flat.resize(avg_s_flat.size());
  avg_l_flat.resize(avg_s_flat.size());
  for (int i = 1; i < n; ++i) {
    const LeabraUnit* u = static_cast<const LeabraUnit*>(units_flat.FastEl(i));
    avg_s_flat[i] = u->avg_s;
    avg_m_flat[i] = u->avg_m;
    avg_l_flat[i] = u->avg_l;
  }
  // Slot 0 belongs to the null unit, which the loop skips; resize keeps old contents, so the slot
  // is set explicitly. An empty network has no slot 0 to write.
  if (n > 0) avg_s_flat[0] = avg_m_flat[0] = avg_l_flat[0] = 0.0f;
  lrn_flat_on = true;   // the step only reads the averages; each unit writes its own groups
  RunUnitStep(step, DWT, 0.6f);
  lrn_flat_on = false;
}

void LeabraNetwork::Compute_SRAvg_State() {
  if (!ct_sravg.manual) {
    const int interval = ct_sravg.interval < 1 ? 1 : ct_sravg.interval;
    const int start = ct_sravg.start;
    const int end = ct_time.inhib_start + ct_sravg.end;
    // When fewer plus cycles than one interval remain after plus_s_st, the interval could miss
    // them all, so every cycle counts. With plus 20, plus_s_st 18 and interval 5, 2 < 5 gives pint
    // 1, and cycles 18 and 19 both feed the averages.
    const int pint = ct_time.plus - ct_sravg.plus_s_st < interval ? 1 : interval;
    const bool plus = phase == PLUS_PHASE && cycle >= ct_sravg.plus_s_st;
    // The end is exclusive: start 30, end 45 and interval 5 select ct_cycle 30, 35 and 40.
    const bool in_window = start <= ct_cycle && ct_cycle < end && (ct_cycle - start) % interval == 0;
    CtSRAvgVals::SRAvgState st = CtSRAvgVals::NO_SRAVG;
    // The late plus phase takes precedence over the window: a plus cycle off its interval stays at
    // NO_SRAVG even if the window would have chosen it.
    if (plus) {
      if ((ct_cycle - start) % pint == 0) st = ct_sravg.plus_s_only ? CtSRAvgVals::SRAVG_S : CtSRAvgVals::SRAVG_SM;
    } else if (in_window && (!ct_sravg.plus_s_only || phase == MINUS_PHASE)) {
      st = CtSRAvgVals::SRAVG_M;
    }
    sravg_vals.state = st;
  }
  ForLeabraLayers([this](LeabraLayer* lay, LeabraLayerSpec* ls) { ls->Compute_SRAvg_State(lay, this); });
}

// Counts the cycle and renews the norms before the layer and unit steps run. SRAVG_SM advances
// both counts; on the third medium cycle m_sum is 3 and m_nrm is 1/3.
void LeabraNetwork::Compute_SRAvg() {
  if (sravg_vals.state == CtSRAvgVals::SRAVG_M || sravg_vals.state == CtSRAvgVals::SRAVG_SM) {
    sravg_vals.m_sum += 1.0f;
    sravg_vals.m_nrm = 1.0f / sravg_vals.m_sum;
  }
  if (sravg_vals.state == CtSRAvgVals::SRAVG_S || sravg_vals.state == CtSRAvgVals::SRAVG_SM) {
    sravg_vals.s_sum += 1.0f;
    sravg_vals.s_nrm = 1.0f / sravg_vals.s_sum;
  }
  ForLeabraLayers([this](LeabraLayer* lay, LeabraLayerSpec* ls) { ls->Compute_SRAvg_Layer(lay, this); });
  RunUnitStep(&LeabraUnit::Compute_SRAvg, SRAVG, 0.9f, &LeabraUnitSpec::Compute_SRAvg_Range);
}

void LeabraNetwork::Compute_XCalC_dWt() {
  if (learn_rule != CTLEABRA_XCAL_C) return;
  // a test run watches the trigger but never changes weights
  const bool may_learn = train_mode != TEST;
  CtLrnTrigVals& t = lrn_trig;
  const CtLrnTrigSpec& p = ct_lrn_trig;
  // the average over the units that take part: not the null unit, not lesioned units
  float sum = 0.0f;
  int n = 0;
  for (int i = 1; i < units_flat.size; ++i) {
    Unit* u = units_flat.FastEl(i);
    if (!u || u->skips_unit_calls() || u->lay_lesioned()) continue;
    sum += std::fabs(static_cast<LeabraUnit*>(u)->davg);
    ++n;
  }
  t.davg = n > 0 ? sum / (float)n : 0.0f;
  // The averages form a chain, so order matters: davg_m follows the davg_s just updated, and smd
  // is the gap between the faster and the slower one.
  t.davg_s += p.davg_s_dt * (t.davg - t.davg_s);
  t.davg_m += p.davg_m_dt * (t.davg_s - t.davg_m);
  const float smd = t.davg_s - t.davg_m;
  const float rise = smd - t.davg_smd;
  t.davg_smd = smd;
  t.davg_l += p.davg_l_dt * (smd - t.davg_l);
  if (smd >= t.davg_max) t.davg_max = smd;
  else t.davg_max += p.davg_l_dt * (t.davg_l - t.davg_max);
  // loc_max follows smd while it rises and then stays at the peak. An unchanged smd counts as not
  // rising.
  if (rise > 0.0f) {
    t.cyc_fm_dec += 1;
    t.loc_max = smd;
    t.cyc_fm_inc = 0;
  } else {
    t.cyc_fm_inc += 1;
    t.cyc_fm_dec = 0;
  }
  const float range = t.davg_max - t.davg_l;
  const float low = t.davg_l + p.thr_min * range;
  const float high = t.davg_l + p.thr_max * range;
  const float drop = (t.loc_max - smd) / range;
  bool learn = false;
  // The sign of lrn_trig is the state: positive counts the delay towards learning, negative counts
  // the refractory time back up, zero waits for a peak. With lrn_delay_inc 0.25, a peak sets 0.25
  // and learning comes three cycles later, at 1.0.
  if (t.lrn_trig > 0.0f) {
    t.lrn_trig += p.lrn_delay_inc;
    if (t.lrn_trig >= 1.0f) {
      learn = true;
      t.lrn_trig = -1.0f;
    }
  } else if (t.lrn_trig < 0.0f) {
    t.lrn_trig += p.lrn_refract_inc;
    if (t.lrn_trig >= 0.0f) t.lrn_trig = 0.0f;
  } else if (t.cyc_fm_dec == 0 && t.cyc_fm_inc == p.loc_max_cyc && drop >= p.loc_max_dec && low <= t.loc_max &&
             t.loc_max <= high) {
    t.lrn_trig = p.lrn_delay_inc;
    t.lrn_max = t.loc_max;
  }
  // A positive plus_lrn_cyc overrides the trigger's answer, though its state has already advanced.
  // With minus 50 and plus_lrn_cyc 18, learning happens at ct_cycle 68 only.
  if (p.plus_lrn_cyc > 0) learn = ct_cycle == p.plus_lrn_cyc + ct_time.minus;
  if (!learn || !may_learn) {
    t.lrn = 0;
    return;
  }
  Compute_dWt_Layer_pre();
  t.lrn = 1;
  RunDwtStep(&LeabraUnit::Compute_dWt_FirstPlus);
  Compute_dWt_Norm();
  t.lrn_stats_n += 1;
  float *s, *cs, *ts;
  if (phase_no == 0) s = &t.lrn_min_sum, cs = &t.lrn_min_cyc_sum, ts = &t.lrn_min_thr_sum;
  else if (phase_no == 1) s = &t.lrn_plus_sum, cs = &t.lrn_plus_cyc_sum, ts = &t.lrn_plus_thr_sum;
  else s = &t.lrn_noth_sum, cs = &t.lrn_noth_cyc_sum, ts = &t.lrn_noth_thr_sum;
  *s += 1.0f;
  *cs += (float)cycle;
  *ts += t.lrn_max;
}

void LeabraNetwork::Compute_dWt_Layer_pre() {
  ForLeabraLayers([this](LeabraLayer* lay, LeabraLayerSpec* ls) { ls->Compute_dWt_Layer_pre(lay, this); });
}

// CTLEABRA_XCAL_C learns from its trigger inside the cycles, so the phase-end passes must not add
// to it. CTLEABRA_XCAL skips its first epochs: with n_avg_only_epcs 1, epoch 0 is excluded and
// epoch 1 learns.
bool LeabraNetwork::dWtExcluded() const {
  return learn_rule == CTLEABRA_XCAL_C || (learn_rule == CTLEABRA_XCAL && epoch < ct_time.n_avg_only_epcs);
}

void LeabraNetwork::Compute_dWt_FirstMinus() {
  if (dWtExcluded()) return;
  RunDwtStep(&LeabraUnit::Compute_dWt_FirstMinus);
}

void LeabraNetwork::Compute_dWt_FirstPlus() {
  if (dWtExcluded()) return;
  // A threshold of -1 or less turns this test off. With 0.2, a cos_err of 0.1 skips the pass,
  // while 0.2 itself still learns.
  if (cos_err_lrn_thr > -1.0f && cos_err_lrn_thr > cos_err) return;
  Compute_dWt_Layer_pre();
  RunDwtStep(&LeabraUnit::Compute_dWt_FirstPlus);
  Compute_dWt_Norm();
}

void LeabraNetwork::Compute_dWt_Nothing() {
  if (dWtExcluded()) return;
  Compute_dWt_Layer_pre();
  RunDwtStep(&LeabraUnit::Compute_dWt_Nothing);
  Compute_dWt_Norm();
}

void LeabraNetwork::Compute_dWt_Norm() {
  if (!dwt_norm_enabled) return;
  // dWtExcluded would not do here: it also rejects CTLEABRA_XCAL_C, whose triggered learning calls
  // this pass.
  if (learn_rule == CTLEABRA_XCAL && epoch < ct_time.n_avg_only_epcs) return;
  RunUnitStep(&LeabraUnit::Compute_dWt_Norm, DWT, 0.6f);
}

void LeabraNetwork::Compute_StableWeights() { RunUnitStep(&LeabraUnit::Compute_StableWeights, WEIGHTS, 1.0f); }
