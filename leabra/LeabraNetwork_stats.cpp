// The network's statistics: minus-phase cycles and answer, normalised and cosine error against
// the targets, phase and trial cosine differences, external reward and sending share, each
// with its epoch sum and average, and the projections' net-input shares through the layers.

#include "LeabraNetwork.h"

#include "LeabraLayer.h"
#include "LeabraLayerSpec.h"

namespace {

// sum += v, n += 1; at epoch end avg = sum / n when n > 0, then both cleared
void EpochAvg(float& avg, float& sum, int& n) {
  // With n at 0 the old average stands: a sum of 6 over 4 trials gives 1.5, and an epoch that
  // counted nothing goes on showing 1.5.
  if (n > 0) avg = sum / (float)n;
  sum = 0.0f;
  n = 0;
}

}  // namespace

// Picks the phase by its position in the trial, so the answer depends on phase_order as well as
// phase_no. With MINUS_PLUS_NOTHING it is true at phase_no 0, or at phase_no 1 when NoPlusTesting
// holds. An order not listed gives false.
bool LeabraNetwork::Compute_TrialStats_Test() {
  const bool np = NoPlusTesting();
  switch (phase_order) {
    case MINUS_PLUS: return phase_no == 0;
    case PLUS_MINUS: return np || phase_no == 1;
    case PLUS_ONLY: return true;
    case PLUS_NOTHING: return phase_no == 1;
    case MINUS_PLUS_NOTHING:
    case MINUS_PLUS_MINUS: return np ? phase_no == 1 : phase_no == 0;
  }
  return false;
}

void LeabraNetwork::Compute_PhaseStats() {
  const bool np = NoPlusTesting();
  // Used where one settling has to serve as both the minus and the plus phase, so that the cycles
  // and the errors are taken from the same state.
  auto both = [this]() {
    Compute_MinusStats();
    Compute_PlusStats();
  };
  switch (phase_order) {
    case MINUS_PLUS:
      if (np) both();
      else if (phase_no == 0) Compute_MinusStats();
      else Compute_PlusStats();
      break;
    case PLUS_MINUS:
      if (np) both();
      else if (phase_no == 1) Compute_MinusStats();
      else Compute_PlusStats();
      break;
    case PLUS_ONLY: both(); break;
    case PLUS_NOTHING:
      if (phase_no == 1) {
        Compute_PlusStats();
        Compute_MinusStats();
      }
      break;
    case MINUS_PLUS_NOTHING:
    case MINUS_PLUS_MINUS:
      if (np) {
        if (phase_no == 1) both();
      } else if (phase_no == 0) {
        Compute_MinusStats();
      } else {
        Compute_PlusStats();
      }
      break;
  }
}

void LeabraNetwork::Compute_MinusStats() {
  Compute_MinusCycles();
  minus_output_name = output_name;
}

void LeabraNetwork::Compute_MinusCycles() {
  // Takes the cycle counter as it stands at the call, so this has to run before the counter moves
  // on or restarts for another phase.
  minus_cycles = (float)cycle;
  avg_cycles_sum += minus_cycles;
  avg_cycles_n += 1;
}

void LeabraNetwork::Compute_PlusStats() {
  // Returns before any sum or count is touched: the trial shows zero errors but does not enter the
  // epoch averages, where those zeros would look like perfect answers.
  if (unlearnable_trial) {
    sse = 0.0f;
    norm_err = cos_err = cos_err_prv = cos_err_vs_prv = 0.0f;
    return;
  }
  Network::Compute_SSE(sse_unit_avg, sse_sqrt);
  if (compute_prerr) Network::Compute_PRerr();
  // the cosine error first, so that the error gate reads this trial's value
  Compute_CosErr();
  Compute_NormErr();
}

// Does the work of Compute_MinusStats and Compute_PlusStats in one call. Using it besides them in
// one trial would add that trial to the epoch sums twice.
void LeabraNetwork::Compute_TrialStats() {
  Compute_PlusStats();
  Compute_MinusCycles();
  minus_output_name = output_name;
}

