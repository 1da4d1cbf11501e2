// Tiled group receptive fields one to one: which units of each group pair connect (start
// indices, counts), the gaussian over the tile (even and odd tile sizes, edge tiles with
// groups left out), and the one-to-one weights of the fully connected variant.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "RecvCons.h"
#include "TiledGpRFOneToOnePrjnSpec.h"
#include "TiledGpRFOneToOneWtsPrjnSpec.h"
#include "leabra_fixture.h"

namespace {

LeabraLayer* GroupLayer(LeabraFixture& f, const char* nm, int un, int gx, int gy) {
  Layer* l = f.net->layers.New(1, LeabraLayer::StatTypeDef());
  l->SetName(nm);
  l->un_geom.x = un;
  l->un_geom.y = 1;
  l->unit_groups = true;
  l->gp_geom.x = gx;
  l->gp_geom.y = gy;
  l->UpdateAfterEdit();
  return static_cast<LeabraLayer*>(l);
}

// in-group index of every sender of receiving unit r of group 0
std::vector<int> SendersOf(LeabraFixture& f, LeabraLayer* to, LeabraLayer* from, int r) {
  std::vector<int> out;
  Unit* ru = to->UnitAtUnGpIdx(r, 0);
  if (ru->recv.size == 0) return out;
  RecvCons* cg = ru->recv.FastEl(0);
  for (int i = 0; i < cg->size; ++i) out.push_back(cg->Un(i, f.net)->idx % from->un_geom.n);
  return out;
}

float Wt(LeabraFixture& f, Unit* ru, int i) { return ru->recv.FastEl(0)->Cn(i, BaseCons::WT, f.net); }

}  // namespace

TEST(TiledGpRFOneToOne, ConnectsUnitsOfTheSameIndexFromTheStarts) {
  struct Case {
    int su_st, ru_st, n_cons;
    std::vector<std::vector<int>> senders;   // per receiving unit 0..5
  };
  const std::vector<Case> cases = {
      {0, 0, -1, {{0}, {1}, {2}, {3}, {4}, {5}}},   // sending units 6 and 7 stay unconnected
      {0, 0, 0, {{0}, {1}, {2}, {3}, {4}, {5}}},    // 0 counts as all
      {2, 0, 3, {{2}, {3}, {4}, {}, {}, {}}},
      {0, 4, -1, {{}, {}, {}, {}, {0}, {1}}},
  };
  for (const Case& c : cases) {
    LeabraFixture f;
    LeabraLayer* in = GroupLayer(f, "in", 8, 1, 1);
    LeabraLayer* out = GroupLayer(f, "out", 6, 1, 1);
    auto* ps = f.UsePrjnSpec<TiledGpRFOneToOnePrjnSpec>(f.AddLPrjn(out, in));
    ps->send_gp_size.Set(1, 1);
    ps->send_gp_skip.Set(1, 1);
    ps->su_idx_st = c.su_st;
    ps->ru_idx_st = c.ru_st;
    ps->gp_n_cons = c.n_cons;
    f.BuildAll();
    for (int r = 0; r < 6; ++r) EXPECT_EQ(SendersOf(f, out, in, r), c.senders[r]) << c.su_st << " " << r;
    for (int s = 6; s < 8; ++s) EXPECT_EQ(in->UnitAtUnGpIdx(s, 0)->send.size ? in->UnitAtUnGpIdx(s, 0)->send.FastEl(0)->size : 0, 0);
  }
}

