/*
 * Joins every unit of the sending layer to every unit of the receiving layer, and can later add a
 * random share of such connections to layers already built. Connect_impl passes the expected group
 * sizes to both layers, gathers the senders in leaf order and tries the bulk ConnectAllPairs. If
 * that returns false, or units must not connect to themselves, ConnectRecvsFromAll goes receiver
 * by receiver instead. ProbAddCons_impl is a separate entry that picks senders at random for each
 * receiver and hands them to AddConsFrom.
 */
#include "FullPrjnSpec.h"

#include "HasSenders.h"
#include "Layer.h"
#include "MTRnd.h"
#include "PrefixShuffle.h"
#include "Projection.h"
#include "RecvCons.h"
#include "SendCons.h"
#include "Unit.h"

#include <vector>

void FullPrjnSpec::Connect_impl(Projection* prjn) {
  if (!prjn || !prjn->from.ptr() || !prjn->layer) return;
  Layer* rlay = prjn->layer;
  Layer* slay = prjn->from.ptr();
  // an empty layer on either side gets no groups (allocating would make them)
  if (rlay->units.leaves == 0 || slay->units.leaves == 0) return;
  // Self-connections can arise only when both ends are the same layer; leaving them out costs each
  // unit one partner, so 10 units give 9 for both counts.
  const bool skip_self = !self_con && slay == rlay;
  int recv_no = slay->units.leaves;
  int send_no = rlay->units.leaves;
  if (skip_self) {
    --recv_no;
    --send_no;
  }
  rlay->RecvConsPreAlloc(recv_no, prjn);
  slay->SendConsPreAlloc(send_no, prjn);
  std::vector<Unit*> sus;
  sus.reserve(slay->units.leaves);
  FOREACH_LEAF(Unit, su, slay->units) sus.push_back(su);
  if (!skip_self && ConnectAllPairs(rlay, sus, prjn)) return;
  ConnectRecvsFromAll(rlay, sus, prjn, skip_self);
}

// every receiver from every sender in one pass over the arrays (BaseCons::ConnectAllPairs):
// the connections and order that connecting receiver by receiver makes
bool FullPrjnSpec::ConnectAllPairs(Layer* rlay, const std::vector<Unit*>& sus, Projection* prjn) {
  std::vector<Unit*> rus;
  std::vector<BaseCons*> rgs, sgs;
  std::vector<int> rfi, sfi;
  FOREACH_LEAF(Unit, ru, rlay->units) {
    RecvCons* rg = ru->FindMakeRecvCons(prjn);
    if (!rg) return false;
    // Only a negative index is filled in, so one already set on the group is kept.
    if (rg->other_idx < 0) rg->other_idx = prjn->send_idx;
    rus.push_back(ru);
    rgs.push_back(rg);
    rfi.push_back(ru->flat_idx);
  }
  for (Unit* su : sus) {
    SendCons* sg = su ? su->FindMakeSendCons(prjn) : nullptr;
    if (!sg) return false;
    if (sg->other_idx < 0) sg->other_idx = prjn->recv_idx;
    sgs.push_back(sg);
    sfi.push_back(su->flat_idx);
  }
  // The groups of the side that owns the connections go first in the call, and the first
  // receiver's answer stands for all receivers.
  const bool recv_owns = !rgs.empty() && rgs[0]->OwnCons();
  const bool made = recv_owns ? BaseCons::ConnectAllPairs(rgs.data(), rfi.data(), (int)rgs.size(), sgs.data(),
                                                          sfi.data(), (int)sgs.size())
                              : BaseCons::ConnectAllPairs(sgs.data(), sfi.data(), (int)sgs.size(), rgs.data(),
                                                          rfi.data(), (int)rgs.size());
  if (!made) return false;
  // The bulk pass gets only groups and flat indices, so the units' own counts are raised here, and
  // only after success, so that the fallback does not start from raised counts.
  for (Unit* ru : rus) ru->n_recv_cons += (int)sus.size();
  return true;
}

void FullPrjnSpec::ConnectRecvsFromAll(Layer* rlay, const std::vector<Unit*>& sus, Projection* prjn, bool skip_self) {
  std::vector<Unit*> others;
  FOREACH_LEAF(Unit, ru, rlay->units) {
    if (!skip_self) {
      ru->ConnectFromAll(sus.data(), (int)sus.size(), prjn);
      continue;
    }
    others.clear();
    for (Unit* su : sus)
      if (su != ru) others.push_back(su);
    ru->ConnectFromAll(others.data(), (int)others.size(), prjn);
  }
}

int FullPrjnSpec::ProbAddCons_impl(Projection* prjn, float p_add_con, float init_wt) {
  if (!prjn || !prjn->from.ptr() || !prjn->layer) return 0;
  Layer* rlay = prjn->layer;
  Layer* slay = prjn->from.ptr();
  const bool skip_self = !self_con && slay == rlay;
  int n_cands = slay->units.leaves;
  if (skip_self) --n_cands;
  // The share is taken of all candidates, not of the missing connections, and is cut to a whole
  // number: 10 candidates at 0.25 give 2 tries, at 0.05 none.
  const int n_try = (int)((float)n_cands * p_add_con);
  if (n_try <= 0) return 0;
  std::vector<Unit*> suns;
  FOREACH_LEAF(Unit, su, slay->units) suns.push_back(su);
  // every receiver shuffles the candidates further (the list is not reset between them) and
  // tries the first n_try, passing over the senders it has (stamped by flat index)
  std::vector<int> cand(n_cands);
  for (int i = 0; i < n_cands; ++i) cand[i] = i;
  PrefixShuffle shuffle(MTRnd::GetRnd(-1));
  HasSenders has(prjn);
  std::vector<Unit*> sus;
  int rval = 0;
  int r_leaf = 0;
  FOREACH_LEAF(Unit, ru, rlay->units) {
    shuffle.Run(cand.data(), n_cands, n_cands);
    // on a self projection without self_con, positions at or past the unit's own leaf
    // index name the unit one further on
    const int self_idx = skip_self ? r_leaf : -1;
    ++r_leaf;
    has.Start(ru);
    sus.clear();
    for (int j = 0; j < n_try && j < n_cands; ++j) {
      int pos = cand[j];
      // With 10 units and the receiver at leaf 3, positions run from 0 to 8: 2 stays 2, 3 becomes
      // 4 and 8 becomes 9, so leaf 3 never comes up.
      if (self_idx >= 0 && pos >= self_idx) ++pos;
      Unit* su = pos < (int)suns.size() ? suns[pos] : nullptr;
      // A sender passed over still uses up its try, so a receiver may gain fewer than n_try
      // connections.
      if (su && has.Take(su)) sus.push_back(su);
    }
    rval += AddConsFrom(ru, sus.data(), (int)sus.size(), prjn, init_wt);
  }
  return rval;
}

TA_TYPE_REG(FullPrjnSpec, ProjectionSpec, "Full connectivity between layers", "") {
  reg.Method(&FullPrjnSpec::ProbAddCons_impl, "ProbAddCons_impl", "CAT_Structure",
             "probabilistically add a proportion of new connections to replace those pruned previously, init_wt = initial weight value of new connection",
             {"prjn", "p_add_con", "init_wt"}, {"0.0"});
}
