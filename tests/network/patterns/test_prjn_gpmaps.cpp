// Unit-group pattern specs: random group tessellation, group map convergence and
// divergence (plain and tiled), gaussian receptive fields and gradient weights. Small
// layers built in code; connections checked as flat indices and weights against values
// worked from the formulas.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "net_fixture.h"

#include "GaussRFPrjnSpec.h"
#include "GpMapConvergePrjnSpec.h"
#include "GpMapDivergePrjnSpec.h"
#include "GpRndTesselPrjnSpec.h"
#include "GradientWtsPrjnSpec.h"
#include "MTRnd.h"
#include "RecvCons.h"
#include "SendCons.h"
#include "TiledGpMapConvergePrjnSpec.h"
#include "taMsgSink.h"

namespace {

// Runs the connection rules of several projection specs on small networks and compares the sender
// lists, weights and room they produce with values worked out separately. A network test adds
// layers and a projection to a NetFixture, picks a spec with UseSpec, sets its members and then
// calls Build, which makes units and connections. Members have to be set before that call, since
// the pattern is made from them there. The small read-back helpers then look at both ends of the
// connections, in the recv and send groups of the units. Other tests need no network and call a
// spec's own methods on a reference-counted object.
template <class T> T* UseSpec(Projection* p) {
  // The type goes in first: GetSpecOfType is given no type of its own, so it can only go by what
  // the spec pointer holds.
  p->spec.type = T::StatTypeDef();
  p->spec.GetSpecOfType(false);
  // Gives null if the projection ended up with a spec of another type, so callers that use the
  // pointer depend on the two lines above having worked.
  return dynamic_cast<T*>(p->GetPrjnSpec());
}

// a spec of its own, even when the network has one of that type already
template <class T> T* UseNewSpec(Projection* p, Network* net) {
  T* sp = static_cast<T*>(net->specs.New(1, T::StatTypeDef()));
  p->spec.type = T::StatTypeDef();
  // Points the projection at this very object. A lookup by type could hand back the spec another
  // projection already uses, and a member set for one would then change both.
  p->spec.SetSpec(sp);
  return sp;
}

// Flat indices of ru's senders in connection order. A unit with no receiving group for prjn gives
// an empty list, just like a unit whose group holds no connections, so callers cannot tell the two
// apart.
std::vector<int> Senders(Unit* ru, Projection* prjn) {
  std::vector<int> r;
  if (RecvCons* rg = ru->recv.FindPrjn(prjn))
    for (int i = 0; i < rg->size; ++i) r.push_back(rg->UnIdx(i));
  return r;
}

// The sending-side counterpart of Senders. A missing group counts as 0 connections, so tests can
// loop over all the sending units without checking first.
int NSend(Unit* su, Projection* prjn) {
  SendCons* sg = su->send.FindPrjn(prjn);
  return sg ? sg->size : 0;
}

// The unit must have a receiving group for prjn and i must lie within its size; nothing is checked
// here. The index runs as in Senders, so element i of that list is the sender of weight i.
float Wt(Unit* ru, Projection* prjn, int i) {
  RecvCons* rg = ru->recv.FindPrjn(prjn);
  return rg->Cn(i, BaseCons::WT, prjn->layer->own_net);
}

// Collects (receiver, sender) pairs. Being a set, it drops connection order and repeated
// connections, so a test that must notice a duplicate also compares counts.
std::set<std::pair<int, int>> Pairs(Projection* prjn) {
  std::set<std::pair<int, int>> r;
  FOREACH_LEAF(Unit, ru, prjn->layer->units) {
    for (int s : Senders(ru, prjn)) r.insert({ru->flat_idx, s});
  }
  return r;
}

// Counts connections with repeats, which Pairs would hide. It goes through Senders, so receivers
// without a group add 0.
int NCons(Projection* prjn) {
  int n = 0;
  FOREACH_LEAF(Unit, ru, prjn->layer->units) n += (int)Senders(ru, prjn).size();
  return n;
}

// Swaps the two halves of each pair: {(0, 1)} becomes {(1, 0)}. A symmetric pattern equals its own
// mirror, and a backward projection equals the mirror of the forward one, because receiver and
// sender trade places.
std::set<std::pair<int, int>> Mirrored(const std::set<std::pair<int, int>>& in) {
  std::set<std::pair<int, int>> r;
  for (auto& pr : in) r.insert({pr.second, pr.first});
  return r;
}

}  // namespace

// ------------------------------------------------------------ group map convergence

TEST(GpMapConverge, EachUnitReceivesItsIndexFromEveryGroupInOrder) {
  NetFixture f;
  // The first two numbers are the units of one group, the last two the groups: 3 x 2 = 6 groups of
  // 16 units, against a receiving layer of 16 units without groups.
  Layer* s = f.AddLayer("s", 4, 4, 3, 2);
  Layer* r = f.AddLayer("r", 4, 4);
  Projection* p = f.AddPrjn(r, s);
  UseSpec<GpMapConvergePrjnSpec>(p);
  f.net->Build();
  for (int i = 0; i < 16; ++i) {
    Unit* ru = r->units.Leaf(i);
    std::vector<int> want;
    // The list is filled group by group, so comparing vectors checks the order as well. Receiver 5
    // must list unit 5 of group 0, then unit 5 of group 1, and so on up to group 5.
    for (int g = 0; g < 6; ++g) want.push_back(s->UnitAtUnGpIdx(i, g)->flat_idx);
    EXPECT_EQ(Senders(ru, p), want) << "unit " << i;
    // Room for exactly one sender per sending group, with nothing to spare.
    EXPECT_EQ(ru->recv.FindPrjn(p)->alloc_size, 6);
  }
  // Each of the 6 * 16 = 96 sending units has one index within its group, and so one receiver.
  FOREACH_LEAF(Unit, su, s->units) EXPECT_EQ(NSend(su, p), 1);
}

