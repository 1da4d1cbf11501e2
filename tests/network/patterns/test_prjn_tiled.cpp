// Tiled projections: group tiles of sending groups (TiledGpRFPrjnSpec: plain, wrapped,
// reciprocal, probabilistic re-adding, target geometries, distance weights), overlapping
// unit regions (TiledRFPrjnSpec) and side-by-side unit regions (TiledNovlpPrjnSpec).

#include <gtest/gtest.h>

#include "net_fixture.h"

#include "RecvCons.h"
#include "SendCons.h"
#include "TiledGpRFPrjnSpec.h"
#include "TiledNovlpPrjnSpec.h"
#include "TiledRFPrjnSpec.h"
#include "TypeDef.h"
#include "taMath_float.h"
#include "taMsgSink.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// Gives p a spec of type T and returns it so that a test can set options before Build. The result
// is null when the projection ends up with a spec of another type, so some tests assert on it
// before using it.
template <class T> T* UseSpec(Projection* p) {
  p->spec.type = T::StatTypeDef();
  p->spec.GetSpecOfType(false);
  return dynamic_cast<T*>(p->GetPrjnSpec());
}

// a spec of its own for p, not shared with the other projections of the network
template <class T> T* OwnSpec(Network* net, Projection* p) {
  // The new element belongs to the network's spec list, so the test must not delete it. The cast
  // needs no check because the element was just requested with T's own type.
  T* sp = static_cast<T*>(net->specs.NewEl(1, T::StatTypeDef()));
  p->spec.SetSpec(sp);
  return sp;
}

// Resolves the flat indices stored in the receiving group back to units. The result keeps the
// order in which the group holds its connections and repeats a sender that is connected more than
// once, and tests rely on both. A null unit or a missing group gives an empty list.
std::vector<Unit*> Senders(Unit* ru, Projection* prjn) {
  std::vector<Unit*> r;
  RecvCons* rg = ru ? ru->recv.FindPrjn(prjn) : nullptr;
  if (!rg) return r;
  Network* net = prjn->layer->own_net;
  for (int i = 0; i < rg->size; ++i) r.push_back(net->units_flat.FastEl(rg->UnIdx(i)));
  return r;
}

// Returns 0 for a null unit and for a missing group as well as for an empty one, so tests can
// probe unconnected units without checking for these cases first.
int NRecv(Unit* ru, Projection* prjn) {
  RecvCons* rg = ru ? ru->recv.FindPrjn(prjn) : nullptr;
  return rg ? rg->size : 0;
}

// Goes from the unit to its group index and from there to the group's x, y position, the
// coordinates in which the group tiles are laid out.
taVector2i GpPos(Layer* lay, Unit* u) { return lay->UnitGpPosFmIdx(lay->UnitGpIdx(u)); }


// (receiver, sender) flat-index pairs of prjn
std::multiset<std::pair<int, int>> Pairs(Projection* prjn) {
  // A multiset rather than a set, so that a pair connected twice counts twice. With a set,
  // duplicate connections would go unnoticed in the comparisons and size checks.
  std::multiset<std::pair<int, int>> r;
  FOREACH_LEAF(Unit, ru, prjn->layer->units) {
    for (Unit* su : Senders(ru, prjn)) r.insert({ru->flat_idx, su->flat_idx});
  }
  return r;
}

// Swaps receiver and sender in each pair, which turns the pairs of a forward projection into those
// expected of its reciprocal partner. Multiplicity is kept.
std::multiset<std::pair<int, int>> Mirrored(const std::multiset<std::pair<int, int>>& in) {
  std::multiset<std::pair<int, int>> r;
  for (auto& pr : in) r.insert({pr.second, pr.first});
  return r;
}

// every sending group of prjn on lay holds exactly what it was sized for
void ExpectSendExact(Layer* lay, Projection* prjn) {
  // A group larger than its contents would mean that sending connections were counted too high, so
  // equality is stricter than checking that everything fitted. ASSERT_NE leaves just this helper
  // on failure and not the calling test, and it requires a void return type.
  FOREACH_LEAF(Unit, su, lay->units) {
    SendCons* sg = su->send.FindPrjn(prjn);
    ASSERT_NE(sg, nullptr);
    EXPECT_EQ(sg->size, sg->alloc_size) << "sending unit " << su->flat_idx;
  }
}

// True as soon as one unit is found among its own senders. A true result therefore says nothing
// about the remaining units, while a false result covers the whole layer.
bool SelfConnected(Layer* lay, Projection* prjn) {
  FOREACH_LEAF(Unit, u, lay->units) {
    for (Unit* s : Senders(u, prjn))
      if (s == u) return true;
  }
  return false;
}

}  // namespace

// ------------------------------------------------------------------ TiledGpRFPrjnSpec

TEST(TiledGpRFPrjn, TargetGeometries) {
  // With the default size 4 and skip 2, the unwrapped rows fit (8 - 4) / 2 + 1 = 3 tiles, which
  // span (3 - 1) * 2 + 4 = 8 groups. The wrapped rows fit 8 / 2 = 4 tiles. An input of 9 also
  // gives 3 tiles, but these span 8 and not 9, hence the false result with the nearest fitting
  // geometry filled in.
  struct Case {
    bool wrap;
    bool fm_send;   // TrgRecvFmSend, else TrgSendFmRecv
    int in_x, in_y;
    int recv_x, recv_y, send_x, send_y;
    bool rval;
  } cases[] = {
      {false, true, 8, 8, 3, 3, 8, 8, true},
      {true, true, 8, 8, 4, 4, 8, 8, true},
      {false, true, 9, 9, 3, 3, 8, 8, false},
      {false, true, 8, 6, 3, 2, 8, 6, true},
      {false, false, 3, 3, 3, 3, 8, 8, true},
      {true, false, 4, 4, 4, 4, 8, 8, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "wrap " << c.wrap << " fm_send " << c.fm_send << " in " << c.in_x);
    // A fresh spec per case, without any network: both methods work from the spec's own size, skip
    // and wrap, and leave their answers in the two target members.
    TiledGpRFPrjnSpec spec;
    spec.wrap = c.wrap;
    const bool r = c.fm_send ? spec.TrgRecvFmSend(c.in_x, c.in_y) : spec.TrgSendFmRecv(c.in_x, c.in_y);
    EXPECT_EQ(r, c.rval);
    EXPECT_EQ(spec.trg_recv_geom, taVector2i(c.recv_x, c.recv_y));
    EXPECT_EQ(spec.trg_send_geom, taVector2i(c.send_x, c.send_y));
  }
}

