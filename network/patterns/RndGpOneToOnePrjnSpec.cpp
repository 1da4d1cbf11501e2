/*
 * Walks the group pairs one at a time, matching receiving group recv_start + p with sending group
 * send_start + p. For each pair it fixes the connection count k, reserves room on both sides, then
 * shuffles the sending units anew for each receiver and connects the first k. The shuffle is the
 * only random step, so the generator state has to be restored before the loop begins.
 */
#include "RndGpOneToOnePrjnSpec.h"

#include "Layer.h"
#include "Projection.h"
#include "Unit.h"
#include "taPtrList.h"

#include <cmath>
#include <vector>

void RndGpOneToOnePrjnSpec::Initialize() {
  p_con = 0.25f;
  same_seed = false;
}

void RndGpOneToOnePrjnSpec::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  if (p_con > 1.0f) p_con = 1.0f;
  if (p_con < 0.0f) p_con = 0.0f;
}

void RndGpOneToOnePrjnSpec::Connect_impl(Projection* prjn) {
  if (!prjn || !prjn->from.ptr() || !prjn->layer) return;
  if (same_seed) rndm_seed.OldSeed();
  Layer* rlay = prjn->layer;
  Layer* slay = prjn->from.ptr();
  const int rn = GpSize(rlay);
  const int sn = GpSize(slay);
  if (rn <= 0 || sn <= 0) return;   // the estimate divides by the sending group size
  const bool self_prjn = rlay == slay;
  const int np = GpPairCount(rlay, slay);
  taPtrList<Unit> perm;
  std::vector<Unit*> sus;
  for (int p = 0; p < np; ++p) {
    const int rg = recv_start + p;
    const int sg = send_start + p;
    const bool skip_self = !self_con && self_prjn && rg == sg;
    // Adding 0.5 before the cast rounds to nearest: 10 senders at p_con 0.25 give 3, or 2 when
    // self is left out. The floor of 1 holds even at p_con 0.
    int k = (int)((float)sn * p_con + 0.5f);
    if (skip_self) --k;
    if (k < 1) k = 1;
    // senders are drawn at random, so their room is the expected count plus a margin
    const float est = (float)k * (float)rn / (float)sn;
    // With k = 3, 20 receivers and 10 senders, est is 6 and the room is 15. The cap is rn because
    // a sender appears once in each receiver's permutation.
    int send_no = (int)(est + 2.0f * std::sqrt(est) + 5.0f);
    if (send_no > rn) send_no = rn;
    for (int u = 0; u < rn; ++u) {
      if (Unit* ru = GpUnit(rlay, u, rg)) ru->RecvConsPreAlloc(k, prjn);
    }
    for (int u = 0; u < sn; ++u) {
      if (Unit* su = GpUnit(slay, u, sg)) su->SendConsPreAlloc(send_no, prjn);
    }
    for (int r = 0; r < rn; ++r) {
      Unit* ru = GpUnit(rlay, r, rg);
      if (!ru) continue;
      perm.Reset();
      for (int s = 0; s < sn; ++s) {
        Unit* su = GpUnit(slay, s, sg);
        if (!su || (skip_self && su == ru)) continue;
        perm.Link(su);
      }
      perm.Permute();
      sus.clear();
      // Missing units or a skipped self can leave fewer than k candidates, hence the second bound.
      for (int j = 0; j < k && j < perm.size; ++j) sus.push_back(perm.FastEl(j));
      ru->ConnectFromAll(sus.data(), (int)sus.size(), prjn);
    }
  }
}

TA_TYPE_REG(RndGpOneToOnePrjnSpec, GpOneToOnePrjnSpec,
            "unit_group based one-to-one connectivity, with random connectivity within unit groups -- only 'permute' style random connectivity is supported",
            "") {
  reg.Member(&RndGpOneToOnePrjnSpec::p_con, "p_con", "", "overall probability of connection");
  reg.Member(&RndGpOneToOnePrjnSpec::same_seed, "same_seed", "",
             "use the same random seed each time (same connect pattern)");
  reg.Member(&RndGpOneToOnePrjnSpec::rndm_seed, "rndm_seed", "HIDDEN", "random seed");
}
