// BpNetwork's backward pass: the transposed pass over the projection rows (error sums, and
// in a training trial the rows' weight changes) and the per-unit error step.

#include "BpNetwork.h"

#include <algorithm>

#include "BpConSpec.h"
#include "BpKernels.h"
#include "BpSendCons.h"
#include "BpSteps.h"
#include "BpTrialPlan.h"
#include "BpUnit.h"
#include "BpUnitSpec.h"
#include "ConKernels.h"
#include "Layer.h"
#include "Projection.h"
#include "RecvCons.h"
#include "SendCons.h"

namespace {
constexpr int kUnitChunk = BpNetwork::WalkChunk;
}  // namespace

namespace {
// Receivers are taken in fixed blocks: each block sums its rows into a partial row of its
// own (serially, receivers in order), and the partial rows are added in block order. The
// blocks do not depend on the thread count, so neither do the sums.
constexpr int kBackBlock = 32;
constexpr int kReduceChunk = 256;
struct BackJob {
  const BpTrialPlan::Row* rows = nullptr;   // per receiver, in layer order
  int n_recv = 0;
  const float* dedn = nullptr;              // the receivers' dEdNet (from the first receiver)
  float* part = nullptr;                    // n_blocks rows of n_send
  const float* act = nullptr;               // the senders' activations (act_flat from the layer's start)
  int n_send = 0;
  int n_blocks = 0;
  bool back = false;                        // sum the senders' dEdA
  bool dwt = false;                         // make the rows' weight changes
  float* out = nullptr;                     // the sums per sender (a flat layer's plan) ...
  const std::vector<BpSendCons*>* groups = nullptr;   // ... or into each sender's group; null: not gathered
  int gen = 0;
};

void BackBlocks(void* ctx, int st, int ed, int) {
  auto* job = static_cast<BackJob*>(ctx);
  for (int b = st; b < ed; ++b) {
    float* part = job->back ? job->part + (size_t)b * job->n_send : nullptr;
    if (part) std::fill(part, part + job->n_send, 0.0f);
    const int r_end = std::min(job->n_recv, (b + 1) * kBackBlock);
    for (int r = b * kBackBlock; r < r_end; ++r) {
      const BpTrialPlan::Row& row = job->rows[r];
      if (row.n == 0) continue;
      const float d = job->dedn[r];
      float* dwt = job->dwt ? row.dwt : nullptr;
      if (part && dwt) BpKernels::DwtAndBack(d, job->act + row.s_off, dwt, row.wt, part + row.s_off, row.n);
      else if (part) ConKernels::Axpy(d, row.wt, part + row.s_off, row.n);
      else if (dwt) ConKernels::Axpy(d, job->act + row.s_off, dwt, row.n);
    }
  }
}

void BackReduce(void* ctx, int st, int ed, int) {
  auto* job = static_cast<BackJob*>(ctx);
  float acc[kReduceChunk];
  std::fill(acc, acc + (ed - st), 0.0f);
  for (int b = 0; b < job->n_blocks; ++b) {
    const float* part = job->part + (size_t)b * job->n_send;
    for (int s = st; s < ed; ++s) acc[s - st] += part[s];
  }
  if (job->out) {
    std::copy(acc, acc + (ed - st), job->out + st);
    return;
  }
  for (int s = st; s < ed; ++s) {
    if (BpSendCons* sc = (*job->groups)[s]) {
      sc->dEdA_gather = acc[s - st];
      sc->gather_gen = job->gen;
    }
  }
}

// the sending groups of one projection that the gather sums, for a layer whose units take
// their sums from their groups (read only, a chunk of senders at a time)
constexpr int kGroupChunk = 128;
struct GroupPlan {
  BpNetwork* net;
  Projection* p;
  BpConSpec* cs;
  int s_st;
  std::vector<BpSendCons*>* groups;
};
void PlanGroups(void* ctx, int a, int b, int) {
  auto* plan = static_cast<GroupPlan*>(ctx);
  Unit** flat = plan->net->units_flat.Els();
  for (int j = a; j < b; ++j) {
    Unit* su = flat[plan->s_st + j];
    SendCons* sc = su->send.SafeEl(plan->p->send_idx);
    if (sc && sc->prjn == plan->p && sc->GetConSpec() == plan->cs && !su->lesioned())
      (*plan->groups)[j] = static_cast<BpSendCons*>(sc);
  }
}
}  // namespace

bool BpNetwork::DwtDone(const Projection* p) const {
  return std::find(dwt_done.begin(), dwt_done.end(), p) != dwt_done.end();
}

