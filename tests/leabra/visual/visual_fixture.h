#pragma once
// Layers of unit groups for the visual projection tests, and the senders of one receiving
// unit keyed by (group x, group y, unit in group) with their weights.

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "RecvCons.h"
#include "leabra_fixture.h"

inline LeabraLayer* VisGroupLayer(LeabraFixture& f, const char* nm, int ux, int uy, int gx, int gy) {
  Layer* l = f.net->layers.New(1, LeabraLayer::StatTypeDef());
  l->SetName(nm);
  l->un_geom.x = ux;
  l->un_geom.y = uy;
  l->unit_groups = true;
  l->gp_geom.x = gx;
  l->gp_geom.y = gy;
  l->UpdateAfterEdit();
  return static_cast<LeabraLayer*>(l);
}

using SenderKey = std::vector<int>;   // {group x, group y, unit in group}

// senders of ru through its receiving group cg_idx (empty when it has none); fails on a
// duplicate connection
inline std::map<SenderKey, float> SendersWts(LeabraFixture& f, Unit* ru, Layer* from, int cg_idx = 0) {
  std::map<SenderKey, float> out;
  if (!ru || ru->recv.size <= cg_idx) return out;
  RecvCons* cg = ru->recv.FastEl(cg_idx);
  for (int i = 0; i < cg->size; ++i) {
    Unit* su = cg->Un(i, f.net);
    const taVector2i gp = from->UnitGpPosFmIdx(from->UnitGpIdx(su));
    SenderKey key = {gp.x, gp.y, su->idx % from->un_geom.n};
    EXPECT_EQ(out.count(key), 0u) << "duplicate connection";
    out[key] = cg->Cn(i, BaseCons::WT, f.net);
  }
  return out;
}