void LeabraNetwork::Compute_NormErr() {
  float sum = 0.0f;
  int n = 0;
  ForLeabraLayers([&](LeabraLayer* lay, LeabraLayerSpec* ls) {
    const float e = ls->Compute_NormErr(lay, this);
    // A negative value means that the layer has no error to give, and it is left out of both sum
    // and count: layers returning 0.2, -1 and 0.4 give 0.3, not a third of the total.
    if (e >= 0.0f) {
      sum += e;
      ++n;
    }
  });
  if (n == 0) {
    norm_err = 0.0f;
    return;
  }
  norm_err = sum / (float)n;
  // The gate comes after norm_err is set, so the trial value is still shown and only the epoch
  // average leaves the trial out. With a threshold of 0.8, a cos_err of 0.6 is left out and 0.9
  // counts; a threshold of -1 or below turns the gate off.
  if (cos_err_lrn_thr > -1.0f && cos_err_lrn_thr > cos_err) return;
  avg_norm_err_sum += norm_err;
  avg_norm_err_n += 1;
}

float LeabraNetwork::Compute_CosErr() {
  float sum = 0.0f, sum_prv = 0.0f, sum_vs = 0.0f;
  int n = 0;
  ForLeabraLayers([&](LeabraLayer* lay, LeabraLayerSpec* ls) {
    int n_vals = 0;
    sum += ls->Compute_CosErr(lay, this, n_vals);
    // A layer counts only if it compared at least one value. The two ti_mode terms are read from
    // the layer after its spec's call, and under the same condition, so that all three means share
    // the divisor n.
    if (n_vals > 0) {
      ++n;
      if (ti_mode) {
        sum_prv += lay->cos_err_prv;
        sum_vs += lay->cos_err_vs_prv;
      }
    }
  });
  if (n == 0) {
    cos_err = cos_err_prv = cos_err_vs_prv = 0.0f;
    return 0.0f;
  }
  cos_err = sum / (float)n;
  avg_cos_err_sum += cos_err;
  avg_cos_err_n += 1;
  // These two sums have no counter of their own; they rely on avg_cos_err_n having gone up once
  // for the same trial.
  if (ti_mode) {
    cos_err_prv = sum_prv / (float)n;
    cos_err_vs_prv = sum_vs / (float)n;
    avg_cos_err_prv_sum += cos_err_prv;
    avg_cos_err_vs_prv_sum += cos_err_vs_prv;
  }
  return cos_err;
}

float LeabraNetwork::PhaseDiffStat(float (LeabraLayerSpec::*op)(LeabraLayer*, LeabraNetwork*), float& val,
                                   float& sum, int& cnt) {
  float s = 0.0f;
  int n = 0;
  ForLeabraLayers([&](LeabraLayer* lay, LeabraLayerSpec* ls) {
    const float v = (ls->*op)(lay, this);
    if (lay->HasExtFlag(Unit::TARG | Unit::COMP)) return;   // compared layers compute but do not count
    s += v;
    ++n;
  });
  // No layer counted: the trial value becomes 0, but the epoch sum and count stay, so the average
  // is not pulled down.
  if (n == 0) {
    val = 0.0f;
    return 0.0f;
  }
  val = s / (float)n;
  sum += val;
  cnt += 1;
  return val;
}

float LeabraNetwork::Compute_CosDiff() {
  return PhaseDiffStat(&LeabraLayerSpec::Compute_CosDiff, cos_diff, avg_cos_diff_sum, avg_cos_diff_n);
}

float LeabraNetwork::Compute_AvgActDiff() {
  return PhaseDiffStat(&LeabraLayerSpec::Compute_AvgActDiff, avg_act_diff, avg_avg_act_diff_sum, avg_avg_act_diff_n);
}

float LeabraNetwork::Compute_TrialCosDiff() {
  return PhaseDiffStat(&LeabraLayerSpec::Compute_TrialCosDiff, trial_cos_diff, avg_trial_cos_diff_sum,
                       avg_trial_cos_diff_n);
}

