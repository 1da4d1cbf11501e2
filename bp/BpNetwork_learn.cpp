// BpNetwork's learning passes: learning rates, the weight changes left after the backward
// pass, and the weight update over whole projection blocks.

#include "BpNetwork.h"

#include <algorithm>

#include "BpConSpec.h"
#include "BpKernels.h"
#include "BpSendCons.h"
#include "BpSteps.h"
#include "BpTrialPlan.h"
#include "BpUnit.h"
#include "BpUnitSpec.h"
#include "ActFlatPass.h"
#include "WeightLimits.h"
#include "Layer.h"
#include "Projection.h"
#include "RecvCons.h"
#include "SendCons.h"

namespace {
constexpr int kUnitChunk = BpNetwork::WalkChunk;
void RunBp(Network* net, void (Unit::*m)(Network*, int), float comp_level) {
  UnitCallMeth mc(m);
  net->threads.RunStep(&mc, comp_level, false, false);
}
}  // namespace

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

namespace {
struct FlatBiasJob {
  BpNetwork* net;
  const BpTrialPlan* pl;
  const BpTrialPlan::Lay* L;
  BpConSpec* bs;
  bool own;   // bs keeps BpConSpec's B_Compute_dWt
};
void FlatBiases(void* ctx, int a, int b, int) {
  auto* job = static_cast<FlatBiasJob*>(ctx);
  const BpTrialPlan& pl = *job->pl;
  const float* dedn = job->net->dEdNet_flat.data();
  Unit** flat = job->net->units_flat.Els();
  for (int fi = job->L->st + a; fi < job->L->st + b; ++fi) {
    if (pl.bits[fi] & (BpTrialPlan::SKIP | BpTrialPlan::CLAMP) || !pl.bias_wt[fi]) continue;
    // the unit's dEdNet, as its step wrote it into the flat array
    if (job->own && pl.bias_dwt[fi]) *pl.bias_dwt[fi] += dedn[fi];
    else job->bs->B_Compute_dWt(&flat[fi]->bias, static_cast<BpUnit*>(flat[fi]));
  }
}
}  // namespace

bool BpNetwork::Compute_dWt_BiasesOnly() {
  // after a training trial's backward pass: when it made every group's changes and every
  // unit's spec keeps BpUnitSpec's step, only the biases are left (all read first, then
  // written; each chunk of units writes only its own units' biases)
  if (dwt_done.empty()) return false;
  const int n = units_flat.size;
  // every layer flat in the trial's plan: the check is per projection, the biases a loop
  if (BpTrialPlan* pl = Plan()) {
    bool all_flat = true;
    for (int li = 0; li < layers.leaves && all_flat; ++li) {
      const BpTrialPlan::Lay& L = pl->lays[li];
      if (L.n == 0) continue;
      if (!L.us || !BpSteps::OwnUnitDwt(L.us)) all_flat = false;
      for (int j : L.recv) {
        const BpTrialPlan::Prjn& P = pl->prjns[j];
        if (!P.from_lesioned && P.n_cons > 0 && !DwtDone(P.p)) all_flat = false;
      }
    }
    if (all_flat) {
      for (int li = 0; li < layers.leaves; ++li) {
        const BpTrialPlan::Lay& L = pl->lays[li];
        if (L.n == 0) continue;
        BpConSpec* bs = BpUnitSpec::BiasBpSpec(L.us);
        if (!bs) continue;
        FlatBiasJob job{this, pl, &L, bs, BpSteps::OwnBiasDwt(bs)};
        RunBpStep(&FlatBiases, &job, L.n, kUnitChunk, pl->cost_bias_dwt, L.n, 0.8f, L.n >= 4 * kUnitChunk);
      }
      return true;
    }
  }
  const int n_chunks = (n + kUnitChunk - 1) / kUnitChunk;
  BiasJob job{this, std::vector<std::vector<std::pair<Unit*, BpConSpec*>>>(n_chunks), std::vector<char>(n_chunks, 0)};
  UnitCallThreadMgr::PassCost& pc = trial_plan.cost_bias_check;
  const bool thr = RunBpStep(&BiasCheck, &job, n, kUnitChunk, pc, n, 0.8f, n >= 4 * kUnitChunk);
  for (char c : job.ok)
    if (!c) return false;
  threads.RunRanges(&BiasApply, &job, n, kUnitChunk, thr);
  return true;
}

