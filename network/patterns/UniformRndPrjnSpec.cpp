#include "UniformRndPrjnSpec.h"

#include "Layer.h"
#include "MTRnd.h"
#include "Network.h"
#include "PrefixShuffle.h"
#include "Projection.h"
#include "RandomPrjnSpec.h"
#include "RecvCons.h"
#include "SendCons.h"
#include "Unit.h"
#include "int_Array.h"
#include "taPtrList.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

void UniformRndPrjnSpec::Initialize() {
  p_con = 0.25f;
  sym_self = true;
  same_seed = false;
}

void UniformRndPrjnSpec::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  RandomPrjnSpec::ClipPCon(p_con);
}

void UniformRndPrjnSpec::Connect_impl(Projection* prjn) {
  if (!prjn || !prjn->from.ptr() || !prjn->layer) return;
  if (same_seed) rndm_seed.OldSeed();
  Layer* rlay = prjn->layer;
  Layer* slay = prjn->from.ptr();
  const int n_recv = rlay->units.leaves;
  const int n_send = slay->units.leaves;
  if (n_recv == 0 || n_send == 0) return;
  if (slay == rlay && sym_self) {
    ConnectSymSelf(prjn);
    return;
  }
  const bool skip_self = slay == rlay && !self_con;
  const int n_cands = skip_self ? n_send - 1 : n_send;
  int recv_no = (int)((float)n_cands * p_con + 0.5f);
  if (recv_no <= 0) recv_no = 1;
  const float send_est = (float)(recv_no * n_recv) / (float)n_send;
  int send_no = (int)(send_est + 2.0f * std::sqrt(send_est) + 5.0f);
  if (send_no > n_recv) send_no = n_recv;
  rlay->RecvConsPreAlloc(recv_no, prjn);
  slay->SendConsPreAlloc(send_no, prjn);

  // Each receiver shuffles all its candidates (every draw of the shuffle is made, so the next
  // receiver draws as before; only the first recv_no places are kept) and takes the first
  // recv_no, passing over a sender whose room is used up as a connection to it would fail.
  // Then the receiver is connected to them in one pass. Between layers the candidates are the
  // same list for every receiver: the swaps are undone instead of copying it anew.
  Network* net = rlay->own_net;
  const int n_flat = net ? net->units_flat.size : 0;
  std::vector<Unit*> all;
  bool in_table = true;   // every sender in the flat table, so its room can be counted here
  FOREACH_LEAF(Unit, su, slay->units) {
    all.push_back(su);
    if (su->flat_idx <= 0 || su->flat_idx >= n_flat) in_table = false;
  }
  std::vector<int> sent(n_flat, 0);
  std::vector<Unit*> cands = all, sus;
  std::vector<std::pair<int, int>> undo;
  PrefixShuffle shuffle(MTRnd::GetRnd(-1));
  FOREACH_LEAF(Unit, ru, rlay->units) {
    if (skip_self) {
      cands.clear();
      for (Unit* su : all)
        if (su != ru) cands.push_back(su);
    }
    const int n = (int)cands.size();
    undo.clear();
    shuffle.Run(cands.data(), n, recv_no, skip_self ? nullptr : &undo);
    if (!in_table) {
      for (int j = 0; j < recv_no && j < n; ++j) ru->ConnectFrom(cands[j], prjn, false, true);
    } else {
      sus.clear();
      for (int j = 0; j < recv_no && j < n; ++j) {
        const int fi = cands[j]->flat_idx;
        if (sent[fi] >= send_no) continue;
        ++sent[fi];
        sus.push_back(cands[j]);
      }
      ru->ConnectFromAll(sus.data(), (int)sus.size(), prjn);
    }
    for (size_t u = undo.size(); u-- > 0;) std::swap(cands[undo[u].first], cands[undo[u].second]);
  }
}

namespace {
// ru from each of sus in order, in one pass when every group has the room; otherwise pair by
// pair, a full group passed over without a report
void ConnectAllIgnoringFull(Unit* ru, const std::vector<Unit*>& sus, Projection* prjn) {
  RecvCons* rg = ru->FindMakeRecvCons(prjn);
  bool room = rg && rg->size + (int)sus.size() <= rg->alloc_size;
  for (size_t i = 0; room && i < sus.size(); ++i) {
    SendCons* sg = sus[i]->FindMakeSendCons(prjn);
    room = sg && sg->size < sg->alloc_size;
  }
  if (room) {
    ru->ConnectFromAll(sus.data(), (int)sus.size(), prjn);
    return;
  }
  for (Unit* su : sus) ru->ConnectFrom(su, prjn, false, true);
}
}  // namespace