// Unlike the statistics above, this counts target and compared layers too and stores nothing in
// the network; the caller gets the mean and there is no epoch sum.
float LeabraNetwork::Compute_CosDiff2() {
  float s = 0.0f;
  int n = 0;
  ForLeabraLayers([&](LeabraLayer* lay, LeabraLayerSpec* ls) {
    s += ls->Compute_CosDiff2(lay, this);
    ++n;
  });
  return n > 0 ? s / (float)n : 0.0f;
}

void LeabraNetwork::Compute_ExtRew() {
  // Trials without a reward are skipped rather than added as 0, so the epoch value is the mean
  // over rewarded trials only.
  if (!ext_rew_avail) return;
  avg_ext_rew_sum += ext_rew;
  avg_ext_rew_n += 1;
}

// Each averaging step also clears its sums, so this belongs once at the end of an epoch. A second
// call finds the counts at 0 and leaves the averages as they are.
void LeabraNetwork::Compute_EpochStats() {
  inherited::Compute_EpochStats();
  Compute_AvgCycles();
  Compute_AvgNormErr();
  Compute_AvgCosErr();
  Compute_AvgCosDiff();
  Compute_AvgAvgActDiff();
  Compute_AvgTrialCosDiff();
  Compute_AvgExtRew();
  Compute_AvgSendPct();
  Compute_CtLrnTrigAvgs();
}

void LeabraNetwork::Compute_AvgCycles() { EpochAvg(avg_cycles, avg_cycles_sum, avg_cycles_n); }
void LeabraNetwork::Compute_AvgNormErr() { EpochAvg(avg_norm_err, avg_norm_err_sum, avg_norm_err_n); }
void LeabraNetwork::Compute_AvgCosDiff() { EpochAvg(avg_cos_diff, avg_cos_diff_sum, avg_cos_diff_n); }
void LeabraNetwork::Compute_AvgAvgActDiff() { EpochAvg(avg_avg_act_diff, avg_avg_act_diff_sum, avg_avg_act_diff_n); }
void LeabraNetwork::Compute_AvgTrialCosDiff() {
  EpochAvg(avg_trial_cos_diff, avg_trial_cos_diff_sum, avg_trial_cos_diff_n);
}
void LeabraNetwork::Compute_AvgExtRew() { EpochAvg(avg_ext_rew, avg_ext_rew_sum, avg_ext_rew_n); }
void LeabraNetwork::Compute_AvgSendPct() { EpochAvg(avg_send_pct, avg_send_pct_sum, avg_send_pct_n); }

// Not done through EpochAvg, which would clear the count after the first average while two more
// still have to be divided by it.
void LeabraNetwork::Compute_AvgCosErr() {
  if (avg_cos_err_n > 0) {
    avg_cos_err = avg_cos_err_sum / (float)avg_cos_err_n;
    if (ti_mode) {
      avg_cos_err_prv = avg_cos_err_prv_sum / (float)avg_cos_err_n;
      avg_cos_err_vs_prv = avg_cos_err_vs_prv_sum / (float)avg_cos_err_n;
    }
  }
  avg_cos_err_sum = 0.0f;
  if (ti_mode) avg_cos_err_prv_sum = avg_cos_err_vs_prv_sum = 0.0f;
  avg_cos_err_n = 0;
}

void LeabraNetwork::Compute_CtLrnTrigAvgs() {
  CtLrnTrigVals& t = lrn_trig;
  const int n = t.lrn_stats_n;
  if (n > 0) {
    // All the arguments are floats, so a swapped pair would still compile; keep the order share,
    // cycle, threshold, then their sums. The share is over all n, but cycle and threshold are
    // means over the triggered cases alone: n 100, sum 40 and cyc_sum 800 give a share of 0.4 and
    // a cycle of 20.
    auto phase = [n](float& share, float& cyc, float& thr, float sum, float cyc_sum, float thr_sum) {
      cyc = sum > 0.0f ? cyc_sum / sum : 0.0f;
      thr = sum > 0.0f ? thr_sum / sum : 0.0f;
      share = sum / (float)n;
    };
    phase(t.lrn_min, t.lrn_min_cyc, t.lrn_min_thr, t.lrn_min_sum, t.lrn_min_cyc_sum, t.lrn_min_thr_sum);
    phase(t.lrn_plus, t.lrn_plus_cyc, t.lrn_plus_thr, t.lrn_plus_sum, t.lrn_plus_cyc_sum, t.lrn_plus_thr_sum);
    phase(t.lrn_noth, t.lrn_noth_cyc, t.lrn_noth_thr, t.lrn_noth_sum, t.lrn_noth_cyc_sum, t.lrn_noth_thr_sum);
  }
  // Runs even when n was 0, so that each epoch starts from empty sums.
  t.Init_Stats_Sums();
}

