#include "BpTrialPlan.h"

#include <algorithm>
#include <typeinfo>

#include "BpConSpec.h"
#include "BpNetwork.h"
#include "BpSendCons.h"
#include "BpSteps.h"
#include "BpUnit.h"
#include "BpUnitSpec.h"
#include "Layer.h"
#include "Projection.h"
#include "RecvCons.h"
#include "SendCons.h"

BpTrialPlan::Scope::Scope(BpNetwork* net) : net_(net) {
  BpTrialPlan& pl = net_->trial_plan;
  if (pl.depth++ == 0) pl.checked = false;
}

BpTrialPlan::Scope::~Scope() { --net_->trial_plan.depth; }

namespace {
unsigned char BitsOf(const Unit* u) {
  unsigned char bt = 0;
  if (u->skips_unit_calls()) bt |= BpTrialPlan::SKIP;
  if (u->HasExtFlag(Unit::EXT)) bt |= BpTrialPlan::CLAMP;
  if (u->HasExtFlag(Unit::TARG)) bt |= BpTrialPlan::TARGET;
  return bt;
}
// per layer, what the plan's build read of it besides its units: -2 none, -1 lesioned, else
// its projections
int LayerKey(const Layer* lay) { return !lay ? -2 : lay->lesioned() ? -1 : lay->projections.size; }
}  // namespace

bool BpTrialPlan::Current(BpNetwork* net) {
  if (!built || built_struct_ != net->struct_gen || built_state_ != net->state_gen ||
      built_nf_ != net->units_flat.size || built_to_inputs_ != net->bp_to_inputs)
    return false;
  const int nl = net->layers.leaves;
  if ((int)built_prjns_.size() != nl) return false;
  for (int li = 0; li < nl; ++li) {
    Layer* lay = net->layers.Leaf(li);
    if (lays[li].lay != lay || LayerKey(lay) != built_prjns_[li]) return false;
  }
  Unit** flat = net->units_flat.Els();
  for (int li = 0; li < nl; ++li) {
    const Lay& L = lays[li];
    for (int i = L.st; i < L.st + L.n; ++i)
      if (BitsOf(flat[i]) != bits[i]) return false;
  }
  return true;
}

BpTrialPlan::Prjn* BpTrialPlan::Find(const Projection* p) {
  for (int i = 0; i < n_prjns; ++i)
    if (prjns[i].p == p) return &prjns[i];
  return nullptr;
}

void BpTrialPlan::Build(BpNetwork* net) {
  built = true;
  wt_built = false;
  n_prjns = 0;
  const int nf = net->units_flat.size;
  built_struct_ = net->struct_gen;
  built_state_ = net->state_gen;
  built_nf_ = nf;
  built_to_inputs_ = net->bp_to_inputs;
  bits.assign(nf > 0 ? nf : 0, SKIP);
  bias_wt.assign(nf > 0 ? nf : 0, nullptr);
  bias_dwt.assign(nf > 0 ? nf : 0, nullptr);
  const int nl = net->layers.leaves;
  if ((int)lays.size() < nl) lays.resize(nl);
  for (int li = 0; li < nl; ++li) AddRecv(net, li);
  for (int li = 0; li < nl; ++li) AddSend(net, li);
  built_prjns_.resize(nl);
  for (int li = 0; li < nl; ++li) built_prjns_[li] = LayerKey(net->layers.Leaf(li));
}

