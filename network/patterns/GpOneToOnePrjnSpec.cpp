/*
 * Connects unit groups pair by pair, each receiver taking all senders of the partner group. Group
 * sizes, pair count and unit lookup come from inherited helpers, which Connect_impl uses for both
 * layers.
 */
#include "GpOneToOnePrjnSpec.h"

#include "Layer.h"
#include "Projection.h"
#include "Unit.h"

#include <vector>

void GpOneToOnePrjnSpec::Connect_impl(Projection* prjn) {
  if (!prjn || !prjn->from.ptr() || !prjn->layer) return;
  Layer* rlay = prjn->layer;
  Layer* slay = prjn->from.ptr();
  const int rn = GpSize(rlay);
  const int sn = GpSize(slay);
  const int np = GpPairCount(rlay, slay);
  std::vector<Unit*> sus;
  for (int p = 0; p < np; ++p) {
    const int rg = recv_start + p;
    const int sg = send_start + p;
    // Room is reserved on both sides of the pair before its first connection is made. When a group
    // is paired with itself and self_con is off, one place per unit stays unused.
    for (int u = 0; u < rn; ++u) {
      if (Unit* ru = GpUnit(rlay, u, rg)) ru->RecvConsPreAlloc(sn, prjn);
    }
    for (int u = 0; u < sn; ++u) {
      if (Unit* su = GpUnit(slay, u, sg)) su->SendConsPreAlloc(rn, prjn);
    }
    for (int r = 0; r < rn; ++r) {
      Unit* ru = GpUnit(rlay, r, rg);
      if (!ru) continue;
      sus.clear();
      for (int s = 0; s < sn; ++s) {
        Unit* su = GpUnit(slay, s, sg);
        if (!su || (!self_con && su == ru)) continue;
        sus.push_back(su);
      }
      ru->ConnectFromAll(sus.data(), (int)sus.size(), prjn);
    }
  }
}

TA_TYPE_REG(GpOneToOnePrjnSpec, OneToOnePrjnSpec,
            "unit_group based one-to-one connectivity (all in 1st group to all in 1st group, etc)", "") {}