void LeabraNetwork::Init_Stats() {
  inherited::Init_Stats();
  maxda = trg_max_act = 0.0f;
  minus_cycles = avg_cycles = avg_cycles_sum = 0.0f;
  avg_cycles_n = 0;
  minus_output_name = "";
  send_pct = avg_send_pct = avg_send_pct_sum = 0.0f;
  send_pct_n = send_pct_tot = avg_send_pct_n = 0;
  ext_rew = 0.0f;
  ext_rew_avail = false;
  norew_val = 0.5f;
  avg_ext_rew = 0.0f;
  pvlv_pvi = pvlv_pvr = pvlv_lve = pvlv_lvi = pvlv_nv = pvlv_dav = pvlv_tonic_da = pvlv_sev = 0.0f;
  pv_detected = false;
  avg_ext_rew_sum = 0.0f;
  avg_ext_rew_n = 0;
  norm_err = 0.0f;
  // Starts at 1 rather than 0, so that a reader before the first finished epoch does not see a
  // network without error. It stays until Compute_AvgNormErr finds a counted trial.
  avg_norm_err = 1.0f;
  avg_norm_err_sum = 0.0f;
  avg_norm_err_n = 0;
  cos_err = cos_err_prv = cos_err_vs_prv = 0.0f;
  avg_cos_err = avg_cos_err_prv = avg_cos_err_vs_prv = 1.0f;
  avg_cos_err_sum = avg_cos_err_prv_sum = avg_cos_err_vs_prv_sum = 0.0f;
  avg_cos_err_n = 0;
  cos_diff = 0.0f;
  avg_cos_diff = 1.0f;
  avg_cos_diff_sum = 0.0f;
  avg_cos_diff_n = 0;
  trial_cos_diff = 0.0f;
  avg_trial_cos_diff = 1.0f;
  avg_trial_cos_diff_sum = 0.0f;
  avg_trial_cos_diff_n = 0;
  // the mean phase difference restarts too, so no sums reach into the next run
  avg_act_diff = avg_avg_act_diff = avg_avg_act_diff_sum = 0.0f;
  avg_avg_act_diff_n = 0;
  lrn_trig.Init_Stats();
}

// This and the four passes below keep no result in the network: each walks the layers and leaves
// the work to the layer's spec.
void LeabraNetwork::Compute_AbsRelNetin() {
  ForLeabraLayers([this](LeabraLayer* lay, LeabraLayerSpec* ls) { ls->Compute_AbsRelNetin(lay, this); });
}
void LeabraNetwork::Compute_AvgAbsRelNetin() {
  ForLeabraLayers([this](LeabraLayer* lay, LeabraLayerSpec* ls) { ls->Compute_AvgAbsRelNetin(lay, this); });
}
void LeabraNetwork::Compute_TrgRelNetin() {
  ForLeabraLayers([this](LeabraLayer* lay, LeabraLayerSpec* ls) { ls->Compute_TrgRelNetin(lay, this); });
}
void LeabraNetwork::Compute_AdaptRelNetin() {
  ForLeabraLayers([this](LeabraLayer* lay, LeabraLayerSpec* ls) { ls->Compute_AdaptRelNetin(lay, this); });
}
void LeabraNetwork::Compute_AdaptAbsNetin() {
  ForLeabraLayers([this](LeabraLayer* lay, LeabraLayerSpec* ls) { ls->Compute_AdaptAbsNetin(lay, this); });
}