namespace {
bool HasBias(const Unit* u) { return u->bias.size > 0 && u->bias.OwnCons() && u->bias.NConVars() > 0; }

constexpr int kPlanChunk = 512;
using ChunkSum = BpTrialPlan::ChunkSum;
struct PlanJob {
  BpTrialPlan* pl;
  BpNetwork* net;
  BpTrialPlan::Lay* L;
  BpTrialPlan::Prjn* P;
  std::vector<ChunkSum>* sums;
};
bool Threaded(BpNetwork* net, int n) { return n >= 4 * kPlanChunk && net->threads.UseThreads(0.9f, net->units_flat.size); }

void UnitsChunk(void* ctx, int a, int b, int) {
  auto* job = static_cast<PlanJob*>(ctx);
  BpTrialPlan& pl = *job->pl;
  ChunkSum& cs = (*job->sums)[a / kPlanChunk];
  cs = ChunkSum{};
  cs.uniform = true;
  Unit** flat = job->net->units_flat.Els();
  const bool to_inputs = job->net->bp_to_inputs;
  for (int i = job->L->st + a; i < job->L->st + b; ++i) {
    Unit* u = flat[i];
    const unsigned char bt = BitsOf(u);
    pl.bits[i] = bt;
    // a clamped unit's bias is read by no step
    if (!(bt & BpTrialPlan::CLAMP) && HasBias(u)) {
      pl.bias_wt[i] = u->bias.OwnCnVar(BaseCons::WT);
      if (u->bias.NConVars() > BaseCons::DWT) pl.bias_dwt[i] = u->bias.OwnCnVar(BaseCons::DWT);
    }
    if (bt & BpTrialPlan::SKIP) {
      cs.any_skip = true;
      continue;
    }
    if (!(bt & BpTrialPlan::CLAMP) || to_inputs) cs.need_dEdA = true;
    UnitSpec* s = u->GetUnitSpec();
    if (!cs.t0) {
      cs.t0 = &typeid(*u);
      cs.us0 = s;
      cs.n_recv0 = u->recv.size;
      cs.first_ok = BpUnit::FromUnit(u) && s && s->InheritsFrom(BpUnitSpec::StatTypeDef());
    } else if (s != cs.us0 || typeid(*u) != *cs.t0 || u->recv.size != cs.n_recv0) {
      cs.uniform = false;
    }
  }
}

void RowsChunk(void* ctx, int a, int b, int) {
  auto* job = static_cast<PlanJob*>(ctx);
  BpTrialPlan& pl = *job->pl;
  BpTrialPlan::Prjn& P = *job->P;
  ChunkSum& cs = (*job->sums)[a / kPlanChunk];
  cs = ChunkSum{};
  cs.ok = cs.same_cs = true;
  cs.dwt = P.cs && BpSteps::OwnConDwt(P.cs);
  Unit** flat = job->net->units_flat.Els();
  const Projection* p = P.p;
  const ConSpec* c = p->con_spec.SPtr();
  UnitSpec* last_us = nullptr;
  bool last_own_dwt = false;
  for (int i = a; i < b; ++i) {
    const int fi = P.r_st + i;
    Unit* u = flat[fi];
    RecvCons* cg = u->recv.SafeEl(p->recv_idx);
    if (!cg || cg->prjn != p || !cg->OwnCons()) {
      cs.ok = false;
      return;
    }
    if (cg->GetConSpec() != c) cs.same_cs = false;
    BpTrialPlan::Row& r = P.rows[i];
    r = {nullptr, nullptr, 0, 0};
    P.wrows[i] = nullptr;
    if (cg->size == 0) continue;
    const int c0 = cg->ContigUnStart();
    if (c0 < P.s_st || c0 + cg->size > P.s_st + P.n_send) {
      cs.ok = false;
      return;
    }
    r.wt = cg->OwnCnVar(BaseCons::WT);
    r.s_off = c0 - P.s_st;
    r.n = cg->size;
    P.wrows[i] = r.wt;
    cs.n_cons += r.n;
    if (cs.dwt && !(pl.bits[fi] & BpTrialPlan::SKIP)) {
      UnitSpec* us = u->GetUnitSpec();
      if (us != last_us) {
        last_us = us;
        last_own_dwt = us && us->InheritsFrom(BpUnitSpec::StatTypeDef()) &&
                       BpSteps::OwnUnitDwt(static_cast<BpUnitSpec*>(us)) && BpUnit::FromUnit(u);
      }
      if (!last_own_dwt || cg->GetConSpec() != c || cg->NConVars() <= BaseCons::DWT) cs.dwt = false;
      else if (!(pl.bits[fi] & BpTrialPlan::CLAMP)) r.dwt = cg->OwnCnVar(BaseCons::DWT);
    }
  }
}
}  // namespace

