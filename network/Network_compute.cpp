// Network compute steps and statistics. Each per-unit step hands one unit method to the
// unit-call manager; everything after a run (summing the sender buffer, statistics) happens
// on the calling thread once all tasks are done.

#include <algorithm>
#include <cmath>

#include "ActFlatPass.h"
#include "Layer.h"
#include "Network.h"
#include "Unit.h"

namespace {

void RunUnits(Network* net, void (Unit::*m)(Network*, int), float comp_level, bool layer_sync) {
  UnitCallMeth mc(m);
  net->threads.Run(&mc, comp_level, false, layer_sync);
}

}  // namespace

void Network::FillActFlat() {
  const int n = units_flat.size;
  act_flat.resize(n > 0 ? n : 0);
  Unit* const* flat = units_flat.Els();
  for (int i = 0; i < n; ++i) act_flat[i] = (i > 0 && flat[i]) ? flat[i]->act : 0.0f;
}

void Network::Compute_Netin() {
  ActFlatPass fp(this);
  Compute_PrjnNetin();
  RunUnits(this, &Unit::Compute_Netin, 1.0f, false);
  Clear_PrjnNetin();
}

void Network::Send_Netin() {
  RunUnits(this, &Unit::Send_Netin, 1.0f, false);
  // Rows are summed in task order. Which row a nibbled sender lands in depends on timing, so
  // a total is exact across thread counts only when its float additions are; receiver-based
  // Compute_Netin is the bit-reproducible net input.
  float_Matrix& buf = send_netin_tmp;
  const int n_flat = units_flat.size;
  if (buf.dims() < 2 || buf.dim(0) < n_flat) return;   // not built
  if (NetinPerPrjn() && buf.dims() >= 3) {
    const int n_prjn = buf.dim(1);
    const int t = threads.using_threads ? buf.dim(2) : 1;
    for (int fi = 1; fi < n_flat; ++fi) {
      Unit* u = UnFmIdx(fi);
      if (!u || u->lesioned()) continue;
      const int r = std::min(u->recv.size, n_prjn);
      float s = 0.0f;
      for (int j = 0; j < r; ++j)
        for (int k = 0; k < t; ++k) s += buf.FastEl3d(fi, j, k);
      u->Compute_SentNetin(this, s);
    }
  } else {
    const int t = threads.using_threads ? buf.dim(1) : 1;
    for (int fi = 1; fi < n_flat; ++fi) {
      Unit* u = UnFmIdx(fi);
      if (!u || u->lesioned()) continue;
      float s = 0.0f;
      for (int k = 0; k < t; ++k) s += buf.FastEl2d(fi, k);
      u->Compute_SentNetin(this, s);
    }
  }
  buf.InitVals(0.0f);
}

// light enough that it stays on the calling thread unless compute_thr is lowered
void Network::Compute_Act() { RunUnits(this, &Unit::Compute_Act, 0.2f, false); }

// a feed-forward pass: each layer's net input needs the previous layer's activations
void Network::Compute_NetinAct() {
  ActFlatPass fp(this);
  if (threads.ignore_lay_sync || threads.get_timing) {
    RunUnits(this, &Unit::Compute_NetinAct, 1.0f, true);
    return;
  }
  // layer by layer, as the synchronised run does, each layer's sums taken once the layers
  // before it have their activations
  UnitCallMeth mc(&Unit::Compute_NetinAct);
  FOREACH_LEAF(Layer, lay, layers) {
    Compute_PrjnNetin(lay, true);
    threads.RunLayer(&mc, lay, 1.0f);
  }
  Clear_PrjnNetin();
}

void Network::Compute_dWt() {
  ActFlatPass fp(this);
  RunUnits(this, &Unit::Compute_dWt, 1.0f, false);
}

void Network::Compute_Weights_impl() { RunUnits(this, &Unit::Compute_Weights, 1.0f, false); }

bool Network::Compute_Weights_Test(int trial_no) {
  if (train_mode == TEST) return false;
  switch (wt_update) {
    case ON_LINE:
      return true;
    case SMALL_BATCH:
      return trial_no % std::max(small_batch_n_eff, 1) == 0;
    case BATCH:
      return false;
  }
  return false;
}

void Network::Compute_SSE(bool unit_avg, bool sqrt) {
  sse = 0.0f;
  int n = 0;
  FOREACH_LEAF(Layer, lay, layers) {
    if (lay->lesioned()) continue;
    int n_lay = 0;
    sse += lay->Compute_SSE(this, n_lay, unit_avg, sqrt);
    n += n_lay;
  }
  // averaged and rooted once over the network total, not per layer
  if (unit_avg && n > 0) sse /= (float)n;
  if (sqrt) sse = std::sqrt(sse);
  avg_sse_n++;
  cur_sum_sse += sse;
  if (sse > cnt_err_tol) cur_cnt_err += 1.0f;
}

void Network::Compute_PRerr() {
  prerr.InitVals();
  int n_tot = 0;
  FOREACH_LEAF(Layer, lay, layers) {
    if (lay->lesioned()) continue;
    const int k = lay->Compute_PRerr(this);
    if (k > 0) {
      prerr.IncrVals(lay->prerr);
      n_tot += k;
    }
  }
  if (n_tot > 0) {
    sum_prerr.IncrVals(prerr);
    prerr.ComputePR();
    sum_prerr.ComputePR();
  }
}

void Network::Compute_TrialStats() {
  Compute_SSE(sse_unit_avg, sse_sqrt);
  if (compute_prerr) Compute_PRerr();
}

void Network::Compute_EpochSSE() {
  sum_sse = cur_sum_sse;
  cnt_err = cur_cnt_err;
  if (avg_sse_n > 0) {
    avg_sse = cur_sum_sse / (float)avg_sse_n;
    pct_err = cur_cnt_err / (float)avg_sse_n;
    pct_cor = 1.0f - pct_err;
  }
  cur_sum_sse = 0.0f;
  avg_sse_n = 0;
  cur_cnt_err = 0.0f;
}

void Network::Compute_EpochPRerr() {
  epc_prerr = sum_prerr;
  epc_prerr.ComputePR();
  sum_prerr.InitVals();
}

void Network::Compute_EpochStats() {
  Compute_EpochSSE();
  if (compute_prerr) Compute_EpochPRerr();
}
