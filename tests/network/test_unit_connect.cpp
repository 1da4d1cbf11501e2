// Unit-level connecting: finding or making the groups of a projection, the two-pass
// counting pattern, the duplicate-checking connect and disconnecting one sender.

#include "cons_fixture.h"

#include "SimpleMathSpec.h"
#include "taMsgSink.h"

namespace {

// Exercises a unit's connecting and disconnecting calls on three sending and three receiving
// units, with every test run under both values of the bool handed to the fixture network. A
// projection's groups are made first, by a counting pass or by the fixture's Alloc, and only then
// filled with connections. Each connection has two ends, one in the receiver's recv group and one
// in the sender's send group, so the tests look at both, often through ConsConsistent. Network
// totals are read only after UpdtAfterNetMod has refreshed them.
class UnitConnect : public ::testing::TestWithParam<bool> {
 protected:
  ConsNet cn{GetParam()};
};

TEST_P(UnitConnect, CountingPassMakesGroupsAndCountsOnTheSender) {
  Unit* ru = cn.Out(0);
  Unit* su = cn.In(1);
  // The third argument makes this a counting call: it returns -1 because no connection was made
  // that an index could name.
  EXPECT_EQ(ru->ConnectFrom(su, cn.prjn, true), -1);
  ASSERT_EQ(ru->recv.size, 1);
  ASSERT_EQ(su->send.size, 1);
  // These indices tell where the projection's groups sit in the units' lists, and both are 0
  // because they are the first groups made.
  EXPECT_EQ(cn.prjn->recv_idx, 0);
  EXPECT_EQ(cn.prjn->send_idx, 0);
  EXPECT_EQ(ru->recv.FastEl(0)->other_idx, 0);
  EXPECT_EQ(su->send.FastEl(0)->other_idx, 0);
  EXPECT_EQ(su->send.FastEl(0)->size, 1);   // counted, not made
  EXPECT_EQ(su->send.FastEl(0)->alloc_size, 0);
  EXPECT_EQ(ru->recv.FastEl(0)->size, 0);
  EXPECT_EQ(ru->n_recv_cons, 0);
}

TEST_P(UnitConnect, TwoPassPatternConnectsEveryPairOnce) {
  // first pass counts the senders' connections, then they allocate, second pass connects
  for (int r = 0; r < 3; ++r) {
    // Each receiver's number of connections is known up front, so its side is allocated before any
    // counting; the senders have to be counted.
    cn.Out(r)->RecvConsPreAlloc(3, cn.prjn);
    for (int s = 0; s < 3; ++s) cn.Out(r)->ConnectFrom(cn.In(s), cn.prjn, true);
  }
  for (int s = 0; s < 3; ++s) {
    EXPECT_EQ(cn.In(s)->send.FastEl(0)->size, 3);
    // This has to wait until all three receivers have counted, since only then does size hold the
    // final 3 that is to be allocated.
    cn.In(s)->SendConsPostAlloc(cn.prjn);
    EXPECT_EQ(cn.In(s)->send.FastEl(0)->alloc_size, 3);
  }
  // Captures messages during the second pass, so that running out of allocated room would show up
  // as an error.
  taMsgCapture cap;
  for (int r = 0; r < 3; ++r)
    for (int s = 0; s < 3; ++s) EXPECT_GE(cn.Out(r)->ConnectFrom(cn.In(s), cn.prjn), 0);
  EXPECT_EQ(cap.errors(), 0);
  EXPECT_TRUE(ConsConsistent(cn.net));
  cn.net->UpdtAfterNetMod();
  EXPECT_EQ(cn.net->n_cons, 9);
  EXPECT_EQ(cn.net->n_units, 6);
}

TEST_P(UnitConnect, ConnectFromCkRefusesAnExistingPair) {
  cn.Alloc(cn.prjn, cn.out, cn.in, 1);
  Unit* ru = cn.Out(2);
  EXPECT_GE(ru->ConnectFromCk(cn.In(0), cn.prjn), 0);
  // The second try returns -1 and leaves both ends at one connection, whereas another sender is
  // still accepted below.
  EXPECT_EQ(ru->ConnectFromCk(cn.In(0), cn.prjn), -1);
  EXPECT_EQ(ru->n_recv_cons, 1);
  EXPECT_EQ(cn.In(0)->send.FastEl(0)->size, 1);
  EXPECT_GE(ru->ConnectFromCk(cn.In(1), cn.prjn), 0);
  EXPECT_EQ(ru->CountRecvCons(), 2);
}

TEST_P(UnitConnect, DisConnectFromWithoutProjectionTakesTheFirstFromThatLayer) {
  // A second projection between the same layers lets one pair of units be connected twice, once in
  // each group.
  Projection* p2 = cn.AddPrjn(cn.out, cn.in);
  cn.Alloc(cn.prjn, cn.out, cn.in);
  cn.Alloc(p2, cn.out, cn.in);
  Unit* ru = cn.Out(0);
  Unit* su = cn.In(0);
  ru->ConnectFrom(su, cn.prjn);
  ru->ConnectFrom(su, p2);
  ASSERT_EQ(ru->n_recv_cons, 2);
  // With no projection named, the connection in the first projection's group goes and the one
  // through p2 stays.
  EXPECT_TRUE(ru->DisConnectFrom(su));
  EXPECT_EQ(ru->recv.FastEl(cn.prjn->recv_idx)->size, 0);
  EXPECT_EQ(ru->recv.FastEl(p2->recv_idx)->size, 1);
  EXPECT_EQ(ru->n_recv_cons, 1);
  EXPECT_TRUE(ConsConsistent(cn.net));
  // a sender that is not connected (any more) through the first projection
  EXPECT_FALSE(ru->DisConnectFrom(cn.In(1)));
  EXPECT_FALSE(ru->DisConnectFrom(cn.In(1), p2));
  EXPECT_EQ(ru->n_recv_cons, 1);
  EXPECT_TRUE(ru->DisConnectFrom(su, p2));
  EXPECT_EQ(ru->n_recv_cons, 0);
  EXPECT_TRUE(ConsConsistent(cn.net));
}

TEST_P(UnitConnect, RemoveConsDropsTheGroups) {
  cn.Alloc(cn.prjn, cn.out, cn.in);
  cn.Out(0)->ConnectFrom(cn.In(0), cn.prjn);
  cn.Out(0)->RemoveCons();
  EXPECT_EQ(cn.Out(0)->recv.size, 0);
  EXPECT_EQ(cn.Out(0)->n_recv_cons, 0);
  EXPECT_EQ(cn.In(0)->send.size, 1);   // other units are left for their own removal
}

TEST_P(UnitConnect, WeightOperationsReachBothSidesAndKeepThemConsistent) {
  cn.Alloc(cn.prjn, cn.out, cn.in);
  for (int r = 0; r < 3; ++r)
    for (int s = 0; s < 3; ++s) cn.Out(r)->ConnectFrom(cn.In(s), cn.prjn, false, false, true, 0.1f * (s + 1));
  Unit* ru = cn.Out(0);
  RecvCons* rg = ru->recv.FastEl(0);
  SimpleMathSpec times2;
  times2.opr = SimpleMathSpec::MUL;
  times2.arg = 2.0;
  ru->TransformWeights(times2);
  EXPECT_FLOAT_EQ(rg->Cn(2, BaseCons::WT, cn.net), 0.6f);
  // The same weight seen from the sender: 0.3 doubled is 0.6, at index 0 because receiver 0
  // connected first.
  EXPECT_FLOAT_EQ(cn.In(2)->send.FastEl(0)->Cn(0, BaseCons::WT, cn.net), 0.6f);
  ru->TransformWeights(times2, cn.AddPrjn(cn.out, cn.in));   // another projection: untouched
  EXPECT_FLOAT_EQ(rg->Cn(2, BaseCons::WT, cn.net), 0.6f);

  // weights 0.2 0.4 0.6: prune those below 0.5
  SimpleMathSpec none;
  EXPECT_EQ(ru->PruneCons(none, Relation::LESSTHAN, 0.5f), 2);
  // The survivor moves down from index 2 to index 0, so indices taken before pruning no longer
  // hold.
  ASSERT_EQ(rg->size, 1);
  EXPECT_FLOAT_EQ(rg->Cn(0, BaseCons::WT, cn.net), 0.6f);
  EXPECT_EQ(ru->n_recv_cons, 1);
  EXPECT_EQ(cn.In(0)->send.FastEl(0)->size, 2);
  EXPECT_TRUE(ConsConsistent(cn.net));

  // copy the source's weights index by index
  cn.Out(2)->Copy_Weights(cn.Out(1));
  for (int s = 0; s < 3; ++s)
    EXPECT_FLOAT_EQ(cn.Out(2)->recv.FastEl(0)->Cn(s, BaseCons::WT, cn.net), 0.1f * (s + 1));

  // a proportion above 1 lesions every connection and no more
  EXPECT_EQ(cn.Out(1)->LesionCons(1.5f, true), 3);
  EXPECT_EQ(cn.Out(1)->recv.FastEl(0)->size, 0);
  // Half of three connections is 1.5, which is truncated to 1.
  EXPECT_EQ(cn.Out(2)->LesionCons(0.5f, true), 1);
  EXPECT_EQ(cn.Out(2)->recv.FastEl(0)->size, 2);
  EXPECT_EQ(cn.Out(2)->LesionCons(-1.0f, true), 0);
  EXPECT_EQ(cn.Out(2)->LesionCons(1.0f, false), 2);   // every draw is <= 1
  EXPECT_TRUE(ConsConsistent(cn.net));
  cn.net->UpdtAfterNetMod();
  // Only the connection that receiver 0 kept after pruning is left of the original nine.
  EXPECT_EQ(cn.net->n_cons, 1);
}

INSTANTIATE_TEST_SUITE_P(Arrangements, UnitConnect, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "SendOwns" : "RecvOwns"; });

}  // namespace