void BpNetwork::Compute_dEdA_Gather(Layer* lay) {
  // input layers take no error unless asked to; their projections may still have their
  // weight changes made here
  const bool back = bp_to_inputs || !(lay->ext_flag & Unit::EXT);
  if (!back && !fuse_dwt) return;
  const float* dedn = dEdNetFlat();
  BpTrialPlan* pl = Plan();
  if (!dedn || !pl) return;
  const int s_st = lay->units_flat_idx;
  const int n_send = std::min(lay->units.leaves, units_flat.size - s_st);
  if (s_st < 1 || n_send < 1) return;
  const int lay_idx = layers.FindLeafEl(lay);
  if (lay_idx < 0 || lay_idx >= (int)pl->lays.size()) return;
  BpTrialPlan::Lay& L = pl->lays[lay_idx];
  Unit** flat = units_flat.Els();
  const float* acts = ActFlat();
  // the projections summed here, and whether their weight changes are made here too
  pl->take.clear();
  pl->take_dwt.clear();
  FOREACH_LEAF(Projection, p, lay->send_prjns) {
    if (!p || !p->layer || p->from.ptr() != lay || p->LayerLesioned()) continue;
    Layer* rl = p->layer;
    // a self projection's receivers get their dEdNet in this layer's own step, after the
    // gather: its senders read them one by one as that step makes them
    if (rl == lay) continue;
    ConSpec* cs = p->con_spec.SPtr();
    if (!cs || !cs->InheritsFrom(BpConSpec::StatTypeDef())) continue;
    if (!p->sendcons_type || !p->sendcons_type->InheritsFrom(BpSendCons::StatTypeDef())) continue;
    const int r_st = rl->units_flat_idx;
    const int n_recv = std::min(rl->units.leaves, units_flat.size - r_st);
    if (r_st < 1 || n_recv < 1 || p->recv_idx < 0 || p->send_idx < 0) continue;
    // receivers that are no BpUnits send no error (Compute_dEdA's own test)
    if (!BpUnit::FromUnit(flat[r_st])) continue;
    BpTrialPlan::Prjn* P = pl->Find(p);
    if (!P || !P->rows_ok || P->s_st != s_st || P->n_send != n_send) continue;
    // the weight changes are made here only when Compute_dWt would make exactly these:
    // the receivers' dEdNet final (their layer already done in this pass), BpConSpec's
    // own step for every group and BpUnitSpec's for every unit
    const bool dwt = fuse_dwt && acts && layers.FindLeafEl(rl) > lay_idx && P->dwt_ok;
    if (!back && !dwt) continue;
    pl->take.push_back((int)(P - pl->prjns.data()));
    pl->take_dwt.push_back(dwt);
  }
  // a flat layer's units add the sums from the plan: every group that adds error must be
  // summed here
  bool flat_back = L.us && (L.send_ok || !L.need_dEdA);
  if (flat_back && L.need_dEdA) {
    if (!back) flat_back = false;
    for (int j : L.send)
      if (j >= 0 && std::find(pl->take.begin(), pl->take.end(), j) == pl->take.end()) flat_back = false;
  }
  std::vector<BpSendCons*> groups;
  for (size_t t = 0; t < pl->take.size(); ++t) {
    BpTrialPlan::Prjn& P = pl->prjns[pl->take[t]];
    BackJob job;
    job.gen = gather_gen;
    job.n_send = n_send;
    job.act = acts ? acts + s_st : nullptr;
    job.rows = P.rows.data();
    job.n_recv = P.n_recv;
    job.dedn = dedn + P.r_st;
    job.dwt = pl->take_dwt[t];
    // a flat layer whose units compute no dEdA needs no sums
    job.back = back && !(flat_back && !L.need_dEdA);
    if (!job.back && !job.dwt) continue;
    job.n_blocks = (P.n_recv + kBackBlock - 1) / kBackBlock;
    if (job.back) {
      pl->part.resize((size_t)job.n_blocks * n_send);
      job.part = pl->part.data();
      if (flat_back) {
        P.dEdA.resize(n_send);
        job.out = P.dEdA.data();
      } else {
        groups.assign(n_send, nullptr);
        GroupPlan gp{this, P.p, P.cs, s_st, &groups};
        RunBpStep(&PlanGroups, &gp, n_send, kGroupChunk, pl->cost_groups, n_send, 0.9f, n_send >= 4 * kGroupChunk);
        job.groups = &groups;
      }
    }
    const bool thr = RunBpStep(&BackBlocks, &job, job.n_blocks, 1, pl->cost_back, (double)P.n_cons, 0.9f, P.n_cons >= 16384);
    if (job.back)
      RunBpStep(&BackReduce, &job, n_send, kReduceChunk, pl->cost_reduce, (double)n_send * job.n_blocks, 0.9f,
                thr && n_send > 2 * kReduceChunk);
    if (job.dwt) dwt_done.push_back(P.p);
  }
  L.flat_back = flat_back;
}

