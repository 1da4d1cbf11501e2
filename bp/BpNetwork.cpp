#include "BpNetwork.h"

#include "BpCon.h"
#include "BpKernels.h"
#include "BpConSpec.h"
#include "BpLayer.h"
#include "BpRecvCons.h"
#include "BpSendCons.h"
#include "BpSteps.h"
#include "BpUnit.h"
#include "BpUnitSpec.h"
#include "ConKernels.h"
#include "ActFlatPass.h"
#include "Layer.h"
#include "Projection.h"
#include "taMisc.h"

#include <algorithm>

namespace {
constexpr int kUnitChunk = 512;   // units per chunk of a threaded walk over the units
}  // namespace

void BpNetwork::Initialize() {
  layers.SetBaseType(BpLayer::StatTypeDef());
  bp_to_inputs = false;
}

void BpNetwork::InitLinks() { inherited::InitLinks(); }
void BpNetwork::CutLinks() { inherited::CutLinks(); }

void BpNetwork::UpdateAfterEdit_impl() {
  if (dmem_nprocs >= 2) {
    taMisc::Warning("Note: you cannot currently use dmem (MPI) to compute in Bp networks,",
                    "due to incompatibilities with the new threading mechanism.",
                    "dmem_nprocs was set back to 1 for you.");
    dmem_nprocs = 1;
  }
  inherited::UpdateAfterEdit_impl();
}

void BpNetwork::BuildNullUnit() {
  if (null_unit) return;
  Unit* nu = new BpUnit;
  taBase::OwnPointer(&null_unit, nu, this);
}

void BpNetwork::SetProjectionDefaultTypes(Projection* prjn) {
  inherited::SetProjectionDefaultTypes(prjn);
  if (!prjn) return;
  prjn->con_type = BpCon::StatTypeDef();
  prjn->recvcons_type = BpRecvCons::StatTypeDef();
  prjn->sendcons_type = BpSendCons::StatTypeDef();
  prjn->con_spec.SetBaseType(BpConSpec::StatTypeDef());
}

namespace {
void RunBp(Network* net, void (Unit::*m)(Network*, int), float comp_level, bool backwards, bool layer_sync) {
  UnitCallMeth mc(m);
  net->threads.Run(&mc, comp_level, backwards, layer_sync);
}
}  // namespace

void BpNetwork::Compute_NetinAct() {
  ActFlatPass fp(this);
  if (threads.ignore_lay_sync || threads.get_timing) {
    RunBp(this, &Unit::Compute_NetinAct, 0.7f, false, true);
    return;
  }
  // layer by layer, as the synchronised run does: each layer's projections summed at once
  // when the layers before it have their activations, then its units
  UnitCallMeth mc(&Unit::Compute_NetinAct);
  FOREACH_LEAF(Layer, lay, layers) {
    if (lay->lesioned()) continue;
    Compute_PrjnNetin(lay, true);
    threads.RunLayer(&mc, lay, 0.7f);
  }
  Clear_PrjnNetin();
}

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

namespace {
// fn(u, bias spec) for every real, unlesioned, unclamped unit whose spec keeps the Bp unit
// step own() tests (the Bp unit steps pass clamped units and units without a spec over);
// false as soon as a unit's spec does not keep it or fn returns false
template <class Fn>
bool ForOwnStepUnits(Network* net, int st, int ed, bool (*own)(const BpUnitSpec*), Fn&& fn) {
  Unit** flat = net->units_flat.Els();
  UnitSpec* last_us = nullptr;
  bool last_own = false;
  BpConSpec* last_bias = nullptr;
  for (int i = std::max(st, 1); i < ed; ++i) {
    Unit* u = flat[i];
    if (u->skips_unit_calls()) continue;
    UnitSpec* us = u->GetUnitSpec();
    if (!us) continue;
    if (us != last_us) {
      last_us = us;
      last_own = us->InheritsFrom(BpUnitSpec::StatTypeDef()) && own(static_cast<BpUnitSpec*>(us));
      last_bias = BpUnitSpec::BiasBpSpec(us);
    }
    if (!last_own) return false;
    if (u->HasExtFlag(Unit::EXT)) continue;
    if (!fn(u, last_bias)) return false;
  }
  return true;
}
}  // namespace