// the layer's units and the rows of every projection into it
void BpTrialPlan::AddRecv(BpNetwork* net, int li) {
  Lay& L = lays[li];
  Layer* lay = net->layers.Leaf(li);
  L.lay = lay;
  L.us = nullptr;
  L.n = 0;
  L.recv.clear();
  L.send.clear();
  L.send_ok = false;
  L.need_dEdA = false;
  L.flat_back = false;
  L.any_skip = false;
  L.fill_dEdNet = true;
  if (!lay || lay->lesioned()) return;
  const int st = lay->units_flat_idx;
  const int n = std::min(lay->units.leaves, net->units_flat.size - st);
  if (st < 1 || n < 1) return;
  L.st = st;
  L.n = n;
  const bool thr = Threaded(net, n);
  chunk_sums.resize((n + kPlanChunk - 1) / kPlanChunk);
  PlanJob job{this, net, &L, nullptr, &chunk_sums};
  net->threads.RunRanges(&UnitsChunk, &job, n, kPlanChunk, thr);
  const ChunkSum* first = nullptr;
  bool uniform = true;
  for (const ChunkSum& c : chunk_sums) {
    L.need_dEdA = L.need_dEdA || c.need_dEdA;
    L.any_skip = L.any_skip || c.any_skip;
    if (!c.t0) continue;
    if (!first) first = &c;
    uniform = uniform && c.uniform && c.us0 == first->us0 && *c.t0 == *first->t0 && c.n_recv0 == first->n_recv0;
  }
  const int n_recv0 = first ? first->n_recv0 : -1;
  if (first && first->first_ok && uniform) {
    auto* bus = static_cast<BpUnitSpec*>(first->us0);
    if (BpSteps::OwnUnitNetin(bus) && BpSteps::OwnUnitFlatSteps(bus)) L.us = bus;
  }

  // the rows of each projection into the layer
  const int p0 = n_prjns;
  for (int pi = 0; pi < lay->projections.size; ++pi) {
    Projection* p = lay->projections.FastEl(pi);
    if (!p) continue;
    if (n_prjns == (int)prjns.size()) prjns.emplace_back();
    Prjn& P = prjns[n_prjns++];
    P.p = p;
    ConSpec* c = p->con_spec.SPtr();
    P.cs = c && c->InheritsFrom(BpConSpec::StatTypeDef()) ? static_cast<BpConSpec*>(c) : nullptr;
    P.r_st = st;
    P.n_recv = n;
    P.rows_ok = P.same_cs = P.dwt_ok = P.netin_ok = false;
    P.from_lesioned = p->FromLesioned();
    P.n_cons = 0;
    P.rows.resize(n);
    P.wrows.resize(n);
    P.sums.resize(n);
    Layer* from = p->from.ptr();
    P.s_st = from ? from->units_flat_idx : 0;
    P.n_send = from ? std::min(from->units.leaves, net->units_flat.size - P.s_st) : 0;
    if (!from || p->recv_idx < 0 || P.s_st < 1 || P.n_send < 1) continue;
    job.P = &P;
    net->threads.RunRanges(&RowsChunk, &job, n, kPlanChunk, thr);
    bool ok = true, same_cs = true, dwt = true;
    for (const ChunkSum& cs : chunk_sums) {
      ok = ok && cs.ok;
      same_cs = same_cs && cs.same_cs;
      dwt = dwt && cs.dwt;
      P.n_cons += cs.n_cons;
    }
    P.rows_ok = ok;
    P.same_cs = ok && same_cs;
    P.dwt_ok = ok && dwt;
    // a forward pass changes its own layer's activations while the layer runs
    P.netin_ok = ok && same_cs && c && c->PlainNetin() && from != lay;
  }
  // the receiving order of the units' groups: by recv_idx
  for (int k = 0; k < n_recv0; ++k) {
    int found = -1;
    for (int j = p0; j < n_prjns; ++j)
      if (prjns[j].p->recv_idx == k) found = j;
    if (found < 0) {
      L.us = nullptr;   // a group that no projection of the layer accounts for
      break;
    }
    L.recv.push_back(found);
  }
  // the backward pass reads this layer's dEdNet before its step only through projections into
  // it from itself or from layers after it (processed first)
  L.fill_dEdNet = L.any_skip;
  for (int pi = 0; pi < lay->projections.size; ++pi) {
    Projection* p = lay->projections.FastEl(pi);
    Layer* from = p ? p->from.ptr() : nullptr;
    if (from && net->layers.FindLeafEl(from) >= li) L.fill_dEdNet = true;
  }
  if (L.us) {
    for (int j : L.recv)
      if (!prjns[j].netin_ok && !prjns[j].from_lesioned) L.us = nullptr;
  }
}

