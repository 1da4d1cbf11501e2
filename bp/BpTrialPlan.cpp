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

BpTrialPlan::Scope::Scope(BpNetwork* net) : net_(net) { ++net_->trial_plan.depth; }

BpTrialPlan::Scope::~Scope() {
  BpTrialPlan& pl = net_->trial_plan;
  if (--pl.depth == 0) pl.built = false;
}

BpTrialPlan::Prjn* BpTrialPlan::Find(const Projection* p) {
  for (int i = 0; i < n_prjns; ++i)
    if (prjns[i].p == p) return &prjns[i];
  return nullptr;
}

void BpTrialPlan::Build(BpNetwork* net) {
  built = true;
  n_prjns = 0;
  const int nf = net->units_flat.size;
  bits.assign(nf > 0 ? nf : 0, SKIP);
  bias_wt.assign(nf > 0 ? nf : 0, nullptr);
  bias_dwt.assign(nf > 0 ? nf : 0, nullptr);
  const int nl = net->layers.leaves;
  if ((int)lays.size() < nl) lays.resize(nl);
  for (int li = 0; li < nl; ++li) AddRecv(net, li);
  for (int li = 0; li < nl; ++li) AddSend(net, li);
}

namespace {
bool HasBias(const Unit* u) { return u->bias.size > 0 && u->bias.OwnCons() && u->bias.NConVars() > 0; }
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
  Unit** flat = net->units_flat.Els();
  const bool to_inputs = net->bp_to_inputs;
  const std::type_info* t0 = nullptr;
  UnitSpec* us0 = nullptr;
  bool uniform = true;
  int n_recv0 = -1;
  for (int i = st; i < st + n; ++i) {
    Unit* u = flat[i];
    unsigned char b = 0;
    if (u->skips_unit_calls()) b |= SKIP;
    if (u->HasExtFlag(Unit::EXT)) b |= CLAMP;
    if (u->HasExtFlag(Unit::TARG)) b |= TARGET;
    bits[i] = b;
    // a clamped unit's bias is read by no step
    if (!(b & CLAMP) && HasBias(u)) {
      bias_wt[i] = u->bias.OwnCnVar(BaseCons::WT);
      if (u->bias.NConVars() > BaseCons::DWT) bias_dwt[i] = u->bias.OwnCnVar(BaseCons::DWT);
    }
    if (b & SKIP) {
      L.any_skip = true;
      continue;
    }
    if (!(b & CLAMP) || to_inputs) L.need_dEdA = true;
    UnitSpec* s = u->GetUnitSpec();
    if (!t0) {
      t0 = &typeid(*u);
      us0 = s;
      n_recv0 = u->recv.size;
      uniform = BpUnit::FromUnit(u) && s && s->InheritsFrom(BpUnitSpec::StatTypeDef());
    } else if (s != us0 || typeid(*u) != *t0 || u->recv.size != n_recv0) {
      uniform = false;
    }
  }
  if (uniform && us0) {
    auto* bus = static_cast<BpUnitSpec*>(us0);
    if (BpSteps::OwnUnitNetin(bus) && BpSteps::OwnUnitFlatSteps(bus)) L.us = bus;
  }