TEST(TiledGpRFPrjn, ZeroSkipInTargetGeometriesIsReportedAndChangesNothing) {
  TiledGpRFPrjnSpec spec;
  // One zero axis is enough to be refused, even though the x skip is valid.
  spec.send_gp_skip.Set(2, 0);
  // Distinct values are planted beforehand so that a partial write by either refused call would
  // show up in the last two checks.
  spec.trg_recv_geom.Set(5, 5);
  spec.trg_send_geom.Set(7, 7);
  taMsgCapture cap;
  EXPECT_FALSE(spec.TrgRecvFmSend(8, 8));
  EXPECT_FALSE(spec.TrgSendFmRecv(3, 3));
  EXPECT_EQ(cap.errors(), 2);
  EXPECT_TRUE(cap.Last().contains("send_gp_skip must not be 0"));
  EXPECT_EQ(spec.trg_recv_geom, taVector2i(5, 5));
  EXPECT_EQ(spec.trg_send_geom, taVector2i(7, 7));
}

// Uses the default 4 x 4 tile with skip 2. Three tiles per axis start at 0, 2 and 4 and end at
// group 7, so they fit the 8 x 8 sending groups exactly and nothing is clipped.
TEST(TiledGpRFPrjn, TileReadsItsGroupsRowByRowAndUnitsInIndexOrder) {
  NetFixture f;
  Layer* snd = f.AddLayer("snd", 2, 1, 8, 8);   // 2 units per group
  Layer* rcv = f.AddLayer("rcv", 1, 1, 3, 3);
  Projection* p = f.AddPrjn(rcv, snd);
  TiledGpRFPrjnSpec* spec = UseSpec<TiledGpRFPrjnSpec>(p);
  ASSERT_NE(spec, nullptr);
  taMsgCapture cap;
  f.net->Build();
  EXPECT_EQ(cap.errors() + cap.warnings(), 0);
  // receiving group (2, 2) reads sending groups 4..7 in x and y
  Unit* ru = rcv->UnitAtUnGpIdx(0, 2 * 3 + 2);
  // The expected order has the units of a group innermost, then x, then y. Comparing vectors
  // checks this order as well as the membership, so a change of loop nesting in the spec fails
  // here.
  std::vector<Unit*> exp;
  for (int y = 4; y < 8; ++y)
    for (int x = 4; x < 8; ++x)
      for (int s = 0; s < 2; ++s) exp.push_back(snd->UnitAtUnGpIdx(s, y * 8 + x));
  EXPECT_EQ(Senders(ru, p), exp);
  FOREACH_LEAF(Unit, u, rcv->units) {
    // 4 x 4 groups of 2 units make 32 connections, and the allocation has to match that without
    // slack.
    EXPECT_EQ(u->recv.FindPrjn(p)->alloc_size, 32);
    EXPECT_EQ(NRecv(u, p), 32) << "every tile lies inside the sending layer";
  }
  ExpectSendExact(snd, p);
}

TEST(TiledGpRFPrjn, WithoutWrapTilesLoseTheGroupsOutsideTheLayer) {
  NetFixture f;
  Layer* snd = f.AddLayer("snd", 1, 1, 6, 6);
  Layer* rcv = f.AddLayer("rcv", 1, 1, 3, 3);
  Projection* p = f.AddPrjn(rcv, snd);
  UseSpec<TiledGpRFPrjnSpec>(p);
  taMsgCapture cap;
  f.net->Build();
  EXPECT_EQ(cap.errors(), 0);
  // tile starts 0, 2, 4: the last column and row of tiles keep 2 of their 4 groups
  const int exp_n[3] = {4, 4, 2};
  for (int gy = 0; gy < 3; ++gy) {
    for (int gx = 0; gx < 3; ++gx) {
      Unit* ru = rcv->UnitAtUnGpIdx(0, gy * 3 + gx);
      // The count is the product of what survives on the two axes: 4 * 4 = 16 for the first tile,
      // 2 * 4 = 8 on an edge and 2 * 2 = 4 in the far corner.
      EXPECT_EQ(NRecv(ru, p), exp_n[gx] * exp_n[gy]) << gx << "," << gy;
      EXPECT_LE(NRecv(ru, p), 16);
      for (Unit* su : Senders(ru, p)) {
        taVector2i g = GpPos(snd, su);
        // Besides the count, the position of each sender is checked. The last tile's window is 4
        // to 7 in a layer that ends at 5, so a group folded back to 0 or 1 would fail here.
        EXPECT_TRUE(g.x >= 2 * gx && g.x < 2 * gx + 4 && g.y >= 2 * gy && g.y < 2 * gy + 4);
      }
    }
  }
  ExpectSendExact(snd, p);
}

TEST(TiledGpRFPrjn, WrapStartsOneSkipEarlyAndFoldsBack) {
  NetFixture f;
  Layer* snd = f.AddLayer("snd", 1, 1, 8, 8);
  Layer* rcv = f.AddLayer("rcv", 1, 1, 4, 4);
  Projection* p = f.AddPrjn(rcv, snd);
  UseSpec<TiledGpRFPrjnSpec>(p)->wrap = true;
  f.net->Build();
  std::vector<std::pair<int, int>> got, exp;
  for (Unit* su : Senders(rcv->UnitAtUnGpIdx(0, 0), p)) {
    taVector2i g = GpPos(snd, su);
    got.push_back({g.x, g.y});
  }
  // The first tile starts at 0 - 2 = -2 and covers -2, -1, 0 and 1, which fold to 6, 7, 0 and 1 in
  // a layer of 8. The order of visiting is kept, so the folded groups come first.
  const int coords[4] = {6, 7, 0, 1};
  for (int y : coords)
    for (int x : coords) exp.push_back({x, y});
  EXPECT_EQ(got, exp);
  // Folding replaces the groups that lie outside, so edge tiles keep their full 4 * 4 = 16
  // connections, unlike tiles without wrap.
  FOREACH_LEAF(Unit, u, rcv->units) EXPECT_EQ(NRecv(u, p), 16);
  ExpectSendExact(snd, p);
}