namespace {
struct BiasJob {
  BpNetwork* net;
  std::vector<std::vector<std::pair<Unit*, BpConSpec*>>> biased;   // per chunk
  std::vector<char> ok;                                            // per chunk
};
void BiasCheck(void* ctx, int st, int ed, int) {
  auto* job = static_cast<BiasJob*>(ctx);
  BpNetwork* net = job->net;
  auto& biased = job->biased[st / kUnitChunk];
  job->ok[st / kUnitChunk] = ForOwnStepUnits(net, st, ed, &BpSteps::OwnUnitDwt, [&](Unit* u, BpConSpec* bias) {
    for (RecvCons* cg : u->recv)
      if (cg->size > 0 && cg->prjn && !cg->prjn->FromLesioned() && cg->GetConSpec() && !net->DwtDone(cg->prjn))
        return false;
    if (bias) biased.emplace_back(u, bias);
    return true;
  });
}
void BiasApply(void* ctx, int st, int ed, int) {
  auto* job = static_cast<BiasJob*>(ctx);
  for (auto& [u, bs] : job->biased[st / kUnitChunk]) bs->B_Compute_dWt(&u->bias, static_cast<BpUnit*>(u));
}
}  // namespace

bool BpNetwork::Compute_dWt_BiasesOnly() {
  // after a training trial's backward pass: when it made every group's changes and every
  // unit's spec keeps BpUnitSpec's step, only the biases are left (all read first, then
  // written; each chunk of units writes only its own units' biases)
  if (dwt_done.empty()) return false;
  const int n = units_flat.size;
  const int n_chunks = (n + kUnitChunk - 1) / kUnitChunk;
  BiasJob job{this, std::vector<std::vector<std::pair<Unit*, BpConSpec*>>>(n_chunks), std::vector<char>(n_chunks, 0)};
  const bool thr = n >= 4 * kUnitChunk && threads.UseThreads(0.8f, n);
  threads.RunRanges(&BiasCheck, &job, n, kUnitChunk, thr);
  for (char c : job.ok)
    if (!c) return false;
  threads.RunRanges(&BiasApply, &job, n, kUnitChunk, thr);
  return true;
}

void BpNetwork::Compute_dWt() {
  ActFlatPass fp(this);
  if (!Compute_dWt_BiasesOnly()) RunBp(this, &Unit::Compute_dWt, 0.8f, false, false);
}

namespace {
// consecutive groups of one spec whose arrays follow one another (the rows of a projection's
// block): one run of the update rule
struct WtSpan {
  BpConSpec* cs;
  float* wt;
  float* dwt;
  float* pdw;
  long n;
};
constexpr long kWtPiece = 16384;   // connections per chunk of a threaded update
struct WtJob {
  std::vector<WtSpan> spans;
  std::vector<long> first;   // per span: its first piece
};
void WtPieces(void* ctx, int st, int ed, int) {
  auto* job = static_cast<WtJob*>(ctx);
  int sp = (int)(std::upper_bound(job->first.begin(), job->first.end(), (long)st) - job->first.begin()) - 1;
  for (int k = st; k < ed; ++k) {
    while (sp + 1 < (int)job->first.size() && job->first[sp + 1] <= k) ++sp;
    const WtSpan& s = job->spans[sp];
    const long a = (k - job->first[sp]) * kWtPiece;
    const long b = std::min(s.n, a + kWtPiece);
    if (a < b) s.cs->Compute_Weights_Span(s.wt + a, s.dwt + a, s.pdw + a, (int)(b - a));
  }
}
}  // namespace

namespace {
// one chunk of units' share of the weight update: its spans, the groups that go through their
// spec, its biases; ok false when a unit's spec does more than BpUnitSpec's step
struct WtChunk {
  std::vector<WtSpan> spans;
  std::vector<std::pair<RecvCons*, Unit*>> other;
  std::vector<std::pair<Unit*, BpConSpec*>> biased;
  bool ok = false;
};
struct WtWalk {
  BpNetwork* net;
  std::vector<WtChunk> chunks;
};
void WtCollect(void* ctx, int st, int ed, int) {
  auto* walk = static_cast<WtWalk*>(ctx);
  WtChunk& ch = walk->chunks[st / kUnitChunk];
  ConSpec* last_cs = nullptr;
  bool last_cs_span = false;
  ch.ok = ForOwnStepUnits(walk->net, st, ed, &BpSteps::OwnUnitWeights, [&](Unit* u, BpConSpec* bias) {
    for (RecvCons* cg : u->recv) {
      if (cg->size <= 0 || !cg->prjn || cg->prjn->FromLesioned()) continue;
      ConSpec* cs = cg->GetConSpec();
      if (!cs) continue;
      if (cs != last_cs) {
        last_cs = cs;
        last_cs_span = cs->InheritsFrom(BpConSpec::StatTypeDef()) && BpSteps::OwnConWeights(static_cast<BpConSpec*>(cs)) &&
                       cs->wt_limits.type == WeightLimits::NONE;
      }
      if (!last_cs_span || !cg->OwnCons() || cg->NConVars() <= BpConSpec::PDW) {
        ch.other.emplace_back(cg, u);
        continue;
      }
      float* w = cg->OwnCnVar(BaseCons::WT);
      float* d = cg->OwnCnVar(BaseCons::DWT);
      float* p = cg->OwnCnVar(BpConSpec::PDW);
      if (!ch.spans.empty()) {
        WtSpan& b = ch.spans.back();
        if (b.cs == cs && b.wt + b.n == w && b.dwt + b.n == d && b.pdw + b.n == p) {
          b.n += cg->size;
          continue;
        }
      }
      ch.spans.push_back({static_cast<BpConSpec*>(cs), w, d, p, cg->size});
    }
    if (bias) ch.biased.emplace_back(u, bias);
    return true;
  });
}
void WtBiases(void* ctx, int st, int ed, int) {
  auto* walk = static_cast<WtWalk*>(ctx);
  for (auto& [u, bs] : walk->chunks[st / kUnitChunk].biased) bs->B_Compute_Weights(&u->bias, static_cast<BpUnit*>(u));
}
}  // namespace