namespace {
struct FillJob {
  BpNetwork* net;
  int st;
};
void FilldEdNet(void* ctx, int a, int b, int) {
  auto* job = static_cast<FillJob*>(ctx);
  Unit** flat = job->net->units_flat.Els();
  float* dedn = job->net->dEdNet_flat.data();
  for (int i = job->st + a; i < job->st + b; ++i) {
    BpUnit* bu = i > 0 ? BpUnit::FromUnit(flat[i]) : nullptr;
    dedn[i] = bu ? bu->dEdNet : 0.0f;
  }
}
}  // namespace

namespace {
struct BackUnitJob {
  BpNetwork* net;
  BpTrialPlan* pl;
  const BpTrialPlan::Lay* L;
};
// units a .. b-1 of a flat layer: BpUnitSpec's Compute_dEdA (the sums of the sending groups,
// in sending order, from the plan), Compute_Error and Compute_dEdNet, written to the units
// and to the flat dEdNet
void BackUnits(void* ctx, int a, int b, int) {
  auto* job = static_cast<BackUnitJob*>(ctx);
  BpNetwork* net = job->net;
  const BpTrialPlan& pl = *job->pl;
  const BpTrialPlan::Lay& L = *job->L;
  BpUnitSpec* us = L.us;
  const MinMaxRange& ar = us->act_range;
  const bool to_inputs = net->bp_to_inputs;
  Unit** flat = net->units_flat.Els();
  float* dedn = net->dEdNet_flat.data();
  for (int i = a; i < b; ++i) {
    const int fi = L.st + i;
    const unsigned char bt = pl.bits[fi];
    if (bt & BpTrialPlan::SKIP) continue;
    BpUnit* u = static_cast<BpUnit*>(flat[fi]);
    if (!(bt & BpTrialPlan::CLAMP) || to_inputs) {
      u->err = 0.0f;
      float d = 0.0f;
      for (int j : L.send)
        if (j >= 0) d += pl.prjns[j].dEdA[i];
      u->dEdA = d;
    }
    if ((bt & BpTrialPlan::TARGET) && us->err_fun) (*us->err_fun)(us, u);
    u->dEdNet = us->sig.gain * u->dEdA * (u->act - ar.min) * (ar.max - u->act) * ar.scale;
    dedn[fi] = u->dEdNet;
  }
}
}  // namespace

void BpNetwork::Compute_dEdA_dEdNet_Flat(int li) {
  BackUnitJob job{this, &trial_plan, &trial_plan.lays[li]};
  const int n = job.L->n;
  RunBpStep(&BackUnits, &job, n, kUnitChunk, trial_plan.cost_back_units, n, 0.9f, n >= 4 * kUnitChunk);
}

void BpNetwork::Compute_dEdA_dEdNet() {
  UnitCallMeth mc(static_cast<void (Unit::*)(Network*, int)>(&BpUnit::Compute_dEdA_dEdNet_Thr));
  const int n = units_flat.size;
  dEdNet_flat.resize(n > 0 ? n : 0);
  BpTrialPlan::Scope ps(this);
  BpTrialPlan* pl = threads.ignore_lay_sync ? nullptr : Plan();
  // the flat dEdNet starts from the units' values where the pass may read them before it
  // writes them; every other unit's is written by its own step before anyone reads it
  auto fill = [&](int st, int cnt) {
    FillJob fj{this, st};
    RunBpStep(&FilldEdNet, &fj, cnt, kUnitChunk, trial_plan.cost_fill, cnt, 0.9f, cnt >= 4 * kUnitChunk);
  };
  if (pl && n > 0) {
    dEdNet_flat[0] = 0.0f;
    for (int li = 0; li < layers.leaves; ++li) {
      const BpTrialPlan::Lay& L = pl->lays[li];
      Layer* lay = layers.Leaf(li);
      if (!lay) continue;
      if (L.n > 0 && !L.fill_dEdNet) continue;
      const int st = lay->units_flat_idx;
      const int cnt = std::min(lay->units.leaves, n - st);
      if (st >= 1 && cnt > 0) fill(st, cnt);
    }
  } else {
    fill(0, n);
  }
  bp_pass_active = true;
  ++gather_gen;
  if (threads.ignore_lay_sync) {
    // one whole-network run: the senders cannot wait for a gather of their receivers
    threads.RunStep(&mc, 0.9f, true, true);
  } else {
    for (int li = layers.leaves - 1; li >= 0; --li) {
      Layer* lay = layers.Leaf(li);
      if (!lay || lay->lesioned()) continue;
      if (pl) pl->lays[li].flat_back = false;
      Compute_dEdA_Gather(lay);
      if (pl && pl->lays[li].flat_back) Compute_dEdA_dEdNet_Flat(li);
      else threads.RunLayer(&mc, lay, 0.9f, true);
    }
  }
  bp_pass_active = false;
}
