// Tessellated and group one-to-many projections: the receiving sweep, centres, wrapping and
// clipping, element weights, the pattern-making buttons, and the per-group connection
// groups of the one-to-many spec in each of its modes.

#include <gtest/gtest.h>

#include "net_fixture.h"

#include "GpOneToManyPrjnSpec.h"
#include "RecvCons.h"
#include "SendCons.h"
#include "TesselPrjnSpec.h"
#include "taMisc.h"
#include "taMsgSink.h"

#include <cmath>
#include <set>
#include <utility>
#include <vector>

namespace {

// Call before Build: the tests set spec fields through the returned pointer and then build, so the
// pattern has to be in place by then. The static_cast is unchecked and relies on GetSpecOfType
// having resolved the pointer to a T after the type was set on the line before.
template <class T> T* UseSpec(Projection* p) {
  p->spec.type = T::StatTypeDef();
  p->spec.GetSpecOfType(false);
  return static_cast<T*>(p->spec.SPtr());
}

// Goes through the unit's own layer, so the result is relative to that layer and positions from
// two layers of equal size can be compared directly.
taVector2i LogPos(Unit* u) {
  taVector2i p;
  u->own_lay()->UnitLogPos(u, p);
  return p;
}

// flat coordinates of the senders of ru's first group for prjn, in connection order
std::vector<std::pair<int, int>> SenderPos(Unit* ru, Projection* prjn, Network* net) {
  // The empty list stands for two cases, no group for prjn and a group without connections. A test
  // that must tell them apart looks up the group itself.
  std::vector<std::pair<int, int>> r;
  RecvCons* cg = ru->recv.FindPrjn(prjn);
  if (!cg) return r;
  for (int i = 0; i < cg->size; ++i) {
    taVector2i p = LogPos(cg->Un(i, net));
    r.push_back({p.x, p.y});
  }
  return r;
}

// Keeps list order and leaves out the weights. Tests compare the vector directly, so a change in
// the order in which a pattern is generated shows up as a failure.
std::vector<std::pair<int, int>> Offs(const TesselPrjnSpec* sp) {
  std::vector<std::pair<int, int>> r;
  for (TessEl* el : sp->send_offs) r.push_back({el->send_off.x, el->send_off.y});
  return r;
}

// Appends, so the order of calls is the order of elements, which is also the order of connections
// that SenderPos reads back.
void AddOff(TesselPrjnSpec* sp, int x, int y, float wt = 1.0f) {
  TessEl* el = sp->send_offs.New(1);
  el->send_off.SetXY(x, y);
  el->wt_val = wt;
}

// a connection spec that leaves weights alone, so pattern weights can be read back exactly
void NoRandomWeights(Projection* p) {
  // Call before Build, as the tests do. A projection without a connection spec is left as it is.
  if (ConSpec* cs = p->GetConSpec()) {
    cs->rnd.type = Random::NONE;
    cs->rnd.mean = 0.0f;
  }
}

}  // namespace

// ---------------------------------------------------------------- TesselPrjnSpec

TEST(TesselPrjn, RegistersMembersAndButtonsInOrder) {
  TypeDef* td = TesselPrjnSpec::StatTypeDef();
  const char* names[] = {"recv_off", "recv_n", "recv_skip", "recv_group", "wrap", "send_scale",
                         "send_off", "send_offs", "last_make_cmd", "last_weights_cmd"};
  // Starting below index 0 lets the first member pass the strict comparison.
  int prev = -1;
  for (const char* nm : names) {
    SCOPED_TRACE(nm);
    MemberDef* md = td->FindMemberName(nm);
    // Fatal, because the next line dereferences md.
    ASSERT_TRUE(md);
    // Only the relative order is checked: indices must rise strictly, but gaps are allowed, so a
    // member registered in between does not fail the test.
    EXPECT_GT(md->idx, prev);
    prev = md->idx;
  }
  EXPECT_TRUE(td->FindMemberName("send_off")->HasOption("AKA_send_border"));
  for (const char* nm : {"last_make_cmd", "last_weights_cmd"}) {
    EXPECT_TRUE(td->FindMemberName(nm)->HasOption("READ_ONLY"));
    EXPECT_TRUE(td->FindMemberName(nm)->HasOption("SHOW"));
  }
  MethodDef* me = td->FindMethodName("MakeEllipse");
  ASSERT_TRUE(me);
  EXPECT_TRUE(me->HasOption("BUTTON"));
  EXPECT_TRUE(me->HasOption("MENU_SEP_BEFORE"));
  EXPECT_EQ(me->arg_names, (std::vector<taString>{"half_width", "half_height", "ctr_x", "ctr_y"}));
  EXPECT_EQ(td->FindMethodName("MakeRectangle")->arg_names,
            (std::vector<taString>{"width", "height", "left", "bottom"}));
  EXPECT_EQ(td->FindMethodName("WeightsFromGausDist")->arg_names, (std::vector<taString>{"scale", "sigma"}));
  EXPECT_TRUE(td->FindMethodName("WeightsFromDist")->HasOption("BUTTON"));

  TesselPrjnSpec sp;
  // A count of -1 sets no limit, so that axis is swept to the edge of the layer; the sweep cases
  // below show this for both axes.
  EXPECT_EQ(sp.recv_n, taVector2i(-1, -1));
  EXPECT_EQ(sp.recv_skip, taVector2i(1, 1));
  EXPECT_EQ(sp.recv_group, taVector2i(1, 1));
  EXPECT_TRUE(sp.wrap);
  EXPECT_FLOAT_EQ(sp.send_scale.x, 1.0f);
  EXPECT_FLOAT_EQ(sp.send_scale.y, 1.0f);
  EXPECT_EQ(sp.send_offs.size, 0);
  TessEl el;
  EXPECT_FLOAT_EQ(el.wt_val, 1.0f);
}