TEST(TiledGpRFPrjn, WrappedTileLargerThanTheLayerConnectsGroupsTwice) {
  NetFixture f;
  Layer* snd = f.AddLayer("snd", 2, 1, 2, 2);
  Layer* rcv = f.AddLayer("rcv", 1, 1, 1, 1);
  Projection* p = f.AddPrjn(rcv, snd);
  UseSpec<TiledGpRFPrjnSpec>(p)->wrap = true;
  taMsgCapture cap;
  f.net->Build();
  EXPECT_EQ(cap.errors(), 0);
  // a 4 x 4 tile over 2 x 2 groups covers each group 4 times
  std::map<Unit*, int> times;
  // Counts repeated senders instead of removing them. The 16 tile cells over 4 groups of 2 units
  // give 32 connections in total, which the two checks below split into 8 senders with 4
  // connections apiece.
  for (Unit* su : Senders(rcv->units.Leaf(0), p)) ++times[su];
  EXPECT_EQ((int)times.size(), 8);
  for (auto& t : times) EXPECT_EQ(t.second, 4);
  ExpectSendExact(snd, p);
}

TEST(TiledGpRFPrjn, SelfProjectionLeavesOutOwnConnectionUnlessSelfCon) {
  struct Case { bool self_con, reciprocal; } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "self_con " << c.self_con << " reciprocal " << c.reciprocal);
    NetFixture f;
    Layer* lay = f.AddLayer("lay", 2, 1, 2, 2);
    // With no sending layer given, the layer projects onto itself, which is what makes a unit a
    // possible sender to itself.
    Projection* p = f.AddPrjn(lay, nullptr);
    TiledGpRFPrjnSpec* spec = UseSpec<TiledGpRFPrjnSpec>(p);
    // Tiles of 2 with skip 1 start at 0 and 1, so they overlap and the later ones run over the
    // edge. This makes forward and reciprocal counts differ for group (0, 0), so the two
    // directions cannot be mistaken for each other.
    spec->send_gp_size.Set(2, 2);
    spec->send_gp_skip.Set(1, 1);
    spec->self_con = c.self_con;
    spec->reciprocal = c.reciprocal;
    taMsgCapture cap;
    f.net->Build();
    EXPECT_EQ(cap.errors(), 0);
    EXPECT_EQ(SelfConnected(lay, p), c.self_con);
    // group (0, 0)'s tile is the whole layer (8 units); backwards only group (0, 0)'s own
    // tile covers group (0, 0) (2 units); each less the unit itself without self_con
    const int n_all = c.reciprocal ? 2 : 8;
    EXPECT_EQ(NRecv(lay->UnitAtUnGpIdx(0, 0), p), c.self_con ? n_all : n_all - 1);
    // Leaving out the own connection must also lower the count on the sending side; otherwise one
    // slot per unit would stay empty.
    ExpectSendExact(lay, p);
  }
}

// Without wrap the tiles of hi cover columns 0 to 3 and 2 to 5 of lo, so a unit of lo in group (2,
// 2) hears from all 4 groups of hi, 4 * 3 = 12 connections, while one in group (0, 0) gets 3. With
// wrap the tiles start at -2 and 0 instead, and columns 0 and 1 are the shared ones.
TEST(TiledGpRFPrjn, ReciprocalMirrorsTheForwardTiling) {
  for (bool wrap : {false, true}) {
    SCOPED_TRACE(testing::Message() << "wrap " << wrap);
    NetFixture f;
    Layer* lo = f.AddLayer("lo", 2, 1, 6, 6);
    Layer* hi = f.AddLayer("hi", 3, 1, 2, 2);
    Projection* fwd = f.AddPrjn(hi, lo);
    Projection* back = f.AddPrjn(lo, hi);
    UseSpec<TiledGpRFPrjnSpec>(fwd)->wrap = wrap;
    // The backward projection needs a spec of its own because reciprocal must be on for this
    // direction and off for the forward one. Size, skip and wrap have to agree between the two
    // specs, or the pairs would not mirror.
    TiledGpRFPrjnSpec* bs = OwnSpec<TiledGpRFPrjnSpec>(f.net, back);
    ASSERT_NE(bs, fwd->GetPrjnSpec());
    bs->wrap = wrap;
    bs->reciprocal = true;
    taMsgCapture cap;
    f.net->Build();
    EXPECT_EQ(cap.errors() + cap.warnings(), 0);
    // Guards the comparison that follows, since two empty sets would also be equal.
    EXPECT_FALSE(Pairs(fwd).empty());
    EXPECT_EQ(Pairs(back), Mirrored(Pairs(fwd)));
    // the receiving side was counted exactly beforehand
    FOREACH_LEAF(Unit, u, lo->units) {
      RecvCons* rg = u->recv.FindPrjn(back);
      EXPECT_EQ(rg->size, rg->alloc_size);
    }
    ExpectSendExact(hi, back);
  }
}