void UniformRndPrjnSpec::ConnectSymSelf(Projection* prjn) {
  Layer* lay = prjn->layer;
  TestWarning(p_con > 0.95f, "Connect_impl",
              "there is usually less than complete connectivity for high values of p_con (>.95) in symmetric, self-connected layers using permute!");
  const int n_units = lay->units.leaves;
  const int n_cands = self_con ? n_units : n_units - 1;
  int n_pick = (int)(p_con * 0.5f * (float)n_cands);
  if (n_pick <= 0) n_pick = 1;

  std::vector<Unit*> leaves;
  leaves.reserve(n_units);
  FOREACH_LEAF(Unit, u, lay->units) leaves.push_back(u);
  // picks[i] = the senders unit i chose, in choosing order; gets marks who receives from
  // whom, the state the connections would show had they been made one by one
  std::vector<std::vector<int>> picks(n_units);
  std::vector<unsigned char> gets((size_t)n_units * n_units, 0);
  auto recv_from = [&](int r, int s) -> unsigned char& { return gets[(size_t)r * n_units + s]; };

  int_Array order;
  order.SetSize(n_units);
  order.FillSeq();
  order.Permute();
  int_Array cands;
  for (int k = 0; k < order.size; ++k) {
    const int ri = order.FastEl(k);
    cands.Reset();
    for (int si = 0; si < n_units; ++si) {
      if (si == ri && !self_con) continue;
      if (recv_from(si, ri)) continue;   // si already receives from ri: the mirror adds ri <- si
      cands.Add(si);
    }
    cands.Permute();
    for (int j = 0; j < n_pick && j < cands.size; ++j) {
      const int si = cands.FastEl(j);
      picks[ri].push_back(si);
      recv_from(ri, si) = 1;
    }
  }
  // the symmetric pattern: i receives from j whenever either chose the other
  std::vector<int> n_cons(n_units, 0);
  for (int i = 0; i < n_units; ++i) {
    for (int j = 0; j < n_units; ++j) {
      if (recv_from(i, j) || recv_from(j, i)) ++n_cons[i];
    }
  }
  // each side's groups at their rooms in one block
  std::vector<BaseCons*> rgs, sgs;
  std::vector<int> rroom, sroom;
  for (int i = 0; i < n_units; ++i) {
    if (RecvCons* rg = leaves[i]->FindMakeRecvCons(prjn)) {
      rgs.push_back(rg);
      rroom.push_back(n_cons[i]);
    }
    if (SendCons* sg = leaves[i]->FindMakeSendCons(prjn)) {
      sgs.push_back(sg);
      sroom.push_back(n_cons[i]);
    }
  }
  BaseCons::AllocConsBlock(rgs.data(), rroom.data(), (int)rgs.size());
  BaseCons::AllocConsBlock(sgs.data(), sroom.data(), (int)sgs.size());
  // the choices, receiver by receiver in choosing order
  std::vector<Unit*> sus;
  for (int k = 0; k < order.size; ++k) {
    const int ri = order.FastEl(k);
    sus.clear();
    for (int si : picks[ri]) sus.push_back(leaves[si]);
    ConnectAllIgnoringFull(leaves[ri], sus, prjn);
  }
  // the mirrors: each unit, in turn, from every unit it sends to and does not yet receive from
  // (what it receives so far is its own choices: the others' turns add to their own groups)
  Network* net = lay->own_net;
  for (int i = 0; i < n_units; ++i) {
    Unit* u = leaves[i];
    SendCons* sg = u->send.FindPrjn(prjn);
    if (!sg) continue;
    sus.clear();
    for (int c = 0; c < sg->size; ++c) {
      Unit* t = sg->Un(c, net);
      if (!t) continue;
      const int ti = t->GetMyLeafIndex();
      RecvCons* urg = nullptr;
      const bool has = ti >= 0 && ti < n_units && leaves[ti] == t
                           ? recv_from(i, ti) != 0
                           : (urg = u->recv.FindPrjn(prjn)) && urg->FindConFromIdx(t) >= 0;
      if (has || std::find(sus.begin(), sus.end(), t) != sus.end()) continue;
      sus.push_back(t);
    }
    ConnectAllIgnoringFull(u, sus, prjn);
  }
}

TA_TYPE_REG(UniformRndPrjnSpec, ProjectionSpec,
            "Uniform random connectivity between layers -- only 'permute' stye randomness is supported, creates same number of connections per unit",
            "") {
  reg.Member(&UniformRndPrjnSpec::p_con, "p_con", "", "overall probability of connection");
  reg.Member(&UniformRndPrjnSpec::sym_self, "sym_self", "",
             "if a self projection, make it symmetric (senders = receivers) otherwise it is not");
  reg.Member(&UniformRndPrjnSpec::same_seed, "same_seed", "",
             "use the same random seed each time (same connect pattern)");
  reg.Member(&UniformRndPrjnSpec::rndm_seed, "rndm_seed", "HIDDEN", "random seed");
}