TEST(TesselPrjn, EmptyPatternPreAllocatesEveryReceiverToZero) {
  NetFixture f;
  Layer* s = f.AddLayer("s", 3, 2);
  Layer* r = f.AddLayer("r", 3, 2);
  Projection* p = f.AddPrjn(r, s);
  UseSpec<TesselPrjnSpec>(p);
  // Created before Build so that errors raised while connecting are counted.
  taMsgCapture cap;
  f.net->Build();
  EXPECT_EQ(cap.errors(), 0);
  FOREACH_LEAF(Unit, ru, r->units) {
    RecvCons* cg = ru->recv.FindPrjn(p);
    // A receiver without connections still owns a group for the projection. The size and the
    // allocation are checked separately, since an empty group could still have reserved room.
    ASSERT_TRUE(cg);
    EXPECT_EQ(cg->size, 0);
    EXPECT_EQ(cg->alloc_size, 0);
  }
  FOREACH_LEAF(Unit, su, s->units) EXPECT_EQ(su->send.FindPrjn(p)->size, 0);
}

// Which receiving positions are swept, and the sender each one reaches with one (0, 0)
// element: a 4 x 3 receiving layer from a 4 x 3 sending layer.
TEST(TesselPrjn, SweepsTheReceivingGrid) {
  struct Case {
    const char* name;
    taVector2i off, n, skip;
    std::set<std::pair<int, int>> swept;
  };
  auto all = [] {
    std::set<std::pair<int, int>> s;
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 4; ++x) s.insert({x, y});
    return s;
  };
  // Counts are numbers of swept positions, not the span covered. With offset y 0, skip 2 and count
  // 2, rows 0 and 2 are swept. A count running past the layer is cut, not wrapped: from x 3, two
  // columns would be 3 and 4, and only 3 exists in a layer 4 wide.
  const Case cases[] = {
      {"defaults", taVector2i(0, 0), taVector2i(-1, -1), taVector2i(1, 1), all()},
      {"every other column", taVector2i(0, 0), taVector2i(-1, -1), taVector2i(2, 1),
       {{0, 0}, {2, 0}, {0, 1}, {2, 1}, {0, 2}, {2, 2}}},
      {"three columns from x 1", taVector2i(1, 0), taVector2i(3, -1), taVector2i(1, 1),
       {{1, 0}, {2, 0}, {3, 0}, {1, 1}, {2, 1}, {3, 1}, {1, 2}, {2, 2}, {3, 2}}},
      {"two columns stop at the edge", taVector2i(3, 1), taVector2i(2, 1), taVector2i(1, 1), {{3, 1}}},
      {"skip and count together", taVector2i(1, 0), taVector2i(1, 2), taVector2i(1, 2), {{1, 0}, {1, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NetFixture f;
    Layer* s = f.AddLayer("s", 4, 3);
    Layer* r = f.AddLayer("r", 4, 3);
    Projection* p = f.AddPrjn(r, s);
    TesselPrjnSpec* sp = UseSpec<TesselPrjnSpec>(p);
    sp->recv_off = c.off;
    sp->recv_n = c.n;
    sp->recv_skip = c.skip;
    AddOff(sp, 0, 0);
    f.net->Build();
    // Swept receivers are recognised by having a connection at all, so the pattern needs exactly
    // one element that reaches a sender from every position.
    std::set<std::pair<int, int>> swept;
    FOREACH_LEAF(Unit, ru, r->units) {
      auto snd = SenderPos(ru, p, f.net);
      if (snd.empty()) continue;
      taVector2i rp = LogPos(ru);
      swept.insert({rp.x, rp.y});
      // Fatal, so that snd[0] is read only when there is one sender. With scale 1 and no sending
      // offset the centre is the receiver's own position, even where recv_off is not zero.
      ASSERT_EQ(snd.size(), 1u);
      EXPECT_EQ(snd[0], std::make_pair(rp.x, rp.y)) << "the same position in the sender";
    }
    EXPECT_EQ(swept, c.swept);
  }
}

TEST(TesselPrjn, CentreSnapsToTheTileThenScales) {
  TesselPrjnSpec sp;
  sp.recv_off.SetXY(1, 1);
  sp.recv_group.SetXY(2, 2);
  taVector2i ctr;
  // The offset is taken off before tiling and added back after it: (4, 3) - (1, 1) = (3, 2),
  // integer division by 2 gives (1, 1), times 2 is (2, 2), plus (1, 1) is (3, 3). All four
  // receivers of a 2 x 2 tile thus share one centre.
  sp.GetCtrFmRecv(ctr, taVector2i(4, 3));
  EXPECT_EQ(ctr, taVector2i(3, 3));
  sp.GetCtrFmRecv(ctr, taVector2i(1, 2));   // (0, 1) / 2 * 2 = (0, 0): the tile's first position
  EXPECT_EQ(ctr, taVector2i(1, 1));
  // (3, 3) * (0.5, 1.5) + (0.5, -0.25) = (2.0, 4.25): the float centre truncates toward 0
  sp.send_scale.SetXY(0.5f, 1.5f);
  sp.send_off.SetXY(0.5f, -0.25f);
  sp.GetCtrFmRecv(ctr, taVector2i(4, 3));
  EXPECT_EQ(ctr, taVector2i(2, 4));
  sp.recv_group.SetXY(1, 1);
  sp.recv_off.SetXY(0, 0);
  sp.send_scale.SetXY(1.0f, 1.0f);
  sp.send_off.SetXY(-0.5f, -1.5f);
  // The centre before conversion is (-0.5, -1.5). Truncation gives (0, -1), where rounding down
  // would give (-1, -2), so this case tells the two apart on the negative side.
  sp.GetCtrFmRecv(ctr, taVector2i(0, 0));
  EXPECT_EQ(ctr, taVector2i(0, -1));
}

TEST(TesselPrjn, SendingCoordinatesAreFlatAcrossUnitGroups) {
  NetFixture f;
  Layer* s = f.AddLayer("s", 2, 2, 2, 1);   // flat 4 x 2
  Layer* r = f.AddLayer("r", 4, 2);
  Projection* p = f.AddPrjn(r, s);
  TesselPrjnSpec* sp = UseSpec<TesselPrjnSpec>(p);
  AddOff(sp, 0, 0);
  AddOff(sp, 1, 0);
  f.net->Build();
  // Flat x 2 is the first column of the second unit group, so both senders lie in that group.
  // Coordinates local to a group would give x 0 and 1 instead.
  Unit* ru = r->UnitAtCoord(2, 1);
  EXPECT_EQ(SenderPos(ru, p, f.net), (std::vector<std::pair<int, int>>{{2, 1}, {3, 1}}));
  EXPECT_EQ(ru->recv.FindPrjn(p)->Un(0, f.net), s->UnitAtCoord(2, 1));
  // the counting pass sized every sender exactly: 2 receivers each (one wraps round)
  FOREACH_LEAF(Unit, su, s->units) {
    // A sender in column x is reached by the receivers at x and x - 1. For column 0 the second is
    // the receiver at x 3, whose element lands on 3 + 1 = 4 and folds back to 0.
    SendCons* sg = su->send.FindPrjn(p);
    EXPECT_EQ(sg->size, 2);
    EXPECT_EQ(sg->alloc_size, 2);
  }
}

// One receiver at (0, 0) from a 4 x 1 sender; the first element reaches x = 4.
TEST(TesselPrjn, WrapFoldsOffsetsAndClippingDropsThemWithTheirWeights) {
  // Offset 4 on a sender 4 wide is the first position outside. Wrapping folds it to x 0, clipping
  // drops it. It comes first in the list so that dropping it shifts the connections after it
  // against their elements.
  for (bool wrap : {true, false}) {
    SCOPED_TRACE(wrap ? "wrap" : "clip");
    NetFixture f;
    Layer* s = f.AddLayer("s", 4, 1);
    Layer* r = f.AddLayer("r", 1, 1);
    Projection* p = f.AddPrjn(r, s);
    TesselPrjnSpec* sp = UseSpec<TesselPrjnSpec>(p);
    sp->wrap = wrap;
    // Asks for the element weights to be written to the connections; the values read back below
    // depend on it.
    sp->init_wts = true;
    AddOff(sp, 4, 0, 0.7f);
    AddOff(sp, 1, 0, 0.3f);
    AddOff(sp, 2, 0, 0.5f);
    NoRandomWeights(p);
    taMsgCapture cap;
    f.net->Build();
    EXPECT_EQ(cap.errors(), 0);
    Unit* ru = r->units.Leaf(0);
    RecvCons* cg = ru->recv.FindPrjn(p);
    // The receiver's allocation follows the length of the element list, in both modes, so with
    // clipping it holds three slots for two connections.
    EXPECT_EQ(cg->alloc_size, 3) << "every element gets a slot";
    if (wrap) {
      EXPECT_EQ(SenderPos(ru, p, f.net), (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {2, 0}}));
      EXPECT_FLOAT_EQ(cg->Cn(0, BaseCons::WT, f.net), 0.7f);
      EXPECT_FLOAT_EQ(cg->Cn(1, BaseCons::WT, f.net), 0.3f);
      EXPECT_FLOAT_EQ(cg->Cn(2, BaseCons::WT, f.net), 0.5f);
    } else {
      // Connection 0 now comes from element 1 and connection 1 from element 2. Taking weights by
      // connection number would give 0.7 and 0.3 here.
      EXPECT_EQ(SenderPos(ru, p, f.net), (std::vector<std::pair<int, int>>{{1, 0}, {2, 0}}));
      // each weight stays with the element that made the connection
      EXPECT_FLOAT_EQ(cg->Cn(0, BaseCons::WT, f.net), 0.3f);
      EXPECT_FLOAT_EQ(cg->Cn(1, BaseCons::WT, f.net), 0.5f);
      // On the sending side the clipped element is not counted, unlike in the receiver's
      // allocation.
      EXPECT_EQ(s->UnitAtCoord(0, 0)->send.FindPrjn(p)->alloc_size, 0);
    }
  }
}

TEST(TesselPrjn, TwoElementsOnOneSenderMakeOneConnection) {
  NetFixture f;
  Layer* s = f.AddLayer("s", 4, 1);
  Layer* r = f.AddLayer("r", 1, 1);
  Projection* p = f.AddPrjn(r, s);
  TesselPrjnSpec* sp = UseSpec<TesselPrjnSpec>(p);
  sp->init_wts = true;
  // The three weights differ so that the surviving connection shows which of the two elements made
  // it.
  AddOff(sp, -1, 0, 0.2f);   // wraps to x = 3
  AddOff(sp, 3, 0, 0.9f);    // x = 3 again
  AddOff(sp, 1, 0, 0.4f);
  NoRandomWeights(p);
  // A duplicate is an accepted input: it is dropped without an error message.
  taMsgCapture cap;
  f.net->Build();
  EXPECT_EQ(cap.errors(), 0);
  Unit* ru = r->units.Leaf(0);
  RecvCons* cg = ru->recv.FindPrjn(p);
  EXPECT_EQ(SenderPos(ru, p, f.net), (std::vector<std::pair<int, int>>{{3, 0}, {1, 0}}));
  EXPECT_FLOAT_EQ(cg->Cn(0, BaseCons::WT, f.net), 0.2f) << "the first element to reach a sender";
  EXPECT_FLOAT_EQ(cg->Cn(1, BaseCons::WT, f.net), 0.4f);
  // The counting pass does not look for duplicates, so a sender's allocation is an upper bound. It
  // equals the size only when the elements of a receiver reach different senders.
  SendCons* sg = s->UnitAtCoord(3, 0)->send.FindPrjn(p);
  EXPECT_EQ(sg->alloc_size, 2) << "counted for both elements";
  EXPECT_EQ(sg->size, 1);
}

TEST(TesselPrjn, SelfProjectionSkipsTheUnitItselfUnlessSelfCon) {
  for (bool self : {false, true}) {
    SCOPED_TRACE(self ? "self_con" : "no self_con");
    NetFixture f;
    Layer* a = f.AddLayer("a", 3, 1);
    // A null sender makes the layer project to itself, which is the case where a receiver can meet
    // itself among the senders.
    Projection* p = f.AddPrjn(a, nullptr);
    TesselPrjnSpec* sp = UseSpec<TesselPrjnSpec>(p);
    sp->self_con = self;
    AddOff(sp, 0, 0);
    AddOff(sp, 1, 0);
    f.net->Build();
    FOREACH_LEAF(Unit, u, a->units) {
      RecvCons* cg = u->recv.FindPrjn(p);
      // With wrapping on by default, offset 1 reaches a neighbour from each of the three units,
      // the last one folding to x 0. Only the (0, 0) element is affected by self_con.
      EXPECT_EQ(cg->size, self ? 2 : 1);
      EXPECT_EQ(cg->FindConFromIdx(u) >= 0, self);
    }
  }
}

TEST(TesselPrjn, ZeroStepsSetWithoutTheUpdateStillEnd) {
  NetFixture f;
  Layer* s = f.AddLayer("s", 2, 2);
  Layer* r = f.AddLayer("r", 2, 2);
  Projection* p = f.AddPrjn(r, s);
  TesselPrjnSpec* sp = UseSpec<TesselPrjnSpec>(p);
  AddOff(sp, 0, 0);
  // Written straight to the members, so the correction in UpdateAfterEdit does not run before
  // Build. A skip of 0 would not advance the sweep and a group of 0 would divide by zero, so the
  // connecting code has to cope with both itself.
  sp->recv_skip.SetXY(0, 0);
  sp->recv_group.SetXY(0, 0);
  f.net->Build();
  int n = 0;
  // Four receivers with one (0, 0) element give one connection each, hence 4.
  FOREACH_LEAF(Unit, ru, r->units) n += ru->recv.FindPrjn(p)->size;
  EXPECT_EQ(n, 4) << "taken as steps of 1";

  sp->recv_skip.SetXY(0, -2);
  sp->recv_group.SetXY(-1, 0);
  // Here the stored members are corrected, each axis on its own: 0 and negative steps both become
  // 1.
  sp->UpdateAfterEdit();
  EXPECT_EQ(sp->recv_skip, taVector2i(1, 1));
  EXPECT_EQ(sp->recv_group, taVector2i(1, 1));
  sp->recv_skip.SetXY(3, 2);
  sp->UpdateAfterEdit();
  EXPECT_EQ(sp->recv_skip, taVector2i(3, 2)) << "steps of 1 or more are kept";
}

TEST(TesselPrjn, MakeRectangleAndEllipseListOffsetsRowByRow) {
  TesselPrjnSpec sp;
  AddOff(&sp, 9, 9);
  // The list is replaced, not extended: the (9, 9) element is gone afterwards. Width 2 from left
  // -1 covers x -1 and 0, height 2 from bottom 0 covers y 0 and 1, and x runs fastest.
  sp.MakeRectangle(2, 2, -1, 0);
  EXPECT_EQ(Offs(&sp), (std::vector<std::pair<int, int>>{{-1, 0}, {0, 0}, {-1, 1}, {0, 1}}));
  EXPECT_EQ(sp.last_make_cmd, "MakeRectangle(width=2, height=2, left=-1, bottom=0)");

  sp.MakeEllipse(1, 1, 0, 0);
  EXPECT_EQ(Offs(&sp), (std::vector<std::pair<int, int>>{{0, -1}, {-1, 0}, {0, 0}, {1, 0}, {0, 1}}));
  // Compared character by character: the blank after the opening bracket belongs to this string,
  // while the MakeRectangle one has none.
  EXPECT_EQ(sp.last_make_cmd, "MakeEllipse( half_width=1, half_height=1, ctr_x=0, ctr_y=0)");
  for (TessEl* el : sp.send_offs) EXPECT_FLOAT_EQ(el->wt_val, 1.0f);

  sp.MakeEllipse(2, 2, 5, -3);   // circle of radius 2 round (5, -3): 13 points
  // The rows hold 1, 3, 5, 3 and 1 points, 13 in all. The first comes from the lowest row, y = -3
  // - 2 = -5, where only the centre column x = 5 is inside.
  EXPECT_EQ(sp.send_offs.size, 13);
  EXPECT_EQ(Offs(&sp).front(), std::make_pair(5, -5));

  // A zero width is valid and leaves an empty list, clearing the ellipse made before.
  sp.MakeRectangle(0, 3, 0, 0);
  EXPECT_EQ(sp.send_offs.size, 0);
}

// Ellipses: foci on the longer axis at sqrt(a^2 - b^2); points on the boundary are left out
// of the checks, only clearly inside and clearly outside ones are asserted.
TEST(TesselPrjn, MakeEllipseUsesFociOnTheLongerAxis) {
  struct Case {
    int hw, hh;
    std::vector<std::pair<int, int>> in, out;
  };
  // For half sizes 2 and 1 the foci are at x = +-1.73. From (1, 1) the distances to them are about
  // 1.24 and 2.91, together 4.15, which exceeds the long axis of 4, so the point is outside. The
  // second case swaps the axes to reach the branch with foci on y.
  const Case cases[] = {
      // x^2/4 + y^2 <= 1: (1, 1) lies outside although it is within the bounding box
      {2, 1, {{0, 0}, {1, 0}, {-1, 0}}, {{1, 1}, {-1, -1}, {1, -1}, {2, 1}, {-2, -1}}},
      {1, 2, {{0, 0}, {0, 1}, {0, -1}}, {{1, 1}, {-1, -1}, {-1, 1}, {1, 2}, {-1, -2}}},
      // x^2/9 + y^2/4 <= 1: (2, 1) inside (0.78), (2, 2) and (3, 1) outside
      {3, 2, {{0, 0}, {2, 1}, {-2, -1}, {1, 1}, {0, 1}}, {{2, 2}, {3, 1}, {-3, -1}, {-2, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hw);
    TesselPrjnSpec sp;
    sp.MakeEllipse(c.hw, c.hh, 0, 0);
    auto offs = Offs(&sp);
    // A set, because only membership matters here; the row order is checked in the previous test.
    std::set<std::pair<int, int>> got(offs.begin(), offs.end());
    for (auto& pt : c.in) EXPECT_TRUE(got.count(pt)) << pt.first << "," << pt.second;
    for (auto& pt : c.out) EXPECT_FALSE(got.count(pt)) << pt.first << "," << pt.second;
  }
}

TEST(TesselPrjn, WeightsFromDistances) {
  TesselPrjnSpec sp;
  AddOff(&sp, 3, 4);
  AddOff(&sp, 2, 0);
  AddOff(&sp, 0, 0);
  // The weight is scale / distance: (3, 4) is at distance 5 and gets 2 / 5 = 0.4, (2, 0) gets 2 /
  // 2 = 1. At (0, 0) the distance is taken as 1, which avoids a division by zero and gives 2.
  sp.WeightsFromDist(2.0f);
  EXPECT_EQ(sp.last_weights_cmd, "WeightsFromDist(scale=2)");
  EXPECT_FLOAT_EQ(sp.send_offs[0]->wt_val, 0.4f);
  EXPECT_FLOAT_EQ(sp.send_offs[1]->wt_val, 1.0f);
  EXPECT_FLOAT_EQ(sp.send_offs[2]->wt_val, 2.0f) << "the centre gets a finite weight, that of distance 1";

  sp.WeightsFromGausDist(1.0f, 1.0f);
  EXPECT_EQ(sp.last_weights_cmd, "WeightsFromGausDist(scale=1, sigma=1)");
  EXPECT_FLOAT_EQ(sp.send_offs[1]->wt_val, (float)std::exp(-1.0));
  EXPECT_FLOAT_EQ(sp.send_offs[2]->wt_val, 1.0f);
  sp.WeightsFromGausDist(0.5f, 2.0f);
  EXPECT_EQ(sp.last_weights_cmd, "WeightsFromGausDist(scale=0.5, sigma=2)");
  // The expected exponent is -0.5 * distance / sigma^2. Distance 5 and sigma 2 give -0.625, so the
  // weight is about 0.5 * 0.535 = 0.268.
  EXPECT_FLOAT_EQ(sp.send_offs[0]->wt_val, (float)(0.5 * std::exp(-0.5 * 5.0 / 4.0)));
}

TEST(TesselPrjn, CopyTakesTheOffsetList) {
  TesselPrjnSpec a;
  a.MakeRectangle(2, 1, 0, 0);
  // Changed after the pattern was made, so a copy that merely rebuilt the list from last_make_cmd
  // would be noticed.
  a.send_offs[1]->wt_val = 0.25f;
  a.recv_skip.SetXY(2, 3);
  a.send_scale.SetXY(0.5f, 2.0f);
  a.wrap = false;
  TesselPrjnSpec b;
  b.Copy(a);
  EXPECT_EQ(Offs(&b), Offs(&a));
  EXPECT_FLOAT_EQ(b.send_offs[1]->wt_val, 0.25f);
  // The copy must hold separate elements: with shared pointers, editing a weight in one spec would
  // change the other.
  EXPECT_NE(b.send_offs[0], a.send_offs[0]) << "own elements";
  EXPECT_EQ(b.recv_skip, taVector2i(2, 3));
  EXPECT_FLOAT_EQ(b.send_scale.y, 2.0f);
  EXPECT_FALSE(b.wrap);
  EXPECT_EQ(b.last_make_cmd, a.last_make_cmd);
}

TEST(TesselPrjn, ScriptFormsRejectMissingArguments) {
  TesselPrjnSpec sp;
  taMsgCapture cap;
  MethodDef* md = sp.GetTypeDef()->FindMethodName("GetCtrFmRecv");
  ASSERT_TRUE(md);
  // Two null arguments in one call give one error, not one each.
  md->Call(&sp, {Variant((taBase*)nullptr), Variant((taBase*)nullptr)});
  EXPECT_EQ(cap.errors(), 1);
  taVector2i ctr, ruc(2, 3);
  // The result is written through the pointer to ctr. With default offset, tile and scale the
  // centre equals the receiver position, and the error count staying at 1 shows that the valid
  // call reports nothing.
  md->Call(&sp, {Variant((taBase*)&ctr), Variant((taBase*)&ruc)});
  EXPECT_EQ(ctr, taVector2i(2, 3));
  EXPECT_EQ(cap.errors(), 1);
}

// ---------------------------------------------------------------- GpOneToManyPrjnSpec

namespace {

// every group of u's recv list that belongs to prjn, in list order
std::vector<RecvCons*> RecvGroups(Unit* u, Projection* prjn) {
  // A projection may own several groups per unit, which FindPrjn alone would not show. List order
  // matters because tests index the result by group number.
  std::vector<RecvCons*> r;
  for (RecvCons* cg : u->recv)
    if (cg->prjn == prjn) r.push_back(cg);
  return r;
}
std::vector<SendCons*> SendGroups(Unit* u, Projection* prjn) {
  std::vector<SendCons*> r;
  for (SendCons* cg : u->send)
    if (cg->prjn == prjn) r.push_back(cg);
  return r;
}
// Connection order is kept, so comparing with FlatIdx also checks that senders were connected in
// leaf order.
std::vector<int> SendersOf(RecvCons* cg, Network* net) {
  std::vector<int> r;
  for (int i = 0; i < cg->size; ++i) r.push_back(cg->Un(i, net)->flat_idx);
  return r;
}
// Works for one sub-group as well as for a layer's whole unit group, where the leaves of all
// sub-groups follow one another.
std::vector<int> FlatIdx(Unit_Group* g) {
  std::vector<int> r;
  FOREACH_LEAF(Unit, u, *g) r.push_back(u->flat_idx);
  return r;
}
// Meant for layers with real sub-groups, as GroupedLayer makes them; neither the index nor the
// cast is checked here.
Unit_Group* SubGp(Layer* lay, int i) { return static_cast<Unit_Group*>(lay->units.gp.FastEl(i)); }

// a layer of gx real sub-groups of n units each
Layer* GroupedLayer(NetFixture& f, const char* nm, int n, int gx) {
  Layer* lay = f.AddLayer(nm, n, 1, gx, 1);
  // The layer starts with virtual groups, so the flag is cleared first and UpdateAfterEdit then
  // applies it. Both must happen before Build, which connects by the groups it finds.
  lay->virt_groups = false;
  lay->UpdateAfterEdit();
  return lay;
}

// every receiving connection has its partner in the sending group that other_idx names
void ExpectPartnersAgree(Projection* prjn, Network* net) {
  // Walks from the receiving side only, so a sending connection without a receiving partner goes
  // unnoticed; the tests check the sending sizes for that.
  FOREACH_LEAF(Unit, ru, prjn->layer->units) {
    for (RecvCons* cg : RecvGroups(ru, prjn)) {
      for (int i = 0; i < cg->size; ++i) {
        Unit* su = cg->Un(i, net);
        // The range is tested before other_idx is used as an index. A fatal failure leaves just
        // this helper, and the calling test carries on.
        ASSERT_TRUE(cg->other_idx >= 0 && cg->other_idx < su->send.size);
        SendCons* sg = su->send.FastEl(cg->other_idx);
        EXPECT_EQ(sg->prjn, prjn);
        EXPECT_GE(sg->FindConFromIdx(ru), 0);
      }
    }
  }
}

}  // namespace

TEST(GpOneToManyPrjn, RegistersItsModes) {
  TypeDef* td = GpOneToManyPrjnSpec::StatTypeDef();
  EXPECT_TRUE(td->InheritsFrom(OneToOnePrjnSpec::StatTypeDef()));
  MemberDef* md = td->FindMemberName("n_con_groups");
  ASSERT_TRUE(md);
  EXPECT_EQ(md->desc, "number of con_groups to create");
  GpOneToManyPrjnSpec sp;
  EXPECT_EQ(sp.n_con_groups, GpOneToManyPrjnSpec::SEND_ONLY);
  EXPECT_EQ(md->GetValStr(&sp), "SEND_ONLY");
  EXPECT_TRUE(md->SetValStr("ONE_GROUP", &sp));
  EXPECT_EQ(sp.n_con_groups, GpOneToManyPrjnSpec::ONE_GROUP);
  // Self connections are on by default here, which the self-projection test has to switch off
  // explicitly.
  EXPECT_TRUE(sp.self_con);
}

TEST(GpOneToManyPrjn, SendOnlyGivesAReceivingGroupPerSendingGroup) {
  NetFixture f;
  Layer* s = GroupedLayer(f, "s", 4, 3);
  Layer* r = f.AddLayer("r", 5);
  Projection* p = f.AddPrjn(r, s);
  UseSpec<GpOneToManyPrjnSpec>(p);
  taMsgCapture cap;
  f.net->Build();
  EXPECT_EQ(cap.errors(), 0);
  // One receiving group for each of the three sending groups. The sending side uses a single group
  // in this mode, however many receiving groups there are.
  EXPECT_EQ(p->recv_n, 3);
  EXPECT_EQ(p->send_n, 1);
  FOREACH_LEAF(Unit, ru, r->units) {
    auto gs = RecvGroups(ru, p);
    ASSERT_EQ(gs.size(), 3u);
    for (int g = 0; g < 3; ++g) {
      // The groups of a projection are contiguous in the unit's list, starting at recv_idx, so
      // group g can be reached by plain index arithmetic.
      EXPECT_EQ(ru->recv.FastEl(p->recv_idx + g), gs[g]);
      EXPECT_EQ(SendersOf(gs[g], f.net), FlatIdx(SubGp(s, g)));
      EXPECT_EQ(gs[g]->alloc_size, 4);
    }
  }
  FOREACH_LEAF(Unit, su, s->units) {
    auto gs = SendGroups(su, p);
    ASSERT_EQ(gs.size(), 1u);
    EXPECT_EQ(gs[0]->size, 5);
  }
  ExpectPartnersAgree(p, f.net);
}

TEST(GpOneToManyPrjn, StartAndCountSelectTheSendingGroups) {
  NetFixture f;
  Layer* s = GroupedLayer(f, "s", 4, 3);
  Layer* r = f.AddLayer("r", 5);
  Projection* p = f.AddPrjn(r, s);
  GpOneToManyPrjnSpec* sp = UseSpec<GpOneToManyPrjnSpec>(p);
  sp->n_conns = 2;
  sp->send_start = 1;
  f.net->Build();
  // recv_n counts the groups in use, which can be fewer than the groups a unit holds for the
  // projection.
  EXPECT_EQ(p->recv_n, 2);
  FOREACH_LEAF(Unit, ru, r->units) {
    auto gs = RecvGroups(ru, p);
    ASSERT_EQ(gs.size(), 3u) << "PreConnect makes a group for every sending group";
    // Receiving groups are filled from 0 regardless of send_start: group 0 holds sending group 1,
    // group 1 holds sending group 2, and the third stays empty.
    EXPECT_EQ(SendersOf(gs[0], f.net), FlatIdx(SubGp(s, 1)));
    EXPECT_EQ(SendersOf(gs[1], f.net), FlatIdx(SubGp(s, 2)));
    EXPECT_EQ(gs[2]->size, 0);
  }
  FOREACH_LEAF(Unit, su0, *SubGp(s, 0)) EXPECT_EQ(SendGroups(su0, p)[0]->size, 0);
  FOREACH_LEAF(Unit, su2, *SubGp(s, 2)) EXPECT_EQ(SendGroups(su2, p)[0]->size, 5);
  ExpectPartnersAgree(p, f.net);
}

TEST(GpOneToManyPrjn, StartPastTheLastGroupConnectsNothing) {
  NetFixture f;
  Layer* s = GroupedLayer(f, "s", 2, 2);
  Layer* r = f.AddLayer("r", 3);
  Projection* p = f.AddPrjn(r, s);
  GpOneToManyPrjnSpec* sp = UseSpec<GpOneToManyPrjnSpec>(p);
  // Beyond both sending groups. This is treated as nothing to connect, not as an error.
  sp->send_start = 5;
  taMsgCapture cap;
  f.net->Build();
  EXPECT_EQ(cap.errors(), 0);
  FOREACH_LEAF(Unit, ru, r->units)
    for (RecvCons* cg : RecvGroups(ru, p)) EXPECT_EQ(cg->size, 0);
}

TEST(GpOneToManyPrjn, VirtualGroupsCountAsOneGroup) {
  NetFixture f;
  Layer* s = f.AddLayer("s", 2, 1, 3, 1);   // virtual groups
  Layer* r = f.AddLayer("r", 4);
  Projection* p = f.AddPrjn(r, s);
  UseSpec<GpOneToManyPrjnSpec>(p);
  f.net->Build();
  EXPECT_EQ(p->recv_n, 1);
  std::vector<int> all_s = FlatIdx(&s->units);
  FOREACH_LEAF(Unit, ru, r->units) {
    auto gs = RecvGroups(ru, p);
    // Three virtual groups of two units give one receiving group with all six senders, not three
    // groups of two.
    ASSERT_EQ(gs.size(), 1u);
    EXPECT_EQ(SendersOf(gs[0], f.net), all_s);
  }
  FOREACH_LEAF(Unit, su, s->units) EXPECT_EQ(SendGroups(su, p)[0]->size, 4);
}

// 2 receiving sub-groups of 3 units, 2 sending sub-groups of 2 units: which groups collect
// which pairs in each mode. Groups shared by several pairs must hold all of them.
TEST(GpOneToManyPrjn, ModesChooseWhichGroupsCollectThePairs) {
  using G = GpOneToManyPrjnSpec;
  for (G::NConGroups mode : {G::RECV_SEND_PAIR, G::SEND_ONLY, G::ONE_GROUP}) {
    SCOPED_TRACE((int)mode);
    NetFixture f;
    Layer* s = GroupedLayer(f, "s", 2, 2);
    Layer* r = GroupedLayer(f, "r", 3, 2);
    Projection* p = f.AddPrjn(r, s);
    G* sp = UseSpec<G>(p);
    sp->n_con_groups = mode;
    taMsgCapture cap;
    f.net->Build();
    EXPECT_EQ(cap.errors(), 0);
    // The group counts follow the mode: receiving groups are split by sending group except in
    // ONE_GROUP, and sending groups are split by receiving group only in RECV_SEND_PAIR.
    EXPECT_EQ(p->recv_n, mode == G::ONE_GROUP ? 1 : 2);
    EXPECT_EQ(p->send_n, mode == G::RECV_SEND_PAIR ? 2 : 1);
    for (int rg = 0; rg < 2; ++rg) {
      FOREACH_LEAF(Unit, ru, *SubGp(r, rg)) {
        auto gs = RecvGroups(ru, p);
        // The number of groups made does not depend on the mode. Those a mode does not use remain
        // in the list with size 0, so code walking the list must accept empty groups.
        ASSERT_EQ(gs.size(), 2u);
        if (mode == G::ONE_GROUP) {
          // Both pairs of a receiver append to the same group, so it holds the senders of
          // sub-group 0 followed by those of sub-group 1.
          EXPECT_EQ(SendersOf(gs[0], f.net), FlatIdx(&s->units));
          EXPECT_EQ(gs[1]->size, 0);
        } else {
          for (int sg = 0; sg < 2; ++sg) EXPECT_EQ(SendersOf(gs[sg], f.net), FlatIdx(SubGp(s, sg)));
        }
      }
    }
    FOREACH_LEAF(Unit, su, s->units) {
      auto gs = SendGroups(su, p);
      ASSERT_EQ(gs.size(), 2u) << "one per receiving group";
      if (mode == G::RECV_SEND_PAIR) {
        EXPECT_EQ(gs[0]->size, 3);
        EXPECT_EQ(gs[1]->size, 3);
      } else {
        // Two receiving sub-groups of three units share group 0, so its room has to cover 2 * 3 =
        // 6 connections and not just one pair's 3.
        EXPECT_EQ(gs[0]->size, 6) << "one group holds every receiver";
        EXPECT_EQ(gs[1]->size, 0);
      }
    }
    ExpectPartnersAgree(p, f.net);
  }
}

TEST(GpOneToManyPrjn, SelfProjectionHonoursSelfCon) {
  for (bool self : {true, false}) {
    SCOPED_TRACE(self);
    NetFixture f;
    Layer* a = GroupedLayer(f, "a", 2, 2);
    Projection* p = f.AddPrjn(a, nullptr);
    GpOneToManyPrjnSpec* sp = UseSpec<GpOneToManyPrjnSpec>(p);
    sp->self_con = self;
    taMsgCapture cap;
    f.net->Build();
    EXPECT_EQ(cap.errors(), 0);
    FOREACH_LEAF(Unit, u, a->units) {
      int n = 0;
      bool has_self = false;
      // The senders are spread over one group per sending sub-group, so the sizes are summed and
      // the unit itself is looked for in each group.
      for (RecvCons* cg : RecvGroups(u, p)) {
        n += cg->size;
        has_self = has_self || cg->FindConFromIdx(u) >= 0;
      }
      // Two sub-groups of two units make four senders, or three without the unit itself.
      EXPECT_EQ(n, self ? 4 : 3);
      EXPECT_EQ(has_self, self);
    }
    ExpectPartnersAgree(p, f.net);
  }
}

// Removing another projection moves the one-to-many groups up in both units' lists; each
// group must still point at its own partner group, not at the first of the projection.
TEST(GpOneToManyPrjn, PartnersSurviveRemovingAnEarlierProjection) {
  NetFixture f;
  Layer* s = GroupedLayer(f, "s", 2, 2);
  Layer* r = GroupedLayer(f, "r", 3, 2);
  Projection* full = f.AddPrjn(r, s);
  Projection* p = f.AddPrjn(r, s);
  UseSpec<GpOneToManyPrjnSpec>(p)->n_con_groups = GpOneToManyPrjnSpec::RECV_SEND_PAIR;
  f.net->Build();
  // Confirms the starting point: the first projection takes one group at index 0 on each side.
  // Without it the removal would move nothing and the test would prove nothing.
  ASSERT_EQ(p->recv_idx, 1);
  ASSERT_EQ(p->send_idx, 1);
  ExpectPartnersAgree(p, f.net);
  // Taking out index 0 shifts the later groups down by one in both lists, so recv_idx, send_idx
  // and each stored other_idx must drop by one as well.
  full->RemoveCons();
  EXPECT_EQ(p->recv_idx, 0);
  EXPECT_EQ(p->send_idx, 0);
  ExpectPartnersAgree(p, f.net);
  // ExpectPartnersAgree follows other_idx from the receiving side only, so this checks the sending
  // side. The unit is in sending sub-group 1, whose partner is index 1 in the receiver's list;
  // pointing at the first group of the projection would give 0.
  Unit* su = SubGp(s, 1)->Leaf(0);
  EXPECT_EQ(su->send.FastEl(1)->other_idx, 1) << "sending group of pair (1, 1) pairs with receiving group 1";
}