TEST(TiledGpRFOneToOne, GaussianOverTheTile) {
  struct Case {
    int tx, ty;
    std::vector<float> want;   // by tile position, row by row
  };
  const float e = std::exp(1.0f);
  const std::vector<Case> cases = {
      // 4x4: centre (1.5, 1.5), denominator 4
      {4, 4, {std::exp(-0.5625f), 0, 0, 0, 0, std::exp(-0.0625f), std::exp(-0.0625f), 0,
              0, std::exp(-0.0625f), std::exp(-0.0625f), 0, 0, 0, 0, std::exp(-0.5625f)}},
      // 3x3: centre (1, 1), denominator 1
      {3, 3, {1 / e, std::exp(-0.5f), 1 / e, std::exp(-0.5f), 1, std::exp(-0.5f), 1 / e, std::exp(-0.5f), 1 / e}},
      // 4x3: one even side, so the centre (2, 1) is not shifted; denominator 4
      {4, 3, {std::exp(-0.5f * 5 / 4), std::exp(-0.5f * 2 / 4), std::exp(-0.5f * 1 / 4), std::exp(-0.5f * 2 / 4),
              std::exp(-0.5f * 4 / 4), std::exp(-0.5f * 1 / 4), 1, std::exp(-0.5f * 1 / 4)}},
  };
  for (const Case& c : cases) {
    LeabraFixture f;
    LeabraLayer* in = GroupLayer(f, "in", 2, c.tx, c.ty);
    LeabraLayer* out = GroupLayer(f, "out", 2, 1, 1);
    auto* ps = f.UsePrjnSpec<TiledGpRFOneToOnePrjnSpec>(f.AddLPrjn(out, in));
    ps->send_gp_size.Set(c.tx, c.ty);
    ps->send_gp_skip.Set(c.tx, c.ty);
    ps->init_wts = true;
    f.BuildAll();
    Unit* ru = out->UnitAtUnGpIdx(1, 0);
    ASSERT_EQ(ru->recv.FastEl(0)->size, c.tx * c.ty);
    for (size_t i = 0; i < c.want.size(); ++i)
      if (c.want[i] != 0) { EXPECT_NEAR(Wt(f, ru, (int)i), c.want[i], 1e-6f) << c.tx << "x" << c.ty << " " << i; }
  }
}

TEST(TiledGpRFOneToOne, EdgeTilesWithGroupsLeftOutKeepTheirPositions) {
  // 3x3 tiles stepping by 3 over 5x3 sending groups: the second tile lacks its right column
  LeabraFixture f;
  LeabraLayer* in = GroupLayer(f, "in", 1, 5, 3);
  LeabraLayer* out = GroupLayer(f, "out", 1, 2, 1);
  auto* ps = f.UsePrjnSpec<TiledGpRFOneToOnePrjnSpec>(f.AddLPrjn(out, in));
  ps->send_gp_size.Set(3, 3);
  ps->send_gp_skip.Set(3, 3);
  ps->init_wts = true;
  f.BuildAll();
  Unit* ru = out->UnitAtUnGpIdx(0, 1);
  ASSERT_EQ(ru->recv.FastEl(0)->size, 6);
  // tile positions (0,0) (1,0) (0,1) (1,1) (0,2) (1,2) around the centre (1, 1)
  const std::vector<float> want = {std::exp(-1.0f), std::exp(-0.5f), std::exp(-0.5f), 1.0f, std::exp(-1.0f), std::exp(-0.5f)};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(Wt(f, ru, i), want[i], 1e-6f) << i;
}

TEST(TiledGpRFOneToOneWts, SameIndexGetsTheOneToOneWeight) {
  LeabraFixture f;
  LeabraLayer* in = GroupLayer(f, "in", 4, 2, 2);
  LeabraLayer* out = GroupLayer(f, "out", 4, 1, 1);
  auto* ps = f.UsePrjnSpec<TiledGpRFOneToOneWtsPrjnSpec>(f.AddLPrjn(out, in));
  EXPECT_TRUE(ps->init_wts);
  ps->send_gp_size.Set(2, 2);
  ps->send_gp_skip.Set(2, 2);
  f.BuildAll();
  Unit* ru = out->UnitAtUnGpIdx(2, 0);
  RecvCons* cg = ru->recv.FastEl(0);
  ASSERT_EQ(cg->size, 16);
  for (int i = 0; i < cg->size; ++i) {
    const int k = cg->Un(i, f.net)->idx % 4;
    EXPECT_FLOAT_EQ(Wt(f, ru, i), k == 2 ? 0.8f : 0.2f) << i;
  }
}
