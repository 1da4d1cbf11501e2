// BpNetwork's backward pass: the transposed pass over the projection rows (error sums, and
// in a training trial the rows' weight changes) and the per-unit error step.

#include "BpNetwork.h"

#include <algorithm>

#include "BpConSpec.h"
#include "BpKernels.h"
#include "BpSendCons.h"
#include "BpSteps.h"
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
// one receiver's row over the senders s_off .. s_off + n - 1 (local to the sending layer)
struct BackRow {
  const float* w;
  float* dwt;   // null: its weight changes are not made here
  int s_off;
  int n;
  float d;      // the receiver's dEdNet
};
// Receivers are taken in fixed blocks: each block sums its rows into a partial row of its
// own (serially, receivers in order), and the partial rows are added in block order. The
// blocks do not depend on the thread count, so neither do the sums.
constexpr int kBackBlock = 32;
constexpr int kReduceChunk = 256;
struct BackJob {
  std::vector<BackRow> rows;         // receivers in layer order
  std::vector<BpSendCons*> groups;   // per sender; null: not gathered
  std::vector<float> part;           // n_blocks rows of n_send
  const float* act = nullptr;        // the senders' activations (act_flat from the layer's start)
  int n_send = 0;
  int n_blocks = 0;
  bool back = false;                 // sum the senders' dEdA
  int gen = 0;
};

void BackBlocks(void* ctx, int st, int ed, int) {
  auto* job = static_cast<BackJob*>(ctx);
  const int nr = (int)job->rows.size();
  for (int b = st; b < ed; ++b) {
    float* part = job->back ? job->part.data() + (size_t)b * job->n_send : nullptr;
    if (part) std::fill(part, part + job->n_send, 0.0f);
    const int r_end = std::min(nr, (b + 1) * kBackBlock);
    for (int r = b * kBackBlock; r < r_end; ++r) {
      const BackRow& row = job->rows[r];
      if (part && row.dwt)
        BpKernels::DwtAndBack(row.d, job->act + row.s_off, row.dwt, row.w, part + row.s_off, row.n);
      else if (part) ConKernels::Axpy(row.d, row.w, part + row.s_off, row.n);
      else if (row.dwt) ConKernels::Axpy(row.d, job->act + row.s_off, row.dwt, row.n);
    }
  }
}

void BackReduce(void* ctx, int st, int ed, int) {
  auto* job = static_cast<BackJob*>(ctx);
  float acc[kReduceChunk];
  std::fill(acc, acc + (ed - st), 0.0f);
  for (int b = 0; b < job->n_blocks; ++b) {
    const float* part = job->part.data() + (size_t)b * job->n_send;
    for (int s = st; s < ed; ++s) acc[s - st] += part[s];
  }
  for (int s = st; s < ed; ++s) {
    if (BpSendCons* sc = job->groups[s]) {
      sc->dEdA_gather = acc[s - st];
      sc->gather_gen = job->gen;
    }
  }
}
}  // namespace