bool BpNetwork::Compute_Weights_Spans() {
  // What BpUnitSpec::Compute_Weights does unit by unit, with the groups that BpConSpec's own
  // rule updates taken as spans over the projection blocks; any unit whose spec does more
  // sends the whole step back to the unit calls. Nothing is written until that is known.
  const int n = units_flat.size;
  const bool thr_walk = n >= 4 * kUnitChunk && threads.UseThreads(1.0f, n);
  WtWalk walk{this, std::vector<WtChunk>((n + kUnitChunk - 1) / kUnitChunk)};
  threads.RunRanges(&WtCollect, &walk, n, kUnitChunk, thr_walk);
  WtJob job;
  long n_pieces = 0;
  long n_cons = 0;
  for (WtChunk& ch : walk.chunks) {
    if (!ch.ok) return false;
    for (const WtSpan& sp : ch.spans) {
      job.spans.push_back(sp);
      job.first.push_back(n_pieces);
      n_pieces += (sp.n + kWtPiece - 1) / kWtPiece;
      n_cons += sp.n;
    }
  }
  const bool thr = n_cons >= 4 * kWtPiece && threads.UseThreads(1.0f, n);
  threads.RunRanges(&WtPieces, &job, (int)n_pieces, 1, thr);
  for (WtChunk& ch : walk.chunks)
    for (auto& [cg, u] : ch.other) cg->GetConSpec()->Compute_Weights(cg, u, this);
  threads.RunRanges(&WtBiases, &walk, n, kUnitChunk, thr_walk);
  return true;
}

void BpNetwork::Compute_Weights_impl() {
  if (!Compute_Weights_Spans()) RunBp(this, &Unit::Compute_Weights, 1.0f, false, false);
}

namespace {
// SetCurLrate's walk: per chunk of a layer's units, the specs that keep BpConSpec's step (each
// once) and, in unit order, the calls that must be made as they are (a unit whose spec does
// more: the unit itself; a con spec that does more: the spec)
struct LrateChunk {
  std::vector<ConSpec*> own;
  std::vector<std::pair<BpUnit*, BpConSpec*>> calls;
};
struct LrateJob {
  BpNetwork* net;
  int st;   // the layer's first flat index
  std::vector<LrateChunk> chunks;
};
void LrateWalk(void* ctx, int a, int b, int) {
  auto* job = static_cast<LrateJob*>(ctx);
  LrateChunk& ch = job->chunks[a / kUnitChunk];
  Unit** flat = job->net->units_flat.Els();
  auto add = [&](ConSpec* cs) {
    if (!cs || std::find(ch.own.begin(), ch.own.end(), cs) != ch.own.end()) return;
    if (!cs->InheritsFrom(BpConSpec::StatTypeDef())) return;
    BpConSpec* bs = static_cast<BpConSpec*>(cs);
    if (BpSteps::OwnConLrate(bs)) ch.own.push_back(bs);
    else ch.calls.emplace_back(nullptr, bs);
  };
  UnitSpec* last_us = nullptr;
  bool last_own = false;
  for (int i = job->st + a; i < job->st + b; ++i) {
    BpUnit* bu = BpUnit::FromUnit(flat[i]);
    if (!bu) continue;
    UnitSpec* us = bu->GetUnitSpec();
    if (us != last_us) {
      last_us = us;
      last_own = us && us->InheritsFrom(BpUnitSpec::StatTypeDef()) && BpSteps::OwnUnitLrate(static_cast<BpUnitSpec*>(us));
    }
    if (!last_own) {
      ch.calls.emplace_back(bu, nullptr);
      continue;
    }
    // BpUnitSpec::SetCurLrate's own order: the bias spec, then each receiving group's
    add(us->bias_spec.SPtr());
    for (RecvCons* cg : bu->recv) add(cg->GetConSpec());
  }
}
}  // namespace