TEST(TiledGpRFPrjn, LayersWithoutUnitGroupsAreWarnedAbout) {
  struct Case { bool recv_gps, send_gps; const char* msg; } cases[] = {
      {false, true, "requires recv layer to have unit groups!"},
      {true, false, "requires send layer to have unit groups!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.msg);
    NetFixture f;
    // The shorter AddLayer call, with just two sizes, makes a flat layer without unit groups.
    Layer* snd = c.send_gps ? f.AddLayer("snd", 1, 1, 4, 4) : f.AddLayer("snd", 4, 4);
    Layer* rcv = c.recv_gps ? f.AddLayer("rcv", 1, 1, 2, 2) : f.AddLayer("rcv", 2, 2);
    Projection* p = f.AddPrjn(rcv, snd);
    TiledGpRFPrjnSpec* spec = UseSpec<TiledGpRFPrjnSpec>(p);
    taMsgCapture cap;
    f.net->Build();
    // Exactly one warning is expected from the whole Build, so the problem must not be reported
    // again for each unit or each pass.
    ASSERT_EQ(cap.warnings(), 1);
    EXPECT_TRUE(cap.Last().contains(c.msg));
    EXPECT_TRUE(cap.Last().contains("Connect_impl"));
    FOREACH_LEAF(Unit, u, rcv->units) EXPECT_EQ(NRecv(u, p), 0);
    // Adding connections later meets the same requirement on its own: it returns 0 and warns under
    // its own method name. The capture keeps counting, so the total becomes 2.
    EXPECT_EQ(spec->ProbAddCons_impl(p, 1.0f), 0);
    ASSERT_EQ(cap.warnings(), 2);
    EXPECT_TRUE(cap.Last().contains(c.msg));
    EXPECT_TRUE(cap.Last().contains("ProbAddCons_impl"));
  }
}

TEST(TiledGpRFPrjn, GroupsBeyondTheGroupCountAreSkipped) {
  for (bool reciprocal : {false, true}) {
    SCOPED_TRACE(testing::Message() << "reciprocal " << reciprocal);
    NetFixture f;
    Layer* a = f.AddLayer("a", 1, 1, 4, 4);
    Layer* b = f.AddLayer("b", 2, 1, 3, 2);
    // The grid stays 3 x 2 while the group count drops to 5, so position (2, 1), index 1 * 3 + 2 =
    // 5, is inside the grid but has no group behind it.
    b->SetLayerUnitGpGeom(3, 2, true, 5);   // the sixth group does not exist
    b->UpdateAfterEdit();
    ASSERT_EQ(b->gp_geom.n, 5);
    // forward: b's 5 groups tile a; reciprocal: a receives back from b's groups
    Projection* p = reciprocal ? f.AddPrjn(a, b) : f.AddPrjn(b, a);
    TiledGpRFPrjnSpec* spec = UseSpec<TiledGpRFPrjnSpec>(p);
    spec->send_gp_size.Set(2, 2);
    spec->send_gp_skip.Set(1, 1);
    spec->reciprocal = reciprocal;
    taMsgCapture cap;
    f.net->Build();
    EXPECT_EQ(cap.errors(), 0);
    // Tile starts reach at most 2 in x and 1 in y, so the 2 x 2 tiles lie fully inside the 4 x 4
    // groups of a. The missing sixth group is then the sole reason for the total being 40 and not
    // 48, in both directions.
    EXPECT_EQ((int)Pairs(p).size(), 5 * 4 * 2) << "5 groups of 2 units, 4 groups of 1 unit each";
    if (reciprocal) ExpectSendExact(b, p);
    else ExpectSendExact(a, p);
  }
}

TEST(TiledGpRFPrjn, ProbAddConsRestoresMissingPairsOfTheTiling) {
  NetFixture f;
  Layer* snd = f.AddLayer("snd", 2, 1, 4, 4);
  Layer* rcv = f.AddLayer("rcv", 1, 1, 1, 1);
  Projection* p = f.AddPrjn(rcv, snd);
  TiledGpRFPrjnSpec* spec = UseSpec<TiledGpRFPrjnSpec>(p);
  f.net->Build();
  Unit* ru = rcv->units.Leaf(0);
  ASSERT_EQ(NRecv(ru, p), 32);
  // A snapshot taken while the tiling is complete. It gives stable indices for the removals below,
  // although the live list shrinks with each one, and serves as the reference afterwards.
  const std::vector<Unit*> all = Senders(ru, p);
  for (int i : {0, 5, 17}) ASSERT_TRUE(ru->DisConnectFrom(all[i], p));
  ASSERT_EQ(NRecv(ru, p), 29);
  taMsgCapture cap;
  // Probability 0 adds nothing and probability 1 adds every missing pair, so the random choice
  // does not influence either result.
  EXPECT_EQ(spec->ProbAddCons_impl(p, 0.0f, 0.5f), 0);
  EXPECT_EQ(spec->ProbAddCons_impl(p, 1.0f, 0.5f), 3);
  EXPECT_EQ(cap.errors(), 0);
  std::vector<Unit*> now = Senders(ru, p);
  // Compared as sets because connections that are added again do not return to their old places in
  // the receiving group.
  EXPECT_EQ(std::set<Unit*>(now.begin(), now.end()), std::set<Unit*>(all.begin(), all.end()));
  RecvCons* rg = ru->recv.FindPrjn(p);
  // The three new connections sit behind the 29 that were kept, at indices 29 to 31, and carry the
  // weight passed as the last argument.
  for (int i = 29; i < 32; ++i) EXPECT_FLOAT_EQ(rg->OwnCn(i, BaseCons::WT), 0.5f);
  EXPECT_EQ(spec->ProbAddCons_impl(p, 1.0f), 0) << "nothing is missing any more";
}

TEST(TiledGpRFPrjn, SetWtFmDistWritesTheScaledGaussian) {
  NetFixture f;
  Layer* snd = f.AddLayer("snd", 1, 1, 4, 4);
  Layer* rcv = f.AddLayer("rcv", 1, 1, 1, 1);
  Projection* p = f.AddPrjn(rcv, snd);
  TiledGpRFPrjnSpec* spec = UseSpec<TiledGpRFPrjnSpec>(p);
  spec->gauss_sig = 0.5f;
  spec->wt_range.Set(0.2f, 0.8f);
  f.net->Build();
  Unit* ru = rcv->units.Leaf(0);
  RecvCons* rg = ru->recv.FindPrjn(p);
  spec->SetWtFmDist(p, rg, ru, 0.5f, 3);
  // A distance equal to gauss_sig gives exp(-0.5), about 0.607. Scaled into the range 0.2 to 0.8
  // this makes 0.2 + 0.6 * 0.607, about 0.564. At distance 0 the Gaussian is 1 and the weight
  // reaches the top of the range.
  EXPECT_NEAR(rg->OwnCn(3, BaseCons::WT), 0.2f + 0.6f * std::exp(-0.5f), 1e-6);
  spec->SetWtFmDist(p, rg, ru, 0.0f, 4);
  EXPECT_NEAR(rg->OwnCn(4, BaseCons::WT), 0.8f, 1e-6);
  taMsgCapture cap;
  // An index equal to size is the first one past the end, the tightest case for the range check.
  spec->SetWtFmDist(p, rg, ru, 0.0f, rg->size);
  EXPECT_EQ(cap.errors(), 1);
  EXPECT_TRUE(cap.Last().contains("out of range"));
}

// ------------------------------------------------------------------ TiledRFPrjnSpec

TEST(TiledRFPrjn, SizesFollowTheLayerGeometries) {
  NetFixture f;
  Layer* snd = f.AddLayer("snd", 16, 16);
  Layer* rcv = f.AddLayer("rcv", 1, 1, 4, 4);
  Projection* p = f.AddPrjn(rcv, snd);
  TiledRFPrjnSpec* spec = UseSpec<TiledRFPrjnSpec>(p);
  f.net->Build();
  // Can be called again on a built projection to derive the size members from the current
  // parameters. The true result means that the geometry can be connected.
  ASSERT_TRUE(spec->InitRFSizes(p));
  EXPECT_EQ(spec->ru_geo, taVector2i(4, 4));
  EXPECT_EQ(spec->recv_gp_ed, taVector2i(4, 4));
  // The excluded range ends at start plus count, here -1 + 0, so the default excludes no group.
  EXPECT_EQ(spec->recv_gp_ex_ed, taVector2i(-1, -1));
  EXPECT_EQ(spec->su_act_geom, taVector2i(16, 16));
  EXPECT_EQ(spec->n_recv_gps, taVector2i(4, 4));
  EXPECT_EQ(spec->n_send_units, taVector2i(16, 16));
  // Sizes divide by one more than the number of groups: 16 / 5 = 3.2 is rounded to an overlap of 3
  // but kept as a fraction for the move. The width is twice the overlap times the multiplier, 3 *
  // 2 * 1 = 6.
  EXPECT_EQ(spec->rf_ovlp, taVector2i(3, 3));
  EXPECT_FLOAT_EQ(spec->rf_move.x, 3.2f);
  EXPECT_FLOAT_EQ(spec->rf_move.y, 3.2f);
  EXPECT_EQ(spec->rf_width, taVector2i(6, 6));
  // borders and adjustments enter the counts
  spec->recv_gp_border.Set(1, 0);
  spec->send_border.Set(2, 1);
  spec->send_adj_rfsz.Set(3, 0);
  spec->send_adj_sndloc.Set(0, 1);
  spec->rf_width_mult = 1.5f;
  // Changed parameters have no effect on the derived members until they are computed again. This
  // call does so without rebuilding the network.
  spec->SelectRF(p);
  // A border is taken off both sides: 4 - 2 * 1 = 2 groups in x. The end at 3 is exclusive, so
  // groups 1 and 2 remain. The send border works alike, 16 - 2 * 2 = 12 and 16 - 2 * 1 = 14.
  EXPECT_EQ(spec->n_recv_gps, taVector2i(2, 4));
  EXPECT_EQ(spec->recv_gp_ed, taVector2i(3, 4));
  EXPECT_EQ(spec->n_send_units, taVector2i(12, 14));
  EXPECT_EQ(spec->rf_ovlp, taVector2i(5, 3));             // 15 / 3 = 5; 14 / 5 = 2.8 -> 3
  EXPECT_FLOAT_EQ(spec->rf_move.x, 4.0f);                 // 12 / 3
  EXPECT_FLOAT_EQ(spec->rf_move.y, 3.0f);                 // 15 / 5
  EXPECT_EQ(spec->rf_width, taVector2i(15, 9));           // 5 * 2 * 1.5, 3 * 2 * 1.5
}

TEST(TiledRFPrjn, RegionsStepByTheMoveAndLeaveTheLastColumnOut) {
  NetFixture f;
  Layer* snd = f.AddLayer("snd", 16, 16);
  Layer* rcv = f.AddLayer("rcv", 2, 1, 4, 4);
  Projection* p = f.AddPrjn(rcv, snd);
  UseSpec<TiledRFPrjnSpec>(p);
  taMsgCapture cap;
  f.net->Build();
  EXPECT_EQ(cap.errors() + cap.warnings(), 0);
  // Starts are multiples of the fractional move, 0, 3.2, 6.4 and 9.6, cut to whole units. Adding
  // up a move already cut to 3 would give the same starts here, but not in larger layers.
  const int st[4] = {0, 3, 6, 9};
  for (int gy = 0; gy < 4; ++gy) {
    for (int gx = 0; gx < 4; ++gx) {
      for (int ui = 0; ui < 2; ++ui) {
        Unit* ru = rcv->UnitAtUnGpIdx(ui, gy * 4 + gx);
        std::vector<Unit*> exp;
        for (int y = st[gy]; y < st[gy] + 6; ++y)
          for (int x = st[gx]; x < st[gx] + 6; ++x) exp.push_back(snd->UnitAtCoord(x, y));
        EXPECT_EQ(Senders(ru, p), exp) << gx << "," << gy;
        EXPECT_EQ(ru->recv.FindPrjn(p)->alloc_size, 36);
      }
    }
  }
  // The last region covers 9 to 14, so column 15 sends nothing. Its sending groups still exist and
  // must be empty in allocation too, which the check after this loop confirms.
  for (int y = 0; y < 16; ++y) EXPECT_EQ(snd->UnitAtCoord(15, y)->send.FindPrjn(p)->size, 0);
  ExpectSendExact(snd, p);
}

TEST(TiledRFPrjn, ExcludedAndBorderGroupsStayUnconnected) {
  // Excluding 2 groups from index 1 on each axis removes the inner block, while a border of 1
  // leaves just that block. The last row starts the exclusion at 0 with a count of 0, which must
  // exclude nothing.
  struct Case {
    int ex_st, ex_n, border;
    std::set<int> unconnected;   // group indices of a 4 x 4 layer
  } cases[] = {
      {1, 2, 0, {5, 6, 9, 10}},
      {-1, 0, 0, {}},
      {0, 0, 1, {0, 1, 2, 3, 4, 7, 8, 11, 12, 13, 14, 15}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "ex_st " << c.ex_st << " ex_n " << c.ex_n << " border " << c.border);
    NetFixture f;
    Layer* snd = f.AddLayer("snd", 16, 16);
    Layer* rcv = f.AddLayer("rcv", 1, 1, 4, 4);
    Projection* p = f.AddPrjn(rcv, snd);
    TiledRFPrjnSpec* spec = UseSpec<TiledRFPrjnSpec>(p);
    // A single number assigned to these two-axis members applies to x and y alike, which is why
    // the expected sets are symmetric.
    spec->recv_gp_ex_st = c.ex_st;
    spec->recv_gp_ex_n = c.ex_n;
    spec->recv_gp_border = c.border;
    f.net->Build();
    for (int g = 0; g < 16; ++g) {
      const int n = NRecv(rcv->UnitAtUnGpIdx(0, g), p);
      if (c.unconnected.count(g)) EXPECT_EQ(n, 0) << "group " << g;
      else EXPECT_GT(n, 0) << "group " << g;
    }
    ExpectSendExact(snd, p);
  }
}

TEST(TiledRFPrjn, ProbAddConsTriesHalfTheFieldPerUnit) {
  NetFixture f;
  Layer* snd = f.AddLayer("snd", 16, 16);
  Layer* rcv = f.AddLayer("rcv", 1, 1, 4, 4);
  Projection* p = f.AddPrjn(rcv, snd);
  TiledRFPrjnSpec* spec = UseSpec<TiledRFPrjnSpec>(p);
  f.net->Build();
  // empty one unit's 6 x 6 field; every other unit is full and keeps what it has
  Unit* ru = rcv->UnitAtUnGpIdx(0, 1 * 4 + 2);
  // Copied before disconnecting because the loop below changes the very list that Senders reads.
  const std::vector<Unit*> field = Senders(ru, p);
  ASSERT_EQ(field.size(), 36u);
  for (Unit* su : field) ASSERT_TRUE(ru->DisConnectFrom(su, p));
  taMsgCapture cap;
  // Half of the 36 cells are tried, 18, and in an empty field each try adds a connection. The full
  // units have nothing to add, so the total over the projection comes from this unit alone.
  EXPECT_EQ(spec->ProbAddCons_impl(p, 0.5f, 0.25f), 18);
  EXPECT_EQ(cap.errors(), 0);
  std::vector<Unit*> now = Senders(ru, p);
  std::set<Unit*> distinct(now.begin(), now.end());
  // As many distinct senders as connections added shows that the random choice does not pick a
  // cell twice.
  EXPECT_EQ(distinct.size(), 18u);
  for (Unit* su : now) EXPECT_TRUE(std::count(field.begin(), field.end(), su) == 1);
  RecvCons* rg = ru->recv.FindPrjn(p);
  for (int i = 0; i < rg->size; ++i) EXPECT_FLOAT_EQ(rg->OwnCn(i, BaseCons::WT), 0.25f);
  // a proportion above 1 tries each cell once and fills the rest of the field
  EXPECT_EQ(spec->ProbAddCons_impl(p, 3.0f), 18);
  // The tries stop at the 36 cells of the field; 18 of these were already connected and the other
  // 18 were added.
  EXPECT_EQ(NRecv(ru, p), 36);
  EXPECT_EQ(cap.errors(), 0);
  EXPECT_EQ(spec->ProbAddCons_impl(p, 0.01f), 0) << "36 * 0.01 truncates to 0";
}

TEST(TiledRFPrjn, SelfProjectionLeavesOutOwnConnectionUnlessSelfCon) {
  for (bool self_con : {false, true}) {
    SCOPED_TRACE(testing::Message() << "self_con " << self_con);
    NetFixture f;
    Layer* lay = f.AddLayer("lay", 2, 2, 2, 2);
    Projection* p = f.AddPrjn(lay, nullptr);
    UseSpec<TiledRFPrjnSpec>(p)->self_con = self_con;
    f.net->Build();
    EXPECT_EQ(SelfConnected(lay, p), self_con);
    ExpectSendExact(lay, p);
  }
}

TEST(TiledRFPrjn, UnbuildableProjectionsAreWarnedAbout) {
  // The first case fails for lack of groups, the second because the border uses up all of them.
  // The geometry check in InitRFSizes has to catch both before any connection is made.
  struct Case { bool recv_gps; int border; const char* msg; } cases[] = {
      {false, 0, "requires recv layer to have unit groups!"},
      {true, 3, "leaves no receiving groups to connect"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.msg);
    NetFixture f;
    Layer* snd = f.AddLayer("snd", 8, 8);
    Layer* rcv = c.recv_gps ? f.AddLayer("rcv", 1, 1, 4, 4) : f.AddLayer("rcv", 4, 4);
    Projection* p = f.AddPrjn(rcv, snd);
    TiledRFPrjnSpec* spec = UseSpec<TiledRFPrjnSpec>(p);
    spec->recv_gp_border = c.border;   // 4 - 2 * 3 = -2 groups
    taMsgCapture cap;
    f.net->Build();
    ASSERT_EQ(cap.warnings(), 1);
    EXPECT_TRUE(cap.Last().contains(c.msg));
    EXPECT_TRUE(cap.Last().contains("InitRFSizes"));
    FOREACH_LEAF(Unit, u, rcv->units) EXPECT_EQ(NRecv(u, p), 0);
    // The same refusal applies to adding connections later: nothing is added and no error is
    // raised.
    EXPECT_EQ(spec->ProbAddCons_impl(p, 1.0f), 0);
    EXPECT_EQ(cap.errors(), 0);
  }
}

TEST(TiledRFPrjn, FieldWiderThanTheLayerAllocatesOnlyTheLayer) {
  NetFixture f;
  Layer* snd = f.AddLayer("snd", 4, 3);
  Layer* rcv = f.AddLayer("rcv", 1, 1, 1, 1);
  Projection* p = f.AddPrjn(rcv, snd);
  TiledRFPrjnSpec* spec = UseSpec<TiledRFPrjnSpec>(p);
  spec->rf_width_mult = 50.0f;
  taMsgCapture cap;
  f.net->Build();
  EXPECT_EQ(cap.errors(), 0);
  // In x the overlap is 4 / 2 = 2, in y 3 / 2 = 1.5 rounded to 2, so both widths are 2 * 2 * 50 =
  // 200. The width member keeps this value; it is the allocation that is limited to the 4 * 3 = 12
  // units present, rather than 40000.
  EXPECT_EQ(spec->rf_width, taVector2i(200, 200));
  RecvCons* rg = rcv->units.Leaf(0)->recv.FindPrjn(p);
  EXPECT_EQ(rg->size, 12);
  EXPECT_EQ(rg->alloc_size, 12);
}

// ------------------------------------------------------------------ TiledNovlpPrjnSpec

TEST(TiledNovlpPrjn, RegionsTileTheSendingLayer) {
  // Edges are multiples of the fractional width, and a unit cut by an edge goes to both
  // neighbours. With 10 / 4 = 2.5 the second region runs from 2.5 to 5 and takes columns 2 to 4,
  // sharing column 2 with the first.
  struct Case {
    int send_x, send_y, gp_x, gp_y;
    float width_x;
    std::vector<std::pair<int, int>> x_ranges;   // per group column, inclusive
    int alloc;
  } cases[] = {
      {8, 8, 4, 4, 2.0f, {{0, 1}, {2, 3}, {4, 5}, {6, 7}}, 9},
      {10, 1, 4, 1, 2.5f, {{0, 2}, {2, 4}, {5, 7}, {7, 9}}, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.send_x << " units over " << c.gp_x << " groups");
    NetFixture f;
    Layer* snd = f.AddLayer("snd", c.send_x, c.send_y);
    Layer* rcv = f.AddLayer("rcv", 2, 1, c.gp_x, c.gp_y);
    Projection* p = f.AddPrjn(rcv, snd);
    TiledNovlpPrjnSpec* spec = UseSpec<TiledNovlpPrjnSpec>(p);
    taMsgCapture cap;
    f.net->Build();
    EXPECT_EQ(cap.errors() + cap.warnings(), 0);
    EXPECT_FLOAT_EQ(spec->rf_width.x, c.width_x);
    EXPECT_EQ(spec->ru_geo, taVector2i(c.gp_x, c.gp_y));
    EXPECT_EQ(spec->su_act_geom, taVector2i(c.send_x, c.send_y));
    for (int gy = 0; gy < c.gp_y; ++gy) {
      for (int gx = 0; gx < c.gp_x; ++gx) {
        for (int ui = 0; ui < 2; ++ui) {
          Unit* ru = rcv->UnitAtUnGpIdx(ui, gy * c.gp_x + gx);
          std::vector<Unit*> exp;
          // The case with a single sending row has one row of groups as well; in the other case 8
          // rows over 4 groups give regions 2 units high.
          const int y0 = c.send_y == 1 ? 0 : 2 * gy;
          const int y1 = c.send_y == 1 ? 0 : 2 * gy + 1;
          for (int y = y0; y <= y1; ++y)
            for (int x = c.x_ranges[gx].first; x <= c.x_ranges[gx].second; ++x) exp.push_back(snd->UnitAtCoord(x, y));
          EXPECT_EQ(Senders(ru, p), exp) << gx << "," << gy;
          // The receiving allocation is an upper bound here: 3 * 3 = 9 slots for 2 x 2 units, and
          // 3 * 2 = 6 for 3 x 1. The sending side is still expected to be exact.
          EXPECT_EQ(ru->recv.FindPrjn(p)->alloc_size, c.alloc);
        }
      }
    }
    ExpectSendExact(snd, p);
  }
}

TEST(TiledNovlpPrjn, ReciprocalMirrorsTheForwardTiling) {
  NetFixture f;
  Layer* lo = f.AddLayer("lo", 10, 6);
  Layer* hi = f.AddLayer("hi", 2, 1, 4, 3);
  Projection* fwd = f.AddPrjn(hi, lo);
  Projection* back = f.AddPrjn(lo, hi);
  UseSpec<TiledNovlpPrjnSpec>(fwd);
  TiledNovlpPrjnSpec* bs = OwnSpec<TiledNovlpPrjnSpec>(f.net, back);
  ASSERT_NE(bs, fwd->GetPrjnSpec());
  bs->reciprocal = true;
  taMsgCapture cap;
  f.net->Build();
  EXPECT_EQ(cap.errors() + cap.warnings(), 0);
  // The derived members follow the role in the tiling and not the direction of the projection:
  // ru_geo holds the groups of hi although hi is the sender here, and su_act_geom the units of lo.
  EXPECT_EQ(bs->ru_geo, taVector2i(4, 3));
  EXPECT_EQ(bs->su_act_geom, taVector2i(10, 6));
  EXPECT_FALSE(Pairs(fwd).empty());
  EXPECT_EQ(Pairs(back), Mirrored(Pairs(fwd)));
  FOREACH_LEAF(Unit, u, lo->units) {
    RecvCons* rg = u->recv.FindPrjn(back);
    EXPECT_EQ(rg->size, rg->alloc_size) << "counted exactly";
  }
  ExpectSendExact(hi, back);
  // shared border columns receive from both neighbouring groups
  EXPECT_EQ(NRecv(lo->UnitAtCoord(2, 0), back), 4);
  // Column 3 lies in the second region alone and so hears from that group's 2 units. Column 2 is
  // cut by the edge at 2.5 and hears from two groups, 2 * 2 = 4.
  EXPECT_EQ(NRecv(lo->UnitAtCoord(3, 0), back), 2);
}

TEST(TiledNovlpPrjn, SelfProjectionLeavesOutOwnConnectionUnlessSelfCon) {
  for (bool reciprocal : {false, true}) {
    for (bool self_con : {false, true}) {
      SCOPED_TRACE(testing::Message() << "self_con " << self_con << " reciprocal " << reciprocal);
      NetFixture f;
      Layer* lay = f.AddLayer("lay", 2, 2, 2, 2);
      Projection* p = f.AddPrjn(lay, nullptr);
      TiledNovlpPrjnSpec* spec = UseSpec<TiledNovlpPrjnSpec>(p);
      spec->self_con = self_con;
      spec->reciprocal = reciprocal;
      taMsgCapture cap;
      f.net->Build();
      EXPECT_EQ(cap.errors(), 0);
      EXPECT_EQ(SelfConnected(lay, p), self_con);
      // Each group's region is 2 x 2 units, so a unit has 4 senders, or 3 without itself. The
      // regions do not overlap, so the reciprocal direction gives the same counts.
      FOREACH_LEAF(Unit, u, lay->units) EXPECT_EQ(NRecv(u, p), self_con ? 4 : 3);
    }
  }
}

TEST(TiledNovlpPrjn, TilingLayerWithoutGroupsIsWarnedAbout) {
  for (bool reciprocal : {false, true}) {
    SCOPED_TRACE(testing::Message() << "reciprocal " << reciprocal);
    NetFixture f;
    Layer* snd = f.AddLayer("snd", 8, 8);
    // Both layers are flat, so whichever one does the tiling lacks groups. The same message is
    // expected in both directions.
    Layer* rcv = f.AddLayer("rcv", 4, 4);
    Projection* p = f.AddPrjn(rcv, snd);
    TiledNovlpPrjnSpec* spec = UseSpec<TiledNovlpPrjnSpec>(p);
    spec->reciprocal = reciprocal;
    taMsgCapture cap;
    f.net->Build();
    ASSERT_EQ(cap.warnings(), 1);
    EXPECT_TRUE(cap.Last().contains("requires recv layer to have unit groups!"));
    FOREACH_LEAF(Unit, u, rcv->units) EXPECT_EQ(NRecv(u, p), 0);
    EXPECT_EQ(spec->ProbAddCons(p, 1.0f), 0);
  }
}

TEST(TiledNovlpPrjn, GroupsBeyondTheGroupCountAreSkipped) {
  NetFixture f;
  Layer* snd = f.AddLayer("snd", 6, 4);
  Layer* rcv = f.AddLayer("rcv", 1, 1, 3, 2);
  rcv->SetLayerUnitGpGeom(3, 2, true, 5);
  rcv->UpdateAfterEdit();
  ASSERT_EQ(rcv->gp_geom.n, 5);
  Projection* p = f.AddPrjn(rcv, snd);
  UseSpec<TiledNovlpPrjnSpec>(p);
  taMsgCapture cap;
  f.net->Build();
  EXPECT_EQ(cap.errors(), 0);
  // Regions are 6 / 3 = 2 by 4 / 2 = 2 units, and 5 groups of one unit read 4 senders each. The
  // units under the absent sixth group must have no sending slots set aside, which the next check
  // covers.
  EXPECT_EQ((int)Pairs(p).size(), 5 * 4);
  ExpectSendExact(snd, p);
}

// ------------------------------------------------------------------ registration

TEST(TiledPrjnSpecs, RegisterTheirMembersAndMethods) {
  // The member lists are complete and in registration order, so adding, removing or moving a
  // member of a spec means changing them too. The method lists are looked up by name and may leave
  // methods out.
  struct Case {
    TypeDef* td;
    std::vector<std::pair<const char*, const char*>> members;   // name, an option it carries ("" = none needed)
    std::vector<std::pair<const char*, const char*>> methods;
  } cases[] = {
      {TiledGpRFPrjnSpec::StatTypeDef(),
       {{"send_gp_size", ""}, {"send_gp_skip", ""}, {"wrap", ""}, {"reciprocal", ""}, {"gauss_sig", ""},
        {"wt_range", "CONDSHOW_ON_init_wts"}, {"trg_recv_geom", "READ_ONLY"}, {"trg_send_geom", "SHOW"}},
       {{"Connect_impl", "CAT_Structure"}, {"ProbAddCons_impl", "CAT_Structure"}, {"C_Init_Weights", "CAT_Weights"},
        {"Connect_Reciprocal", ""}, {"SetWtFmDist", ""}, {"TrgRecvFmSend", "BUTTON"}, {"TrgSendFmRecv", "BUTTON"}}},
      {TiledRFPrjnSpec::StatTypeDef(),
       {{"recv_gp_border", ""}, {"recv_gp_ex_st", ""}, {"recv_gp_ex_n", ""}, {"send_border", ""},
        {"send_adj_rfsz", ""}, {"send_adj_sndloc", ""}, {"rf_width_mult", ""}, {"ru_geo", "READ_ONLY"},
        {"recv_gp_ed", "READ_ONLY"}, {"recv_gp_ex_ed", "READ_ONLY"}, {"su_act_geom", "READ_ONLY"},
        {"n_recv_gps", "READ_ONLY"}, {"n_send_units", "READ_ONLY"}, {"rf_ovlp", "READ_ONLY"},
        {"rf_move", "READ_ONLY"}, {"rf_width", "READ_ONLY"}},
       {{"Connect_impl", "CAT_Structure"}, {"ProbAddCons_impl", "CAT_Structure"}, {"InitRFSizes", ""},
        {"SelectRF", "BUTTON"}}},
      {TiledNovlpPrjnSpec::StatTypeDef(),
       {{"reciprocal", ""}, {"ru_geo", "READ_ONLY"}, {"su_act_geom", "READ_ONLY"}, {"rf_width", "READ_ONLY"}},
       {{"InitRFSizes", ""}, {"Connect_impl", "CAT_Structure"}, {"Connect_Reciprocal", ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.td->name.chars());
    std::vector<MemberDef*> own = c.td->OwnMembers();
    // Must stop the test on a mismatch, because the loop below uses one index for both lists.
    ASSERT_EQ(own.size(), c.members.size());
    for (size_t i = 0; i < own.size(); ++i) {
      EXPECT_EQ(std::string(own[i]->name.chars()), c.members[i].first);
      EXPECT_FALSE(own[i]->desc.empty()) << own[i]->name.chars();
      // Tests for a non-empty option string; the empty one marks members for which no option is
      // checked.
      if (*c.members[i].second) {
        EXPECT_TRUE(own[i]->HasOption(c.members[i].second)) << own[i]->name.chars();
      }
    }
    for (auto& m : c.methods) {
      MethodDef* md = c.td->FindMethodName(m.first);
      ASSERT_NE(md, nullptr) << m.first;
      // The lookup alone could be satisfied by a base class. The owner check demands that the
      // class registers its own version of the method.
      EXPECT_EQ(md->owner_type, c.td) << m.first;
      if (*m.second) {
        EXPECT_TRUE(md->HasOption(m.second)) << m.first;
      }
    }
  }
  MethodDef* pac = TiledGpRFPrjnSpec::StatTypeDef()->FindMethodName("ProbAddCons_impl");
  // A fatal check, since the next line reads the third argument's default. Defaults are registered
  // as source text, hence the comparison with a string.
  ASSERT_EQ(pac->arg_names.size(), 3u);
  EXPECT_EQ(pac->arg_defs[2], "0.0f");
  EXPECT_EQ(TiledGpRFPrjnSpec::StatTypeDef()->FindMethodName("Connect_UnitGroup"), nullptr);
  // defaults and copying
  TiledGpRFPrjnSpec a;
  EXPECT_EQ(a.send_gp_size, taVector2i(4, 4));
  EXPECT_EQ(a.send_gp_skip, taVector2i(2, 2));
  EXPECT_FLOAT_EQ(a.gauss_sig, 1.0f);
  a.send_gp_skip.Set(3, 1);
  a.wrap = true;
  // Together with the skip and the flag this covers a vector, a plain value and a range, and all
  // three must survive Copy. The values differ from the defaults where those are checked above, so
  // an empty copy would be noticed.
  a.wt_range.Set(0.1f, 0.4f);
  TiledGpRFPrjnSpec b;
  b.Copy(a);
  EXPECT_EQ(b.send_gp_skip, taVector2i(3, 1));
  EXPECT_TRUE(b.wrap);
  EXPECT_FLOAT_EQ(b.wt_range.max, 0.4f);
  TiledRFPrjnSpec r;
  EXPECT_EQ(r.recv_gp_ex_st, taVector2i(-1, -1));
  EXPECT_FLOAT_EQ(r.rf_width_mult, 1.0f);
}