namespace {
// the rows of one projection, planned a chunk of receivers at a time (read only): ok false
// when a receiver's group cannot be a row (the projection goes to the per-sender loop), dwt
// false when a receiver's weight changes cannot be made by the pass
constexpr int kRowChunk = 128;
struct RowChunk {
  std::vector<BackRow> rows;
  long n_cons = 0;
  bool ok = false;
  bool dwt = false;
};
struct RowPlan {
  BpNetwork* net;
  Projection* p;
  BpConSpec* cs;
  const float* dedn;
  int r_st, s_st, n_send;
  bool dwt;
  std::vector<RowChunk> chunks;
  std::vector<BpSendCons*>* groups = nullptr;
};
void PlanRows(void* ctx, int a, int b, int) {
  auto* plan = static_cast<RowPlan*>(ctx);
  RowChunk& ch = plan->chunks[a / kRowChunk];
  Unit** flat = plan->net->units_flat.Els();
  bool dwt = plan->dwt;
  UnitSpec* last_us = nullptr;
  bool last_own = false;
  for (int ri = plan->r_st + a; ri < plan->r_st + b; ++ri) {
    Unit* ru = flat[ri];
    RecvCons* cg = ru->recv.SafeEl(plan->p->recv_idx);
    if (!cg || cg->prjn != plan->p || !cg->OwnCons()) return;
    if (cg->size == 0) continue;
    const int c0 = cg->ContigUnStart();
    if (c0 < plan->s_st || c0 + cg->size > plan->s_st + plan->n_send) return;
    float* row_dwt = nullptr;
    if (dwt && !ru->skips_unit_calls()) {
      UnitSpec* us = ru->GetUnitSpec();
      if (us != last_us) {
        last_us = us;
        last_own = us && us->InheritsFrom(BpUnitSpec::StatTypeDef()) && BpSteps::OwnUnitDwt(static_cast<BpUnitSpec*>(us)) &&
                   BpUnit::FromUnit(ru);
      }
      if (!last_own || cg->GetConSpec() != plan->cs || cg->NConVars() <= BaseCons::DWT) dwt = false;
      else if (!ru->HasExtFlag(Unit::EXT)) row_dwt = cg->OwnCnVar(BaseCons::DWT);
    }
    ch.rows.push_back({cg->OwnCnVar(BaseCons::WT), row_dwt, c0 - plan->s_st, cg->size, plan->dedn[ri]});
    ch.n_cons += cg->size;
  }
  ch.ok = true;
  ch.dwt = dwt;
}
void PlanGroups(void* ctx, int a, int b, int) {
  auto* plan = static_cast<RowPlan*>(ctx);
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
  if (!dedn) return;
  const int s_st = lay->units_flat_idx;
  const int n_send = std::min(lay->units.leaves, units_flat.size - s_st);
  if (s_st < 1 || n_send < 1) return;
  const int lay_idx = layers.FindLeafEl(lay);
  Unit** flat = units_flat.Els();
  const float* acts = ActFlat();
  BackJob job;
  job.gen = gather_gen;
  job.n_send = n_send;
  job.act = acts ? acts + s_st : nullptr;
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
    // the weight changes are made here only when Compute_dWt would make exactly these:
    // the receivers' dEdNet final (their layer already done in this pass), BpConSpec's
    // own step for every group and BpUnitSpec's for every unit
    bool dwt = fuse_dwt && job.act && layers.FindLeafEl(rl) > lay_idx && BpSteps::OwnConDwt(static_cast<BpConSpec*>(cs));
    RowPlan plan{this, p, static_cast<BpConSpec*>(cs), dedn, r_st, s_st, n_send, dwt};
    plan.chunks.resize((n_recv + kRowChunk - 1) / kRowChunk);
    const bool thr_plan = n_recv >= 4 * kRowChunk && threads.UseThreads(0.9f, units_flat.size);
    threads.RunRanges(&PlanRows, &plan, n_recv, kRowChunk, thr_plan);
    bool ok = true;
    long n_cons = 0;
    for (const RowChunk& ch : plan.chunks) {
      ok = ok && ch.ok;
      dwt = dwt && ch.dwt;
      n_cons += ch.n_cons;
    }
    if (!ok) continue;
    job.rows.clear();
    for (const RowChunk& ch : plan.chunks) job.rows.insert(job.rows.end(), ch.rows.begin(), ch.rows.end());
    if (!dwt)
      for (BackRow& r : job.rows) r.dwt = nullptr;
    job.back = back;
    if (!back && !dwt) continue;
    if (back) {
      job.groups.assign(n_send, nullptr);
      plan.groups = &job.groups;
      threads.RunRanges(&PlanGroups, &plan, n_send, kRowChunk, n_send >= 4 * kRowChunk && thr_plan);
    }
    job.n_blocks = ((int)job.rows.size() + kBackBlock - 1) / kBackBlock;
    if (back) job.part.resize((size_t)job.n_blocks * n_send);
    const bool thr = n_cons >= 16384 && threads.UseThreads(0.9f, units_flat.size);
    threads.RunRanges(&BackBlocks, &job, job.n_blocks, 1, thr);
    if (back) threads.RunRanges(&BackReduce, &job, n_send, kReduceChunk, thr && n_send > 2 * kReduceChunk);
    if (dwt) dwt_done.push_back(p);
  }
}

namespace {
void FilldEdNet(void* ctx, int st, int ed, int) {
  auto* net = static_cast<BpNetwork*>(ctx);
  Unit** flat = net->units_flat.Els();
  for (int i = st; i < ed; ++i) {
    BpUnit* bu = i > 0 ? BpUnit::FromUnit(flat[i]) : nullptr;
    net->dEdNet_flat[i] = bu ? bu->dEdNet : 0.0f;
  }
}
}  // namespace

void BpNetwork::Compute_dEdA_dEdNet() {
  UnitCallMeth mc(static_cast<void (Unit::*)(Network*, int)>(&BpUnit::Compute_dEdA_dEdNet_Thr));
  const int n = units_flat.size;
  dEdNet_flat.resize(n > 0 ? n : 0);
  threads.RunRanges(&FilldEdNet, this, n, kUnitChunk, n >= 4 * kUnitChunk && threads.UseThreads(0.9f, n));
  bp_pass_active = true;
  ++gather_gen;
  if (threads.ignore_lay_sync) {
    // one whole-network run: the senders cannot wait for a gather of their receivers
    threads.Run(&mc, 0.9f, true, true);
  } else {
    for (int li = layers.leaves - 1; li >= 0; --li) {
      Layer* lay = layers.Leaf(li);
      if (!lay || lay->lesioned()) continue;
      Compute_dEdA_Gather(lay);
      threads.RunLayer(&mc, lay, 0.9f, true);
    }
  }
  bp_pass_active = false;
}