  // the rows of each projection into the layer, in the units' receiving order
  UnitSpec* last_us = nullptr;
  bool last_own_dwt = false;
  for (int pi = 0; pi < lay->projections.size; ++pi) {
    Projection* p = lay->projections.FastEl(pi);
    if (!p) continue;
    if (n_prjns == (int)prjns.size()) prjns.emplace_back();
    Prjn& P = prjns[n_prjns];
    P.p = p;
    ConSpec* c = p->con_spec.SPtr();
    P.cs = c && c->InheritsFrom(BpConSpec::StatTypeDef()) ? static_cast<BpConSpec*>(c) : nullptr;
    P.r_st = st;
    P.n_recv = n;
    P.rows_ok = P.dwt_ok = P.netin_ok = false;
    P.from_lesioned = p->FromLesioned();
    P.n_cons = 0;
    P.rows.resize(n);
    P.wrows.resize(n);
    P.sums.resize(n);
    Layer* from = p->from.ptr();
    bool ok = from && p->recv_idx >= 0;
    P.s_st = from ? from->units_flat_idx : 0;
    P.n_send = from ? std::min(from->units.leaves, net->units_flat.size - P.s_st) : 0;
    ok = ok && P.s_st >= 1 && P.n_send >= 1;
    bool same_cs = true;
    bool dwt = P.cs && BpSteps::OwnConDwt(P.cs);
    for (int i = 0; ok && i < n; ++i) {
      Unit* u = flat[st + i];
      RecvCons* cg = u->recv.SafeEl(p->recv_idx);
      if (!cg || cg->prjn != p || !cg->OwnCons()) {
        ok = false;
        break;
      }
      if (cg->GetConSpec() != c) same_cs = false;
      Row& r = P.rows[i];
      r = {nullptr, nullptr, 0, 0};
      P.wrows[i] = nullptr;
      if (cg->size == 0) continue;
      const int c0 = cg->ContigUnStart();
      if (c0 < P.s_st || c0 + cg->size > P.s_st + P.n_send) {
        ok = false;
        break;
      }
      r.wt = cg->OwnCnVar(BaseCons::WT);
      r.s_off = c0 - P.s_st;
      r.n = cg->size;
      P.wrows[i] = r.wt;
      P.n_cons += r.n;
      if (dwt && !(bits[st + i] & SKIP)) {
        UnitSpec* us = u->GetUnitSpec();
        if (us != last_us) {
          last_us = us;
          last_own_dwt = us && us->InheritsFrom(BpUnitSpec::StatTypeDef()) &&
                         BpSteps::OwnUnitDwt(static_cast<BpUnitSpec*>(us)) && BpUnit::FromUnit(u);
        }
        if (!last_own_dwt || cg->GetConSpec() != c || cg->NConVars() <= BaseCons::DWT) dwt = false;
        else if (!(bits[st + i] & CLAMP)) r.dwt = cg->OwnCnVar(BaseCons::DWT);
      }
    }
    P.rows_ok = ok;
    P.same_cs = ok && same_cs;
    P.dwt_ok = ok && dwt;
    // a forward pass changes its own layer's activations while the layer runs
    P.netin_ok = ok && same_cs && c && c->PlainNetin() && from != lay;
    ++n_prjns;
  }
  // the receiving order of the units' groups: by recv_idx
  for (int k = 0; k < n_recv0; ++k) {
    int found = -1;
    for (int j = 0; j < n_prjns; ++j)
      if (prjns[j].p->layer == lay && prjns[j].p->recv_idx == k && prjns[j].r_st == st) found = j;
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

// for a flat layer: each sending group adds no error (the unit step's own tests) or is one the
// backward gather sums into the plan (BpConSpec's own step, the projection's spec)
void BpTrialPlan::AddSend(BpNetwork* net, int li) {
  Lay& L = lays[li];
  // a layer whose units compute no dEdA reads no sums
  if (!L.us || !L.need_dEdA) return;
  Unit** flat = net->units_flat.Els();
  int n_send0 = -1;
  order.clear();
  bool ok = true;
  const std::type_info* last_t = nullptr;
  bool last_t_ok = false;
  // per sending position k: its projection, and the last con spec seen there with its class
  // (0: adds no error, 1: summed by the gather, 2: neither)
  const ConSpec* last_cs = nullptr;
  int last_cls = 0;
  for (int i = L.st; ok && i < L.st + L.n; ++i) {
    if (bits[i] & SKIP) continue;
    Unit* u = flat[i];
    if (n_send0 < 0) {
      n_send0 = u->send.size;
      for (SendCons* sc : u->send) order.push_back(sc->prjn);
      L.send.assign(n_send0, -1);
      send_live.assign(n_send0, 0);
      for (int k = 0; k < n_send0; ++k) send_live[k] = order[k] && !order[k]->LayerLesioned();
    } else if (u->send.size != n_send0) {
      ok = false;
      break;
    }
    for (int k = 0; k < n_send0; ++k) {
      SendCons* sc = u->send.FastEl(k);
      if (sc->prjn != order[k]) {
        ok = false;
        break;
      }
      if (sc->size == 0 || !send_live[k]) continue;
      Projection* p = sc->prjn;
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
      if (last_cls == 2 || cs != p->con_spec.SPtr()) {
        ok = false;
        break;
      }
      if (L.send[k] < 0) {
        Prjn* P = Find(p);
        if (!P) {
          ok = false;
          break;
        }
        L.send[k] = (int)(P - prjns.data());
      }
    }
  }
  L.send_ok = ok;
}