namespace {
struct SendJob {
  BpTrialPlan* pl;
  BpNetwork* net;
  const BpTrialPlan::Lay* L;
  int n_send0;
  std::vector<char>* need;   // per chunk, per sending position: a group there adds error
  std::vector<char>* ok;     // per chunk
};
// for a flat layer: each sending group adds no error (the unit step's own tests) or is one the
// backward gather sums into the plan (BpConSpec's own step, the projection's spec)
void SendChunk(void* ctx, int a, int b, int) {
  auto* job = static_cast<SendJob*>(ctx);
  BpTrialPlan& pl = *job->pl;
  const int nk = job->n_send0;
  const int c = a / kPlanChunk;
  char* need = job->need->data() + (size_t)c * nk;
  std::fill(need, need + nk, 0);
  char& ok = (*job->ok)[c];
  ok = 1;
  Unit** flat = job->net->units_flat.Els();
  const std::type_info* last_t = nullptr;
  bool last_t_ok = false;
  const ConSpec* last_cs = nullptr;
  int last_cls = 0;   // 0: adds no error, 1: summed by the gather, 2: neither
  for (int i = job->L->st + a; i < job->L->st + b; ++i) {
    if (pl.bits[i] & BpTrialPlan::SKIP) continue;
    Unit* u = flat[i];
    if (u->send.size != nk) {
      ok = 0;
      return;
    }
    for (int k = 0; k < nk; ++k) {
      SendCons* sc = u->send.FastEl(k);
      if (sc->prjn != pl.order[k]) {
        ok = 0;
        return;
      }
      if (sc->size == 0 || !pl.send_live[k]) continue;
      ConSpec* cs = sc->GetConSpec();
      if (&typeid(*sc) != last_t) {
        last_t = &typeid(*sc);
        last_t_ok = sc->InheritsFrom(BpSendCons::StatTypeDef());
      }
      if (cs != last_cs) {
        last_cs = cs;
        if (!cs || !cs->InheritsFrom(BpConSpec::StatTypeDef())) last_cls = 0;
        else last_cls = BpSteps::OwnConDedA(static_cast<const BpConSpec*>(cs)) ? 1 : 2;
      }
      if (last_cls == 0 || !last_t_ok) continue;
      // a group that adds error: the gather must sum it
      if (last_cls == 2 || cs != sc->prjn->con_spec.SPtr()) {
        ok = 0;
        return;
      }
      need[k] = 1;
    }
  }
}
}  // namespace

void BpTrialPlan::AddSend(BpNetwork* net, int li) {
  Lay& L = lays[li];
  // a layer whose units compute no dEdA reads no sums
  if (!L.us || !L.need_dEdA) return;
  // the sending order of the first unit not left out stands for every unit's
  Unit** flat = net->units_flat.Els();
  int first = -1;
  for (int i = L.st; i < L.st + L.n && first < 0; ++i)
    if (!(bits[i] & SKIP)) first = i;
  if (first < 0) return;
  const int nk = flat[first]->send.size;
  order.clear();
  for (SendCons* sc : flat[first]->send) order.push_back(sc->prjn);
  send_live.assign(nk, 0);
  for (int k = 0; k < nk; ++k) send_live[k] = order[k] && !order[k]->LayerLesioned();
  const int n_chunks = (L.n + kPlanChunk - 1) / kPlanChunk;
  chunk_need.resize((size_t)n_chunks * nk);
  chunk_ok.resize(n_chunks);
  SendJob job{this, net, &L, nk, &chunk_need, &chunk_ok};
  net->threads.RunRanges(&SendChunk, &job, L.n, kPlanChunk, Threaded(net, L.n));
  L.send.assign(nk, -1);
  bool ok = true;
  for (int c = 0; c < n_chunks; ++c) {
    ok = ok && chunk_ok[c];
    for (int k = 0; k < nk; ++k) {
      if (!chunk_need[(size_t)c * nk + k] || L.send[k] >= 0) continue;
      Prjn* P = Find(order[k]);
      if (!P) ok = false;
      else L.send[k] = (int)(P - prjns.data());
    }
  }
  L.send_ok = ok;
}