TEST(GpMapConverge, RefusesMismatchedOrUngroupedLayers) {
  struct Case {
    int sx, sy, sgx;   // sending geometry, groups in x (0 = none)
    const char* method;
    const char* text;
  } cases[] = {
      {4, 4, 0, "Connect_impl", "requires sending layer to have unit groups!"},
      {4, 3, 2, "GpMapConvergePrjnSpec::Connect_impl",
       "requires sending layer unit geometry to match receiving layer unit geometry, i.e., within each unit group!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    NetFixture f;
    // A group width of 0 also sets the height to 0, which makes a layer without groups; any other
    // width gives one row of groups.
    Layer* s = f.AddLayer("s", c.sx, c.sy, c.sgx, c.sgx ? 1 : 0);
    Layer* r = f.AddLayer("r", 4, 4);
    Projection* p = f.AddPrjn(r, s);
    UseSpec<GpMapConvergePrjnSpec>(p);
    taMsgCapture cap;
    f.net->Build();
    // An assertion rather than an expectation, because the next two checks read the text of that
    // one warning.
    ASSERT_EQ(cap.warnings(), 1);
    EXPECT_TRUE(cap.Last().contains(c.method));
    EXPECT_TRUE(cap.Last().contains(c.text));
    EXPECT_EQ(NCons(p), 0);
  }
}

TEST(GpMapConverge, ReceiversPastOneGroupStayUnconnected) {
  // a receiving layer with groups of its own: leaf indices 16.. must not reach into the
  // next sending group
  NetFixture f;
  Layer* s = f.AddLayer("s", 4, 4, 2, 1);
  Layer* r = f.AddLayer("r", 4, 4, 2, 1);
  Projection* p = f.AddPrjn(r, s);
  UseSpec<GpMapConvergePrjnSpec>(p);
  taMsgCapture cap;
  f.net->Build();
  EXPECT_EQ(cap.errors(), 0);
  // Receivers 0 to 15 form the first group and get one sender from each of the 2 sending groups.
  // Receivers 16 to 31 get none, and that is not reported as an error.
  for (int i = 0; i < 32; ++i) EXPECT_EQ(Senders(r->units.Leaf(i), p).size(), i < 16 ? 2u : 0u) << i;
  FOREACH_LEAF(Unit, su, s->units) EXPECT_EQ(NSend(su, p), 1);
}

TEST(GpMapDiverge, EachUnitSendsToItsIndexInEveryGroup) {
  NetFixture f;
  Layer* s = f.AddLayer("s", 5, 5);
  Layer* r = f.AddLayer("r", 5, 5, 2, 2);
  Projection* p = f.AddPrjn(r, s);
  UseSpec<GpMapDivergePrjnSpec>(p);
  f.net->Build();
  for (int g = 0; g < 4; ++g) {
    // Comparing with a one-element list checks both that there is a single sender and that it is
    // the one at the same index, whichever group the receiver is in.
    for (int i = 0; i < 25; ++i)
      EXPECT_EQ(Senders(r->UnitAtUnGpIdx(i, g), p), std::vector<int>{s->units.Leaf(i)->flat_idx});
  }
  // One connection into each of the 2 x 2 receiving groups.
  FOREACH_LEAF(Unit, su, s->units) EXPECT_EQ(NSend(su, p), 4);
}

TEST(GpMapDiverge, SendersPastOneGroupStayUnconnected) {
  NetFixture f;
  Layer* s = f.AddLayer("s", 5, 5, 2, 1);
  Layer* r = f.AddLayer("r", 5, 5, 2, 2);
  Projection* p = f.AddPrjn(r, s);
  UseSpec<GpMapDivergePrjnSpec>(p);
  taMsgCapture cap;
  f.net->Build();
  EXPECT_EQ(cap.errors(), 0);
  // The sending layer has 2 * 25 = 50 units, but a receiving group has only indices 0 to 24.
  // Senders 25 to 49 therefore have no partner, while the first 25 reach all 4 groups.
  for (int i = 0; i < 50; ++i) EXPECT_EQ(NSend(s->units.Leaf(i), p), i < 25 ? 4 : 0) << i;
  FOREACH_LEAF(Unit, ru, r->units) EXPECT_EQ(Senders(ru, p).size(), 1u);
}

TEST(GpMapDiverge, RefusesReceiverWithoutGroupsOrOtherGeometry) {
  for (int case_no = 0; case_no < 2; ++case_no) {
    NetFixture f;
    Layer* s = f.AddLayer("s", 5, 5);
    // Case 0 has matching units but no groups. Case 1 has groups, but of 5 x 4 units against 5 x
    // 5, so only the geometry check can refuse it.
    Layer* r = case_no == 0 ? f.AddLayer("r", 5, 5) : f.AddLayer("r", 5, 4, 2, 2);
    Projection* p = f.AddPrjn(r, s);
    UseSpec<GpMapDivergePrjnSpec>(p);
    taMsgCapture cap;
    f.net->Build();
    ASSERT_EQ(cap.warnings(), 1) << case_no;
    EXPECT_TRUE(cap.Last().contains("GpMapDivergePrjnSpec::Connect_impl"));
    EXPECT_TRUE(cap.Last().contains(case_no == 0 ? "requires receiving layer to have unit groups!"
                                                 : "requires sending layer unit geometry to match"));
    EXPECT_EQ(NCons(p), 0);
  }
}

// ------------------------------------------------------------ tiled group map convergence

TEST(TiledGpMapConverge, TargetGeometries) {
  struct Case {
    bool wrap;
    bool fm_send;   // TrgRecvFmSend, else TrgSendFmRecv
    // The geometry handed in: a sending size when fm_send is set, otherwise a receiving size.
    int ax, ay;
    int recv, send;  // expected (square) geometries
    // True when the tiling covers the given size exactly. The numbers fit tiles 4 wide placed
    // every 2 units: 8 gives (8 - 4) / 2 + 1 = 3 tiles, or 8 / 2 = 4 with wrap. A size of 9 also
    // gives 3, but those cover only 2 * 2 + 4 = 8 units, hence false.
    bool rval;
  } cases[] = {
      {false, true, 8, 8, 3, 8, true},
      {true, true, 8, 8, 4, 8, true},
      {false, true, 9, 9, 3, 8, false},
      {false, false, 3, 3, 3, 8, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.wrap << c.fm_send << c.ax);
    auto* sp = new TiledGpMapConvergePrjnSpec;
    // Takes one reference on the heap object; unRefDone at the end of the loop body gives it back
    // and lets the object go.
    taBase::Ref(sp);
    sp->wrap = c.wrap;
    bool rv = c.fm_send ? sp->TrgRecvFmSend(c.ax, c.ay) : sp->TrgSendFmRecv(c.ax, c.ay);
    EXPECT_EQ(rv, c.rval);
    EXPECT_EQ(sp->trg_recv_geom, taVector2i(c.recv, c.recv));
    EXPECT_EQ(sp->trg_send_geom, taVector2i(c.send, c.send));
    taBase::unRefDone(sp);
  }
}

TEST(TiledGpMapConverge, ZeroSkipIsAnErrorNotADivision) {
  auto* sp = new TiledGpMapConvergePrjnSpec;
  taBase::Ref(sp);
  // Only x is zero. One bad axis is enough for both calls to be refused.
  sp->send_tile_skip.Set(0, 2);
  taMsgCapture cap;
  EXPECT_FALSE(sp->TrgRecvFmSend(8, 8));
  EXPECT_FALSE(sp->TrgSendFmRecv(3, 3));
  // One error for each of the two calls.
  EXPECT_EQ(cap.errors(), 2);
  EXPECT_TRUE(cap.Last().contains("send_tile_skip must not be 0"));
  // The refusal comes before a target is worked out, so the sending geometry still reads (0, 0).
  EXPECT_EQ(sp->trg_send_geom, taVector2i(0, 0));
  taBase::unRefDone(sp);
}

namespace {
// sending layer: 2 groups of 8 x 8 units; receiving: 3 x 3 groups (4 x 4 with wrap) of one unit
struct TiledFixture {
  // Declared first, so it is constructed before the constructor body adds layers to it. The
  // pointers below refer into its network and are not deleted here.
  NetFixture f;
  Layer* s;
  Layer* r;
  Projection* p;
  TiledGpMapConvergePrjnSpec* sp;
  // Leaves Build to the test, which may still change the spec or add a second projection.
  explicit TiledFixture(bool wrap) {
    s = f.AddLayer("s", 8, 8, 2, 1);
    // With wrap the tiles start at 0, 2, 4 and 6 along each side of 8 units, shifted by one skip.
    // Without it a tile starting at 6 would run to 9, past the last unit 7, so only 3 starts
    // remain.
    r = wrap ? f.AddLayer("r", 1, 1, 4, 4) : f.AddLayer("r", 1, 1, 3, 3);
    p = f.AddPrjn(r, s);
    sp = UseSpec<TiledGpMapConvergePrjnSpec>(p);
    sp->wrap = wrap;
  }
  // senders of receiving group (gx, gy): tile positions row by row, then sending groups
  std::vector<int> Expected(const std::vector<int>& xs, const std::vector<int>& ys) const {
    // Unit index within a group is y * 8 + x, so (2, 1) is unit 10. Both sending groups are listed
    // for one position before the next position follows.
    std::vector<int> want;
    for (int y : ys)
      for (int x : xs)
        for (int g = 0; g < 2; ++g) want.push_back(s->UnitAtUnGpIdx(y * 8 + x, g)->flat_idx);
    return want;
  }
};
}  // namespace

TEST(TiledGpMapConverge, ReceivingGroupReadsItsTileFromEverySendingGroup) {
  TiledFixture t(false);
  t.f.net->Build();
  // Receiving group 1 is (1, 0), so its tile starts at x = 1 * 2 = 2 and covers columns 2 to 5 and
  // rows 0 to 3. Group 8 is (2, 2) and starts at (4, 4).
  EXPECT_EQ(Senders(t.r->UnitAtUnGpIdx(0, 1), t.p), t.Expected({2, 3, 4, 5}, {0, 1, 2, 3}));
  EXPECT_EQ(Senders(t.r->UnitAtUnGpIdx(0, 8), t.p), t.Expected({4, 5, 6, 7}, {4, 5, 6, 7}));
  // 4 x 4 tile positions in each of 2 sending groups make 32.
  EXPECT_EQ(t.r->UnitAtUnGpIdx(0, 0)->recv.FindPrjn(t.p)->alloc_size, 32);
  // sending units are sized exactly by the counting pass: position (2, 0) lies in tiles x 0, 1
  Unit* su = t.s->UnitAtUnGpIdx(2, 0);
  // Column 2 lies in the tiles covering 0 to 3 and 2 to 5, while row 0 lies only in the first tile
  // row: 2 * 1 = 2 receivers.
  EXPECT_EQ(NSend(su, t.p), 2);
  EXPECT_EQ(su->send.FindPrjn(t.p)->alloc_size, 2);
}

TEST(TiledGpMapConverge, WrapStartsOneSkipBeforeTheEdge) {
  TiledFixture t(true);
  t.f.net->Build();
  // The first tile starts at -2, which folds round to 6, so the order is 6, 7, 0, 1 on each axis.
  // The list starts at the folded position and is not sorted by index.
  EXPECT_EQ(Senders(t.r->UnitAtUnGpIdx(0, 0), t.p), t.Expected({6, 7, 0, 1}, {6, 7, 0, 1}));
}

TEST(TiledGpMapConverge, ReciprocalMirrorsTheForwardTiling) {
  TiledFixture t(false);
  // The same two layers with the roles exchanged: s now receives from r.
  Projection* back = t.f.AddPrjn(t.s, t.r);
  auto* bsp = UseNewSpec<TiledGpMapConvergePrjnSpec>(back, t.f.net);
  // With one shared spec, setting reciprocal below would also change the forward projection, and
  // the comparison would prove nothing.
  ASSERT_NE(bsp, t.sp) << "own spec for the backward projection";
  bsp->reciprocal = true;
  t.f.net->Build();
  EXPECT_EQ(Pairs(back), Mirrored(Pairs(t.p)));
  // receiving groups sized exactly from the per-position counts
  FOREACH_LEAF(Unit, su, t.s->units) {
    RecvCons* rg = su->recv.FindPrjn(back);
    ASSERT_TRUE(rg);
    // The count differs by position, so a single size for all units would fail here. Unit (0, 0)
    // lies in one tile and has 1 sender; unit (2, 2) lies in two tiles on each axis and has 4.
    EXPECT_EQ(rg->size, rg->alloc_size);
  }
}

TEST(TiledGpMapConverge, ProbAddConsAddsNothingAndCountsNothing) {
  TiledFixture t(false);
  t.f.net->Build();
  // Taken after Build, so it is 9 receivers * 32 = 288 and not zero. A call that added or removed
  // connections would show.
  const int before = NCons(t.p);
  EXPECT_EQ(t.sp->ProbAddCons_impl(t.p, 1.0f, 0.5f), 0);
  EXPECT_EQ(NCons(t.p), before);
}

// ------------------------------------------------------------ gaussian receptive fields

namespace {
// The value is 1 at the centre and falls with squared distance over sig squared; all arguments are
// in units of the sending layer. Gauss(0, 0, 2, 2, 1) is exp(-0.5 * 8) = exp(-4), about 0.018.
float Gauss(double x, double y, double cx, double cy, double sig) {
  return std::exp((float)((-0.5 * ((y - cy) * (y - cy) + (x - cx) * (x - cx))) / (sig * sig)));
}
// Turns a layer position into the numbering that Senders returns, so the two can be compared
// directly.
int FlatAt(Layer* lay, int x, int y) { return lay->UnitAtCoord(x, y)->flat_idx; }
}  // namespace

TEST(GaussRF, DefaultWindowWeights) {
  NetFixture f;
  Layer* s = f.AddLayer("s", 12, 12);
  Layer* r = f.AddLayer("r", 3, 3);
  Projection* p = f.AddPrjn(r, s);
  auto* sp = UseSpec<GaussRFPrjnSpec>(p);
  // The weights read below come from the spec itself, so this switch has to be on without being
  // set.
  EXPECT_TRUE(sp->init_wts);
  f.net->Build();
  Unit* ru = r->UnitAtCoord(1, 1);
  // A 6 x 6 window. Receiver (1, 1) sees columns and rows 3 to 8, three units on from receiver (0,
  // 0).
  ASSERT_EQ(Senders(ru, p).size(), 36u);
  EXPECT_EQ(Senders(ru, p).front(), FlatAt(s, 3, 3));
  EXPECT_EQ(Senders(ru, p).back(), FlatAt(s, 8, 8));
  // At six per row these are window positions (2, 2), (3, 2), (2, 3) and (3, 3), each 0.5 away
  // from the centre 2.5 on both axes: exp(-0.5 * (0.25 + 0.25)) = exp(-0.25) = 0.7788.
  for (int i : {14, 15, 20, 21}) EXPECT_NEAR(Wt(ru, p, i), 0.7788008f, 1e-6) << i;
  // The corners are 2.5 away on both axes: exp(-0.5 * 12.5) = exp(-6.25) = 0.00193.
  for (int i : {0, 5, 30, 35}) EXPECT_NEAR(Wt(ru, p, i), 0.0019305f, 1e-6) << i;
}

TEST(GaussRF, OddWidthCentresOnAUnit) {
  NetFixture f;
  Layer* s = f.AddLayer("s", 10, 10);
  Layer* r = f.AddLayer("r", 2, 2);
  Projection* p = f.AddPrjn(r, s);
  auto* sp = UseSpec<GaussRFPrjnSpec>(p);
  sp->rf_width.Set(5, 5);
  f.net->Build();
  Unit* ru = r->UnitAtCoord(0, 0);
  // With width 5 the centre is at 2, a real unit: index 2 * 5 + 2 = 12, distance 0, weight 1.
  EXPECT_FLOAT_EQ(Wt(ru, p, 12), 1.0f);
  EXPECT_NEAR(Wt(ru, p, 0), Gauss(0, 0, 2, 2, 1), 1e-6);
}

TEST(GaussRF, WindowPlacementAtTheEdges) {
  // without wrap the window is pushed back inside; with wrap it is centred and folds over
  {
    NetFixture f;
    Layer* s = f.AddLayer("s", 20, 6);
    Layer* r = f.AddLayer("r", 6, 1);
    Projection* p = f.AddPrjn(r, s);
    UseSpec<GaussRFPrjnSpec>(p);
    f.net->Build();
    std::vector<int> got = Senders(r->UnitAtCoord(5, 0), p);
    ASSERT_EQ(got.size(), 36u);
    // In steps of 3, receiver 5 would cover columns 15 to 20, but the last column is 19. The whole
    // window moves back by one and keeps its 36 units.
    EXPECT_EQ(got[0], FlatAt(s, 14, 0));
    EXPECT_EQ(got[5], FlatAt(s, 19, 0));
  }
  {
    NetFixture f;
    Layer* s = f.AddLayer("s", 12, 12);
    Layer* r = f.AddLayer("r", 4, 4);
    Projection* p = f.AddPrjn(r, s);
    UseSpec<GaussRFPrjnSpec>(p)->wrap = true;
    f.net->Build();
    std::vector<int> want;
    // Half the width of 6 lies before the receiver's place, so the window runs from -3 to 2, and
    // -3 folds to 12 - 3 = 9. Rows and columns fold alike.
    for (int y : {9, 10, 11, 0, 1, 2})
      for (int x : {9, 10, 11, 0, 1, 2}) want.push_back(FlatAt(s, x, y));
    EXPECT_EQ(Senders(r->UnitAtCoord(0, 0), p), want);
  }
}

TEST(GaussRF, WeightsFollowTheSenderWhenTheUnitItselfIsLeftOut) {
  // a self projection with rf_move 1: each unit's window starts at the unit itself, which
  // is skipped -- weights must still go by window position, not by connection index
  NetFixture f;
  Layer* l = f.AddLayer("l", 12, 12);
  // A null sending layer makes the projection run from the layer to itself.
  Projection* p = f.AddPrjn(l, nullptr);
  auto* sp = UseSpec<GaussRFPrjnSpec>(p);
  sp->rf_move.x = 1.0f;
  sp->rf_move.y = 1.0f;
  f.net->Build();
  Unit* ru = l->UnitAtCoord(3, 3);
  std::vector<int> snd = Senders(ru, p);
  // The 36 units of the window less the receiver.
  ASSERT_EQ(snd.size(), 35u);
  Network* net = f.net;
  for (int i = 0; i < (int)snd.size(); ++i) {
    int sx = 0, sy = 0;
    // Works from the sender's place in the layer. The first sender here is (4, 3), window position
    // (1, 0), weight exp(-4.25) = 0.0143. Going by connection index 0 would give position (0, 0)
    // and exp(-6.25) = 0.0019.
    l->UnitLogPos(net->units_flat.FastEl(snd[i]), sx, sy);
    EXPECT_NEAR(Wt(ru, p, i), Gauss(sx - 3, sy - 3, 2.5, 2.5, 1), 1e-6) << i;
  }
}

TEST(GaussRF, TargetGeometriesUseTheTruncatedMove) {
  auto* sp = new GaussRFPrjnSpec;
  taBase::Ref(sp);
  EXPECT_TRUE(sp->TrgRecvFmSend(12, 12));
  EXPECT_EQ(sp->trg_recv_geom, taVector2i(3, 3));
  sp->rf_move.x = 2.9f;   // step 2
  EXPECT_TRUE(sp->TrgSendFmRecv(3, 3));
  // The sizes fit (3 + 1) * 2 = 8 in x and (3 + 1) * 3 = 12 in y. Using 2.9 without truncating
  // would give 11.6 in x.
  EXPECT_EQ(sp->trg_send_geom, taVector2i(8, 12));
  // Truncation makes this step 0, which has to be refused with an error, as the sending size could
  // not be divided by it.
  sp->rf_move.y = 0.5f;   // step 0
  taMsgCapture cap;
  EXPECT_FALSE(sp->TrgRecvFmSend(12, 12));
  EXPECT_EQ(cap.errors(), 1);
  taBase::unRefDone(sp);
}

// ------------------------------------------------------------ gradient weights

namespace {
// Random weights are switched off so that the gradient can be compared exactly. Without arguments
// the receiving layer is 5 x 5 with no groups; with them it has rgx x rgy groups of 2 x 2 units.
// Build is left to the test, after its settings.
struct GradFixture {
  NetFixture f;
  Layer* s;
  Layer* r;
  Projection* p;
  GradientWtsPrjnSpec* sp;
  GradFixture(int rgx = 0, int rgy = 0) {
    s = f.AddLayer("s", 5, 5);
    r = rgx ? f.AddLayer("r", 2, 2, rgx, rgy) : f.AddLayer("r", 5, 5);
    p = f.AddPrjn(r, s);
    sp = UseSpec<GradientWtsPrjnSpec>(p);
    sp->add_rnd_wts = false;
  }
  // weight from sending unit (sx, sy) to receiving unit ru
  float W(Unit* ru, int sx, int sy) {
    std::vector<int> snd = Senders(ru, p);
    const int want = FlatAt(s, sx, sy);
    for (int i = 0; i < (int)snd.size(); ++i)
      if (snd[i] == want) return Wt(ru, p, i);
    // A fatal assertion cannot be used in a function that returns a value. The failure is
    // recorded, and -1 lies outside the weights expected here, so the caller's comparison fails
    // too.
    ADD_FAILURE() << "no connection";
    return -1.0f;
  }
};
}  // namespace

TEST(GradientWts, LinearFallOffByHand) {
  struct Case {
    bool wrap, invert;
    int sx, sy;
    // The values follow 0.5 - 0.5 * d, or 0.5 * d when inverted. Positions are scaled to 0..1 over
    // the 5 units, so a step is 1/4, and d is the straight-line distance divided by sqrt 2, which
    // makes opposite corners 1 apart.
    float wt;
  } cases[] = {
      {true, false, 0, 0, 0.5f},   // same place
      {true, true, 0, 0, 0.0f},
      // (0,0) <- (4,4): the wrapped copy sits at (-0.25, -0.25), d = 0.3536 / sqrt 2 = 0.25
      {true, false, 4, 4, 0.375f},
      {false, false, 4, 4, 0.0f},  // d = 1
      {false, true, 4, 4, 0.5f},
      // (0,0) <- (2,0): d = 0.5 / sqrt 2
      {false, false, 2, 0, 0.5f - 0.5f * 0.5f / std::sqrt(2.0f)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.wrap << c.invert << c.sx << c.sy);
    GradFixture g;
    g.sp->wrap = c.wrap;
    g.sp->invert = c.invert;
    g.f.net->Build();
    EXPECT_NEAR(g.W(g.r->UnitAtCoord(0, 0), c.sx, c.sy), c.wt, 1e-5);
  }
}

TEST(GradientWts, NoAxesPutEverySenderAtDistanceZeroAndOtherTypesCannotBeSet) {
  struct Case {
    GradientWtsPrjnSpec::GradType type;
    float wt;
  } cases[] = {
      {GradientWtsPrjnSpec::LINEAR, 0.5f},
      {GradientWtsPrjnSpec::GAUSSIAN, 0.1f + 0.4f * 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    GradFixture g;
    g.sp->wt_range.Set(0.1f, 0.5f);
    g.sp->grad_type = c.type;
    // With both axes off, d is 0 wherever the sender is. The linear weight is then the top of the
    // range, 0.5, and the gaussian one 0.1 + 0.4 * exp(0), also 0.5.
    g.sp->grad_x = g.sp->grad_y = false;
    g.f.net->Build();
    for (int sx : {0, 3}) EXPECT_NEAR(g.W(g.r->UnitAtCoord(1, 4), sx, 2), c.wt, 1e-6);
  }
  // a type number past the enum (from a file or a script) is refused, the type kept
  GradFixture g;
  // Setting by member definition is the path that takes the value as text or as a Variant, which a
  // plain assignment would bypass. Both forms have to be refused.
  MemberDef* md = g.sp->GetTypeDef()->FindMemberName("grad_type");
  ASSERT_TRUE(md);
  EXPECT_FALSE(md->SetValStr("7", g.sp));
  EXPECT_FALSE(md->SetValVar(Variant(7), g.sp));
  EXPECT_EQ(g.sp->grad_type, GradientWtsPrjnSpec::LINEAR);
}

TEST(GradientWts, GaussianFallOff) {
  GradFixture g;
  g.sp->grad_type = GradientWtsPrjnSpec::GAUSSIAN;
  g.sp->grad_y = false;
  g.sp->wrap = false;
  g.f.net->Build();
  // x only: d = |1 - 0| over a 5-wide layer = 0.25
  const float gd = std::exp(-0.5f * 0.25f * 0.25f / (0.3f * 0.3f));
  EXPECT_NEAR(g.W(g.r->UnitAtCoord(0, 0), 1, 4), 0.5f * gd, 1e-5);
}

TEST(GradientWts, UnitsOfOneGroupShareTheirWeights) {
  GradFixture g(2, 2);
  g.f.net->Build();
  // Weights in connection order, so comparing two units relies on both listing their senders in
  // the same order.
  auto wts = [&](Unit* ru) {
    std::vector<float> v;
    for (int i = 0; i < (int)Senders(ru, g.p).size(); ++i) v.push_back(Wt(ru, g.p, i));
    return v;
  };
  // Units 1 to 3 of each group must match unit 0 exactly: the gradient goes by the place of the
  // group, not by that of the unit in it.
  for (int gp = 0; gp < 4; ++gp)
    for (int i = 1; i < 4; ++i) EXPECT_EQ(wts(g.r->UnitAtUnGpIdx(i, gp)), wts(g.r->UnitAtUnGpIdx(0, gp)));
  EXPECT_NE(wts(g.r->UnitAtUnGpIdx(0, 0)), wts(g.r->UnitAtUnGpIdx(0, 3)));
  // group (1, 1) is at the far corner: strongest from sending unit (4, 4)
  EXPECT_NEAR(g.W(g.r->UnitAtUnGpIdx(0, 3), 4, 4), 0.5f, 1e-6);
}

TEST(GradientWts, RandomValuesAddedAndDefaultsRestoreTheSwitches) {
  GradFixture g;
  g.sp->add_rnd_wts = true;
  g.f.net->Build();
  Unit* ru = g.r->UnitAtCoord(0, 0);
  EXPECT_NE(g.W(ru, 0, 0), 0.5f) << "the con spec's random values are added";
  // Both switches are turned off first, so the checks cannot pass merely because Defaults left
  // them alone.
  g.sp->init_wts = false;
  g.sp->add_rnd_wts = false;
  g.sp->Defaults();
  EXPECT_TRUE(g.sp->init_wts);
  EXPECT_TRUE(g.sp->add_rnd_wts);
}

// ------------------------------------------------------------ random group tessellation

TEST(GpRndTessel, CentresOfGroupedReceivers) {
  auto* sp = new GpRndTesselPrjnSpec;
  taBase::Ref(sp);
  // Receivers in one 2 x 2 block share a centre, the block's first corner: (3, 1) gives 3 / 2 * 2
  // = 2 and 1 / 2 * 2 = 0 in whole numbers.
  sp->recv_gp_group.Set(2, 2);
  struct Case {
    int rx, ry, cx, cy;
  } cases[] = {{0, 0, 0, 0}, {1, 1, 0, 0}, {2, 0, 2, 0}, {3, 1, 2, 0}, {3, 3, 2, 2}};
  for (const Case& c : cases) {
    taVector2i ctr(0, 0);
    sp->GetCtrFmRecv(ctr, taVector2i(c.rx, c.ry));
    EXPECT_EQ(ctr, taVector2i(c.cx, c.cy)) << c.rx << "," << c.ry;
  }
  // scaled centres are truncated, then the border is added
  sp->recv_gp_group.Set(1, 1);
  sp->send_gp_scale.x = 0.5f;
  sp->send_gp_scale.y = 0.5f;
  sp->send_gp_border.Set(1, 0);
  taVector2i ctr(0, 0);
  sp->GetCtrFmRecv(ctr, taVector2i(3, 3));
  // 3 * 0.5 = 1.5 is cut to 1, then the border (1, 0) makes it (2, 1). Rounding, or adding the
  // border first, would give another centre.
  EXPECT_EQ(ctr, taVector2i(2, 1));
  taBase::unRefDone(sp);
}

TEST(GpRndTessel, TessellationEditing) {
  auto* sp = new GpRndTesselPrjnSpec;
  taBase::Ref(sp);
  // Reads the list anew at each call, so it shows the effect of the latest edit.
  auto offs = [sp] {
    std::vector<std::pair<int, int>> v;
    for (int i = 0; i < sp->send_gp_offs.size; ++i)
      v.push_back({sp->send_gp_offs.FastEl(i)->send_gp_off.x, sp->send_gp_offs.FastEl(i)->send_gp_off.y});
    return v;
  };
  sp->MakeRectangle(3, 2, -1, 0);
  EXPECT_EQ(offs(), (std::vector<std::pair<int, int>>{{-1, 0}, {0, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}}));
  // New elements start with the default probability, 0.25.
  for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(sp->send_gp_offs.FastEl(i)->p_con, 0.25f);

  // An end past the list is cut to its size, so elements 2 to 5 change and 0 and 1 stay.
  sp->SetPCon(0.5f, 2, 100);
  for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(sp->send_gp_offs.FastEl(i)->p_con, i >= 2 ? 0.5f : 0.25f);
  sp->SetPCon(0.75f);
  for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(sp->send_gp_offs.FastEl(i)->p_con, 0.75f);
  {
    taMsgCapture cap;
    // A negative start is refused as a whole: elements 0 to 2 stay as they are, although they lie
    // within the range given.
    sp->SetPCon(0.1f, -2, 3);
    EXPECT_EQ(cap.errors(), 1);
    EXPECT_TRUE(cap.Last().contains("SetPCon"));
    for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(sp->send_gp_offs.FastEl(i)->p_con, 0.75f);
  }

  // With equal half axes both foci fall on the centre, leaving the points at distance 1 or less:
  // five of them, listed row by row.
  sp->MakeEllipse(1, 1, 0, 0);
  EXPECT_EQ(offs(), (std::vector<std::pair<int, int>>{{0, -1}, {-1, 0}, {0, 0}, {1, 0}, {0, 1}}));
  sp->MakeEllipse(2, 1, 0, 0);   // wide: foci at +-sqrt(3)
  auto el = offs();
  auto has = [&el](int x, int y) { return std::find(el.begin(), el.end(), std::make_pair(x, y)) != el.end(); };
  EXPECT_TRUE(has(-1, 0) && has(0, 0) && has(1, 0));
  // A point belongs if its distances to the two foci add up to at most 4. For (1, 1) they are
  // about 1.24 + 2.91 = 4.15, just outside. Points exactly on the edge, such as (2, 0), are not
  // checked.
  EXPECT_FALSE(has(1, 1) || has(-1, -1) || has(2, 1));
  taBase::unRefDone(sp);
}

namespace {
// two layers of gx x 1 groups of 5 x 2 units with one tessellation element (offset ox, p_con)
struct TessFixture {
  NetFixture f;
  Layer* s;
  Layer* r;
  Projection* p;
  GpRndTesselPrjnSpec* sp;
  // A zero rgx gives the receiving layer as many group columns as the sending one. For a self
  // projection only one layer is made, so s and r are the same.
  TessFixture(bool self, int gx, int ox, float p_con, int rgx = 0, int rgy = 1) {
    r = f.AddLayer("r", 5, 2, rgx ? rgx : gx, rgy);
    s = self ? r : f.AddLayer("s", 5, 2, gx, 1);
    p = f.AddPrjn(r, self ? nullptr : s);
    sp = UseSpec<GpRndTesselPrjnSpec>(p);
    // The element must exist before SetPCon, which only changes elements already in the list.
    sp->MakeRectangle(1, 1, ox, 0);
    sp->SetPCon(p_con);
  }
  std::set<int> GroupOf(Layer* lay, int g) {
    std::set<int> r;
    for (int i = 0; i < 10; ++i) r.insert(lay->UnitAtUnGpIdx(i, g)->flat_idx);
    return r;
  }
};
}  // namespace

TEST(GpRndTessel, SelectedReceivingGroupsOnly) {
  TessFixture t(false, 4, 0, 1.0f, 4, 4);
  t.sp->recv_gp_n.Set(2, -1);
  t.sp->recv_gp_off.Set(1, 0);
  t.f.net->Build();
  for (int g = 0; g < 16; ++g) {
    // Two columns from offset 1, and -1 for the rows means all of them. The sending layer has one
    // row of groups, so receiving rows 1 to 3 get their 10 senders by folding back to row 0.
    const bool want = (g % 4 == 1 || g % 4 == 2);
    EXPECT_EQ(Senders(t.r->UnitAtUnGpIdx(0, g), t.p).size(), want ? 10u : 0u) << g;
  }
}

TEST(GpRndTessel, NegativeReceivingCoordinatesNameNoGroup) {
  // ruc (-1, y) would give the index of group (3, y - 1)
  TessFixture t(false, 4, 0, 1.0f, 4, 4);
  t.sp->recv_gp_off.Set(-1, 0);
  t.f.net->Build();
  // The selected columns run from -1 to 2. Column -1 is skipped and column 3 is never reached, so
  // its groups stay empty.
  for (int g = 0; g < 16; ++g)
    EXPECT_EQ(Senders(t.r->UnitAtUnGpIdx(0, g), t.p).size(), g % 4 == 3 ? 0u : 10u) << g;
}

TEST(GpRndTessel, ReflectionAndCopy) {
  TypeDef* td = GpRndTesselPrjnSpec::StatTypeDef();
  const char* own[] = {"recv_gp_off", "recv_gp_n",    "recv_gp_skip", "recv_gp_group", "send_gp_scale", "send_gp_border",
                       "send_gp_offs", "wrap",        "def_p_con",    "sym_self",      "same_seed",     "rndm_seed"};
  // A spec's own members come after the inherited ones, so they are checked from this index on, in
  // declared order.
  const int first = ProjectionSpec::StatTypeDef()->MemberCount();
  ASSERT_EQ(td->MemberCount(), first + 12);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(td->Member(first + i)->name, taString(own[i]));
  EXPECT_TRUE(td->FindMemberName("rndm_seed")->HasOption("HIDDEN"));
  MethodDef* md = td->FindMethodName("SetPCon");
  ASSERT_TRUE(md);
  EXPECT_TRUE(md->HasOption("BUTTON"));
  EXPECT_EQ(md->arg_names, (std::vector<taString>{"p_con", "start", "end"}));

  auto* sp = new GpRndTesselPrjnSpec;
  taBase::Ref(sp);
  // script calls: the defaults of SetPCon and the vector arguments of GetCtrFmRecv
  sp->MakeRectangle(2, 1, 0, 0);
  // Called with one argument, start and end take their registered defaults. Element 1 changing too
  // shows that the whole list is covered.
  md->Call(sp, {Variant(0.5f)});
  EXPECT_FLOAT_EQ(sp->send_gp_offs.FastEl(1)->p_con, 0.5f);
  auto* ctr = new taVector2i(0, 0);
  auto* ruc = new taVector2i(3, 2);
  taBase::Ref(ctr);
  taBase::Ref(ruc);
  sp->send_gp_border.Set(1, 1);
  td->FindMethodName("GetCtrFmRecv")->Call(sp, {Variant((taBase*)ctr), Variant((taBase*)ruc)});
  // Scale 1 leaves (3, 2) as it is, and the border adds (1, 1). The result comes back through the
  // object passed as the first argument.
  EXPECT_EQ(*ctr, taVector2i(4, 3));
  {
    taMsgCapture cap;
    // A null object for a reference argument has to be reported instead of reaching the method.
    td->FindMethodName("GetCtrFmRecv")->Call(sp, {Variant((taBase*)nullptr), Variant((taBase*)ruc)});
    EXPECT_EQ(cap.errors(), 1);
  }
  auto* cp = static_cast<GpRndTesselPrjnSpec*>(sp->Clone());
  taBase::Ref(cp);
  ASSERT_EQ(cp->send_gp_offs.size, 2);
  EXPECT_EQ(cp->send_gp_offs.FastEl(1)->send_gp_off, taVector2i(1, 0));
  EXPECT_FLOAT_EQ(cp->send_gp_offs.FastEl(1)->p_con, 0.5f);
  EXPECT_EQ(cp->send_gp_border, taVector2i(1, 1));
  for (taBase* b : {(taBase*)cp, (taBase*)ctr, (taBase*)ruc, (taBase*)sp}) taBase::unRefDone(b);
}

TEST(GpRndTessel, FullPairsConnectEachGroupOnce) {
  // with wrap on a 2-group layer, offsets 0 and 2 both land on the receiving group's own
  // column: the pair is connected once, never duplicated
  TessFixture t(false, 2, 0, 1.0f);
  t.sp->MakeRectangle(2, 1, 0, 0);
  t.sp->send_gp_offs.FastEl(1)->send_gp_off.Set(2, 0);
  t.sp->SetPCon(1.0f);
  t.f.net->Build();
  for (int g = 0; g < 2; ++g) {
    std::vector<int> got = Senders(t.r->UnitAtUnGpIdx(3, g), t.p);
    EXPECT_EQ(std::set<int>(got.begin(), got.end()), t.GroupOf(t.s, g));
    // Checks the count as well, because the set comparison above would also pass with each sender
    // connected twice, 20 in all.
    EXPECT_EQ(got.size(), 10u);
  }
}

TEST(GpRndTessel, StdDrawsItsOwnShareForEveryReceiver) {
  TessFixture t(false, 1, 0, 0.5f);
  // A fixed seed makes the draws the same from run to run.
  MTRnd::GetRnd(-1)->seed(17);
  t.f.net->Build();
  std::set<std::vector<int>> patterns;
  const std::set<int> grp = t.GroupOf(t.s, 0);
  FOREACH_LEAF(Unit, ru, t.r->units) {
    std::vector<int> snd = Senders(ru, t.p);
    // 10 senders * 0.5 = 5 for each receiver.
    ASSERT_EQ(snd.size(), 5u);
    std::set<int> uniq(snd.begin(), snd.end());
    EXPECT_EQ(uniq.size(), 5u);
    for (int sidx : snd) EXPECT_TRUE(grp.count(sidx));
    patterns.insert(snd);
  }
  EXPECT_GT(patterns.size(), 1u) << "receivers must not all take the first senders";

  // same_seed: the same pattern at every connect
  t.sp->same_seed = true;
  t.f.net->Connect();
  const auto first = Pairs(t.p);
  // Moves the shared generator elsewhere. The next Connect must still repeat the pattern, so the
  // seed has to come from the spec.
  MTRnd::GetRnd(-1)->seed(99);
  t.f.net->Connect();
  EXPECT_EQ(Pairs(t.p), first);
}

TEST(GpRndTessel, SelfProjectionWithinAGroupIsSymmetric) {
  for (float p_con : {0.5f, 0.96f}) {
    SCOPED_TRACE(p_con);
    TessFixture t(true, 1, 0, p_con);
    MTRnd::GetRnd(-1)->seed(5);
    taMsgCapture cap;
    t.f.net->Build();
    EXPECT_EQ(cap.errors(), 0);
    // Only 0.96 lies above 0.95, where drawing half and mirroring the rest may not fill the group.
    EXPECT_EQ(cap.warnings(), p_con > 0.95f ? 1 : 0);
    if (p_con > 0.95f) {
      EXPECT_TRUE(cap.Last().contains("usually produces less than complete connectivity"));
    }
    const auto pairs = Pairs(t.p);
    EXPECT_EQ(pairs, Mirrored(pairs));
    for (auto& pr : pairs) EXPECT_NE(pr.first, pr.second) << "no self connections";
    // each unit chose trunc(trunc(9 p + 0.5) / 2) senders itself and received the rest
    const size_t chose = p_con > 0.95f ? 4 : 2;
    FOREACH_LEAF(Unit, ru, t.r->units) EXPECT_GE(Senders(ru, t.p).size(), chose);
  }
}

TEST(GpRndTessel, SelfProjectionAcrossGroupsMirrorsTheEarlierPair) {
  // groups of one unit: group 0 draws its one sender in group 1, and group 1 must mirror it
  // -- the mirrored connection is the group's first (index 0) and still counts, so no
  // random connection is added on top
  NetFixture f;
  Layer* l = f.AddLayer("l", 1, 1, 2, 1);
  Projection* p = f.AddPrjn(l, nullptr);
  auto* sp = UseSpec<GpRndTesselPrjnSpec>(p);
  // Offset 1 takes group 0 to group 1, and group 1 round the edge back to group 0.
  sp->MakeRectangle(1, 1, 1, 0);
  sp->SetPCon(0.5f);
  taMsgCapture cap;
  f.net->Build();
  EXPECT_EQ(cap.errors(), 0);
  Unit* a = l->UnitAtUnGpIdx(0, 0);
  Unit* b = l->UnitAtUnGpIdx(0, 1);
  EXPECT_EQ(Senders(a, p), std::vector<int>{b->flat_idx});
  EXPECT_EQ(Senders(b, p), std::vector<int>{a->flat_idx});
}

TEST(GpRndTessel, SymmetricOnlyElementsNeedALayerOntoItself) {
  // A probability of -1 makes an element that only mirrors connections and draws none, so between
  // two different layers nothing is made.
  TessFixture t(false, 2, 0, -1.0f);
  taMsgCapture cap;
  t.f.net->Build();
  EXPECT_EQ(NCons(t.p), 0);

  // onto itself: p_con -1 mirrors another self projection's connections into the pair
  NetFixture f;
  Layer* l = f.AddLayer("l", 5, 2, 2, 1);
  Projection* fwd = f.AddPrjn(l, nullptr);
  auto* fsp = UseSpec<GpRndTesselPrjnSpec>(fwd);
  fsp->MakeRectangle(1, 1, 1, 0);
  fsp->SetPCon(1.0f);
  Projection* sym = f.AddPrjn(l, nullptr);
  auto* ssp = UseNewSpec<GpRndTesselPrjnSpec>(sym, f.net);
  ASSERT_NE(ssp, fsp);
  ssp->MakeRectangle(1, 1, 1, 0);
  ssp->SetPCon(-1.0f);
  f.net->Build();
  // Each of the 2 groups receives in full from the other: 10 receivers * 10 senders per group.
  EXPECT_EQ(NCons(fwd), 2 * 10 * 10);
  EXPECT_EQ(Pairs(sym), Mirrored(Pairs(fwd)));
}

TEST(GpRndTessel, MissingGroupsWarn) {
  struct Case {
    bool recv_groups;
    const char* text;
  } cases[] = {{false, "requires recv layer to have unit groups!"}, {true, "requires send layer to have unit groups!"}};
  for (const Case& c : cases) {
    NetFixture f;
    // Exactly one of the two layers has groups in each case, so the warning has to name the side
    // that lacks them.
    Layer* s = f.AddLayer("s", 4, 4, c.recv_groups ? 0 : 2, c.recv_groups ? 0 : 1);
    Layer* r = f.AddLayer("r", 4, 4, c.recv_groups ? 2 : 0, c.recv_groups ? 1 : 0);
    Projection* p = f.AddPrjn(r, s);
    UseSpec<GpRndTesselPrjnSpec>(p)->MakeRectangle(1, 1, 0, 0);
    taMsgCapture cap;
    f.net->Build();
    ASSERT_EQ(cap.warnings(), 1);
    EXPECT_TRUE(cap.Last().contains(c.text));
    EXPECT_EQ(NCons(p), 0);
  }
}