void BpNetwork::Compute_dWt() {
  ActFlatPass fp(this);
  if (!Compute_dWt_BiasesOnly()) RunBp(this, &Unit::Compute_dWt, 0.8f);
}

namespace {
using WtSpan = BpTrialPlan::WtSpan;
constexpr long kWtPiece = 16384;   // connections per chunk of a threaded update
void WtPieces(void* ctx, int st, int ed, int) {
  auto* pl = static_cast<const BpTrialPlan*>(ctx);
  int sp = (int)(std::upper_bound(pl->wt_first.begin(), pl->wt_first.end(), (long)st) - pl->wt_first.begin()) - 1;
  for (int k = st; k < ed; ++k) {
    while (sp + 1 < (int)pl->wt_first.size() && pl->wt_first[sp + 1] <= k) ++sp;
    const WtSpan& s = pl->wt_spans[sp];
    const long a = (k - pl->wt_first[sp]) * kWtPiece;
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
  const Projection* last_p = nullptr;
  bool last_p_les = false;
  ch.ok = ForOwnStepUnits(walk->net, st, ed, &BpSteps::OwnUnitWeights, [&](Unit* u, BpConSpec* bias) {
    for (RecvCons* cg : u->recv) {
      if (cg->size <= 0 || !cg->prjn) continue;
      if (cg->prjn != last_p) {
        last_p = cg->prjn;
        last_p_les = last_p->FromLesioned();
      }
      if (last_p_les) continue;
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
  auto* pl = static_cast<const BpTrialPlan*>(ctx);
  for (int i = st; i < ed; ++i) {
    auto [u, bs] = pl->wt_biased[i];
    bs->B_Compute_Weights(&u->bias, static_cast<BpUnit*>(u));
  }
}
// BpConSpec::B_Compute_Weights over the biases' own values
void WtBiasesOwn(void* ctx, int st, int ed, int) {
  auto* pl = static_cast<const BpTrialPlan*>(ctx);
  for (int i = st; i < ed; ++i) {
    const BpTrialPlan::BiasWt& b = pl->wt_bias_own[i];
    switch (b.cs->momentum_type) {
      case BpConSpec::AFTER_LRATE: b.cs->C_AFT_Compute_Weights(*b.wt, *b.dwt, *b.pdw); break;
      case BpConSpec::BEFORE_LRATE: b.cs->C_BEF_Compute_Weights(*b.wt, *b.dwt, *b.pdw); break;
      case BpConSpec::NORMALIZED: b.cs->C_NRM_Compute_Weights(*b.wt, *b.dwt, *b.pdw); break;
    }
    b.cs->wt_limits.ApplyLimits(*b.wt);
  }
}
}  // namespace

void BpNetwork::CollectWeightSpans(BpTrialPlan& pl) {
  const int n = units_flat.size;
  WtWalk walk{this, std::vector<WtChunk>((n + kUnitChunk - 1) / kUnitChunk)};
  threads.RunRanges(&WtCollect, &walk, n, kUnitChunk, n >= 4 * kUnitChunk && threads.UseThreads(1.0f, n));
  pl.wt_built = true;
  pl.wt_ok = false;
  pl.wt_spans.clear();
  pl.wt_first.clear();
  pl.wt_other.clear();
  pl.wt_biased.clear();
  pl.wt_bias_own.clear();
  pl.wt_pieces = pl.wt_cons = 0;
  for (WtChunk& ch : walk.chunks) {
    if (!ch.ok) return;
    for (const WtSpan& sp : ch.spans) {
      pl.wt_spans.push_back(sp);
      pl.wt_first.push_back(pl.wt_pieces);
      pl.wt_pieces += (sp.n + kWtPiece - 1) / kWtPiece;
      pl.wt_cons += sp.n;
    }
    pl.wt_other.insert(pl.wt_other.end(), ch.other.begin(), ch.other.end());
    for (auto& [u, bs] : ch.biased) {
      RecvCons* b = &u->bias;
      if (!BpSteps::OwnBiasWeights(bs)) pl.wt_biased.emplace_back(u, bs);
      else if (b->size >= 1 && b->OwnCons() && b->NConVars() > BpConSpec::PDW)
        pl.wt_bias_own.push_back({bs, &b->OwnCn(0, BaseCons::WT), &b->OwnCn(0, BaseCons::DWT), &b->OwnCn(0, BpConSpec::PDW)});
    }
  }
  pl.wt_ok = true;
}

bool BpNetwork::Compute_Weights_Spans() {
  // What BpUnitSpec::Compute_Weights does unit by unit, with the groups that BpConSpec's own
  // rule updates taken as spans over the projection blocks; any unit whose spec does more
  // sends the whole step back to the unit calls. Nothing is written until that is known.
  // The spans are the plan's, collected once for as long as it stands.
  BpTrialPlan::Scope ps(this);
  BpTrialPlan& pl = *Plan();
  if (!pl.wt_built) CollectWeightSpans(pl);
  if (!pl.wt_ok) return false;
  RunBpStep(&WtPieces, &pl, (int)pl.wt_pieces, 1, pl.cost_wt, (double)pl.wt_cons, 1.0f,
            pl.wt_cons >= 4 * kWtPiece);
  for (auto& [cg, u] : pl.wt_other) cg->GetConSpec()->Compute_Weights(cg, u, this);
  const int nb = (int)pl.wt_biased.size();
  if (nb > 0) RunBpStep(&WtBiases, &pl, nb, kUnitChunk, pl.cost_wt_biases, nb, 1.0f, nb >= 4 * kUnitChunk);
  const int no = (int)pl.wt_bias_own.size();
  if (no > 0) RunBpStep(&WtBiasesOwn, &pl, no, 4 * kUnitChunk, pl.cost_wt_bias_own, no, 1.0f, no >= 16 * kUnitChunk);
  return true;
}

void BpNetwork::Compute_Weights_impl() {
  if (!Compute_Weights_Spans()) RunBp(this, &Unit::Compute_Weights, 1.0f);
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

namespace {
// a flat layer of the plan whose units and specs all keep their SetCurLrate: the specs to
// set (the bias spec, then each receiving projection's); false when anything does more
bool FlatLrateSpecs(const BpTrialPlan& pl, int li, std::vector<ConSpec*>& specs) {
  const BpTrialPlan::Lay& L = pl.lays[li];
  specs.clear();
  if (!L.us || L.any_skip || !BpSteps::OwnUnitLrate(L.us)) return false;
  auto add = [&](ConSpec* cs) {
    if (!cs || !cs->InheritsFrom(BpConSpec::StatTypeDef())) return true;
    if (!BpSteps::OwnConLrate(static_cast<BpConSpec*>(cs))) return false;
    specs.push_back(cs);
    return true;
  };
  if (!add(L.us->bias_spec.SPtr())) return false;
  for (int j : L.recv) {
    const BpTrialPlan::Prjn& P = pl.prjns[j];
    if (!P.same_cs || !add(P.p->con_spec.SPtr())) return false;
  }
  return true;
}
}  // namespace

void BpNetwork::SetCurLrate() {
  // A spec that keeps BpConSpec's step gets the same rate from every unit that asks (it
  // depends only on the spec and the epoch, and on no other spec), so each is set once, not
  // once per unit; everything else is called in unit order as before.
  BpTrialPlan::Scope ps(this);
  BpTrialPlan* pl = Plan();
  std::vector<ConSpec*> done, specs;
  auto set_once = [&](ConSpec* cs) {
    if (std::find(done.begin(), done.end(), cs) != done.end()) return;
    static_cast<BpConSpec*>(cs)->SetCurLrate(epoch);
    done.push_back(cs);
  };
  for (int li = 0; li < layers.leaves; ++li) {
    Layer* lay = layers.Leaf(li);
    if (!lay || lay->lesioned()) continue;
    const int st = lay->units_flat_idx;
    const int n = std::min(lay->units.leaves, units_flat.size - st);
    if (st < 1 || n < 1) continue;
    if (pl && FlatLrateSpecs(*pl, li, specs)) {
      for (ConSpec* cs : specs) set_once(cs);
      continue;
    }
    LrateJob job{this, st, std::vector<LrateChunk>((n + kUnitChunk - 1) / kUnitChunk)};
    RunBpStep(&LrateWalk, &job, n, kUnitChunk, trial_plan.cost_lrate, n, 0.9f, n >= 4 * kUnitChunk);
    for (LrateChunk& ch : job.chunks) {
      for (auto& [bu, cs] : ch.calls) {
        if (bu) bu->SetCurLrate(epoch);
        else cs->SetCurLrate(epoch);
      }
      for (ConSpec* cs : ch.own) set_once(cs);
    }
  }
}