void BpNetwork::SetCurLrate() {
  // A spec that keeps BpConSpec's step gets the same rate from every unit that asks (it
  // depends only on the spec and the epoch, and on no other spec), so each is set once, not
  // once per unit; everything else is called in unit order as before.
  std::vector<ConSpec*> done;
  FOREACH_LEAF(Layer, lay, layers) {
    if (lay->lesioned()) continue;
    const int st = lay->units_flat_idx;
    const int n = std::min(lay->units.leaves, units_flat.size - st);
    if (st < 1 || n < 1) continue;
    LrateJob job{this, st, std::vector<LrateChunk>((n + kUnitChunk - 1) / kUnitChunk)};
    threads.RunRanges(&LrateWalk, &job, n, kUnitChunk, n >= 4 * kUnitChunk && threads.UseThreads(0.9f, units_flat.size));
    for (LrateChunk& ch : job.chunks) {
      for (auto& [bu, cs] : ch.calls) {
        if (bu) bu->SetCurLrate(epoch);
        else cs->SetCurLrate(epoch);
      }
      for (ConSpec* cs : ch.own) {
        if (std::find(done.begin(), done.end(), cs) != done.end()) continue;
        static_cast<BpConSpec*>(cs)->SetCurLrate(epoch);
        done.push_back(cs);
      }
    }
  }
}

void BpNetwork::Compute_Error() {
  FOREACH_LEAF(Layer, lay, layers) {
    if (lay->lesioned() || !(lay->ext_flag & Unit::TARG)) continue;
    FOREACH_LEAF(Unit, u, lay->units) {
      BpUnit* bu = BpUnit::FromUnit(u);
      if (!bu || bu->lesioned()) continue;
      bu->dEdA = 0.0f;
      bu->Compute_Error(this, -1);
    }
  }
}

void BpNetwork::Trial_Run() {
  DataUpdate(true);
  // one activation array for the whole trial: the forward pass writes each new activation
  // into it, and the backward pass and the weight changes read it
  ActFlatPass fp(this);
  SetCurLrate();
  Compute_NetinAct();
  if (train_mode == TRAIN) {
    // the backward pass makes the weight changes of the rows it reads; Compute_dWt then
    // does the rest (biases, groups the pass could not take) -- unless a derived network
    // makes its weight changes its own way
    fuse_dwt = BpSteps::OwnNetDwt(this);
    dwt_done.clear();
    Compute_dEdA_dEdNet();
    fuse_dwt = false;
    Compute_dWt();
    dwt_done.clear();
  } else {
    Compute_dEdA_dEdNet();
    Compute_Error();
  }
  DataUpdate(false);
}

TA_TYPE_REG(BpNetwork, Network, " feedforward backpropagation network",
            "FILETYPE_Network EXT_net COMPRESS CAT_Network DEF_NAME_ROOT_Network EXPAND_NAV CAT_Bp") {
  reg.Member(&BpNetwork::bp_to_inputs, "bp_to_inputs", "DEF_false",
             "backpropagate errors to input layers (faster if not done, which is the default)");
  reg.Method(&BpNetwork::Compute_NetinAct, "Compute_NetinAct", "CAT_Activation",
             "compute net input from other units and then our own activation value based on that -- use this for "
             "feedforward networks to propagate activation through network in one compute cycle");
  reg.Method(&BpNetwork::Compute_dWt, "Compute_dWt", "CAT_Learning", "compute weight changes -- the essence of learning");
  reg.Method(&BpNetwork::Compute_Weights_impl, "Compute_Weights_impl", "CAT_Learning",
             "just the weight update routine: update weights from delta-weight changes");
  reg.Method(&BpNetwork::SetCurLrate, "SetCurLrate", "CAT_Learning",
             "set current learning rate, based on network epoch counter");
  reg.Method(&BpNetwork::Compute_dEdA_dEdNet, "Compute_dEdA_dEdNet", "CAT_Learning",
             "compute derivatives of error with respect to activations & net inputs (backpropagate)");
  reg.Method(&BpNetwork::Compute_Error, "Compute_Error", "CAT_Learning",
             "compute local error values, for display purposes only (only call when testing, not training)");
  reg.Method(&BpNetwork::Trial_Run, "Trial_Run", "CAT_Bp",
             "run one trial of Bp: calls SetCurLrate, Compute_NetinAct, Compute_dEdA_dEdNet, and, if train_mode == "
             "TRAIN, Compute_dWt. If you want to save some speed just for testing, you can just call "
             "Compute_NetinAct and skip the other two (esp Compute_dEdA_dEdNet, which does a full backprop and is "
             "expensive, but often useful for visualization & testing)");
  reg.Method(&BpNetwork::BuildNullUnit, "BuildNullUnit", "CAT_Structure", "build a null unit (for index 0 of units_flat)");
  reg.Method(&BpNetwork::SetProjectionDefaultTypes, "SetProjectionDefaultTypes", "CAT_Structure",
             "set default types for projections and the specs they use -- called when a projection is made in this network",
             {"prjn"});
}
