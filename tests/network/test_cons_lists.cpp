// The unit's group lists (finding and removing groups by projection and layer) and the
// configuration checks of connected groups.

#include "cons_fixture.h"

#include "taMsgSink.h"

namespace {

// Checks how a unit's lists of connection groups are searched and trimmed, and how connected
// groups judge their own configuration. The fixture adds to a network with receiver-owned values a
// second projection between the same two layers and one from a third layer, and updates the
// network before the test body runs. Tests then add groups by hand or allocate a projection, so
// the position of each group is known. Both removals and failed checks clear the projection's
// projected flag, so the tests set it beforehand and read it afterwards.
struct ThreeLayers : ::testing::Test {
  ConsNet cn{false};
  Layer* other = nullptr;
  Projection* p2 = nullptr;   // a second projection from "in"
  Projection* p3 = nullptr;   // from "other"
  void SetUp() override {
    other = cn.AddLayer("other", 2);
    p2 = cn.AddPrjn(cn.out, cn.in);
    p3 = cn.AddPrjn(cn.out, other);
    cn.net->UpdtAfterNetMod();
  }
};

TEST_F(ThreeLayers, NewPrjnAppendsAndFindersLookUpByProjectionAndLayer) {
  RecvCons_List& rl = cn.Out(0)->recv;
  // Groups are appended, so the order of these calls fixes the indices 0, 1 and 2 expected below.
  RecvCons* g0 = rl.NewPrjn(cn.prjn);
  RecvCons* g1 = rl.NewPrjn(p2);
  RecvCons* g2 = rl.NewPrjn(p3);
  EXPECT_EQ(rl.FindPrjnIdx(cn.prjn), 0);
  EXPECT_EQ(rl.FindPrjnIdx(p2), 1);
  EXPECT_EQ(rl.FindPrjnIdx(nullptr), -1);
  EXPECT_EQ(g1->prjn, p2);
  // A new group takes its connection type and spec from the projection it is made for.
  EXPECT_EQ(g1->con_type, p2->con_type);
  EXPECT_EQ(g1->GetConSpec(), p2->GetConSpec());
  EXPECT_EQ(rl.FindFrom(cn.in), g0);   // the first of two from the same layer
  EXPECT_EQ(rl.FindFromIdx(other), 2);
  EXPECT_EQ(rl.FindFromName("other"), g2);
  EXPECT_EQ(rl.FindFromNameIdx("nowhere"), -1);
  EXPECT_EQ(rl.FindTypeFrom(Projection::StatTypeDef(), other), g2);
  EXPECT_EQ(rl.FindTypeFromIdx(RecvCons::StatTypeDef(), other), -1);   // not a projection type

  SendCons_List& sl = cn.In(0)->send;
  SendCons* s0 = sl.NewPrjn(cn.prjn);
  sl.NewPrjn(p2);
  EXPECT_EQ(sl.FindTo(cn.out), s0);
  EXPECT_EQ(sl.FindToName("out"), s0);
  EXPECT_EQ(sl.FindToIdx(other), -1);
  EXPECT_EQ(sl.FindPrjnIdx(p2), 1);
}

TEST_F(ThreeLayers, RemoveFromDropsEveryGroupOfThatLayer) {
  RecvCons_List& rl = cn.Out(0)->recv;
  rl.NewPrjn(cn.prjn);
  rl.NewPrjn(p3);
  // The group to keep sits between the two to be dropped, so the removal has to carry on past a
  // survivor.
  rl.NewPrjn(p2);
  cn.prjn->projected = p2->projected = p3->projected = true;
  EXPECT_TRUE(rl.RemoveFrom(cn.in));
  ASSERT_EQ(rl.size, 1);
  EXPECT_EQ(rl.FastEl(0)->prjn, p3);
  EXPECT_FALSE(cn.prjn->projected);
  EXPECT_FALSE(p2->projected);
  EXPECT_TRUE(p3->projected);
  // With no group from that layer left, the call reports false and changes nothing.
  EXPECT_FALSE(rl.RemoveFrom(cn.in));
  EXPECT_EQ(rl.size, 1);

  SendCons_List& sl = other->units.Leaf(0)->send;
  sl.NewPrjn(p3);
  // The only group here leads to out, so asking for in finds nothing to remove.
  EXPECT_FALSE(sl.RemoveTo(cn.in));
  EXPECT_TRUE(sl.RemovePrjn(p3));
  EXPECT_EQ(sl.size, 0);
  EXPECT_FALSE(p3->projected);
}

TEST_F(ThreeLayers, ConfigChecksFlagBadIndicesAndTypes) {
  cn.Alloc(cn.prjn, cn.out, cn.in);
  for (int s = 0; s < 3; ++s) cn.Out(0)->ConnectFrom(cn.In(s), cn.prjn);
  RecvCons* rg = cn.Out(0)->recv.FastEl(0);
  SendCons* sg = cn.In(0)->send.FastEl(0);
  {
    taMsgCapture cap;
    cn.prjn->projected = true;
    EXPECT_TRUE(rg->CheckConfig(false));
    EXPECT_TRUE(sg->CheckConfig(false));
    EXPECT_EQ(cap.errors(), 0);
    EXPECT_TRUE(cn.prjn->projected);
  }
  {
    taMsgCapture cap;
    // The projected flag is still true from the passing checks above, so seeing it false below is
    // the work of this failure.
    rg->other_idx = -1;
    EXPECT_FALSE(rg->CheckConfig(false));
    EXPECT_TRUE(cap.Contains("unset send_idx, do FixPrjnIndexes or Connect"));
    EXPECT_FALSE(cn.prjn->projected);
    // Each block puts back what it broke, so that the next one meets only its own fault.
    rg->other_idx = cn.prjn->send_idx;
  }
  {
    taMsgCapture cap;
    cn.prjn->projected = true;
    sg->other_idx = 5;
    // The projection is given the same index, so the two agree and what remains wrong is that the
    // receivers have no group 5.
    cn.prjn->recv_idx = 5;
    EXPECT_FALSE(sg->CheckConfig(true));   // quiet: the result, no message
    EXPECT_EQ(cap.errors(), 0);
    EXPECT_FALSE(cn.prjn->projected);
    sg->other_idx = cn.prjn->recv_idx = 0;
  }
  {
    taMsgCapture cap;
    // The group keeps its type and the projection's declared type changes, which is enough to make
    // them disagree.
    cn.prjn->sendcons_type = SendOwnSendCons::StatTypeDef();
    EXPECT_FALSE(sg->CheckConfig(false));
    EXPECT_TRUE(cap.Contains("type does not match sendcons_type for projection -- should be: SendOwnSendCons"));
    cn.prjn->sendcons_type = SendCons::StatTypeDef();
  }
  {
    taMsgCapture cap;
    rg->SetConSpec(nullptr);
    EXPECT_FALSE(rg->CheckConfig(false));
    EXPECT_TRUE(cap.Contains("No con spec set"));
  }
}

TEST_F(ThreeLayers, ReciprocalLookupsFindTheConnectionBack) {
  Projection* back = cn.AddPrjn(cn.in, cn.out);   // in receives from out
  cn.net->UpdtAfterNetMod();
  cn.Alloc(cn.prjn, cn.out, cn.in);
  cn.Alloc(back, cn.in, cn.out);
  Unit* ru = cn.Out(1);
  Unit* su = cn.In(2);
  ru->ConnectFrom(cn.In(0), cn.prjn);
  ru->ConnectFrom(su, cn.prjn);
  su->ConnectFrom(cn.Out(0), back);
  // Out0 is connected first so that ru lands at index 1, which a search that stopped at the first
  // entry would miss.
  su->ConnectFrom(ru, back);
  // The starting value is one that no lookup below should return, so an index left unwritten would
  // be noticed.
  int ci = -5;
  // the connection ru -> su that answers su -> ru
  RecvCons* rc = BaseCons::FindRecipRecvCon(ci, su, ru, cn.out);
  ASSERT_NE(rc, nullptr);
  EXPECT_EQ(rc, su->recv.FindPrjn(back));
  EXPECT_EQ(ci, 1);
  SendCons* sc = BaseCons::FindRecipSendCon(ci, ru, su, cn.in);
  ASSERT_NE(sc, nullptr);
  EXPECT_EQ(sc, ru->send.FindPrjn(back));
  // The sending group of ru holds only its connection to su, so the index is 0 on this side.
  EXPECT_EQ(ci, 0);
  EXPECT_EQ(BaseCons::FindRecipRecvCon(ci, su, cn.Out(2), cn.out), nullptr);
  // A failed lookup also resets the index, so the 0 from the previous call does not linger.
  EXPECT_EQ(ci, -1);
  EXPECT_EQ(BaseCons::FindRecipRecvCon(ci, su, ru, other), nullptr);
}

TEST_F(ThreeLayers, GroupsFromTheNullUnitPassTheirChecks) {
  // two connections from the null unit, made one-sidedly as a loaded project may
  RecvCons* rg = cn.Out(0)->recv.NewPrjn(cn.prjn);
  rg->AllocCons(2);
  // The third argument lets the null unit in, which a plain add refuses with -1.
  rg->ConnectUnOwnCn(cn.net->null_unit, false, true);
  rg->ConnectUnOwnCn(cn.net->null_unit, false, true);
  // Both indices are set by hand, because a one-sided add does not link the group to a
  // counterpart.
  rg->other_idx = cn.prjn->send_idx = 0;
  taMsgCapture cap;
  EXPECT_TRUE(rg->CheckConfig(false));
  EXPECT_EQ(cap.errors(), 0);
}

}  // namespace
