// The build sequence end to end: Build and Connect through the projection specs, the
// connection counts in both ownership arrangements, the connect order, reproducible weight
// initialisation, and copying a connected network.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FullPrjnSpec.h"
#include "MTRnd.h"
#include "RecvCons.h"
#include "SendCons.h"
#include "cons_fixture.h"
#include "net_fixture.h"
#include "taMsgSink.h"

namespace {

// a full projection spec that notes the receiving layer of every projection it connects
class OrderPrjnSpec : public FullPrjnSpec {
 public:
  // The list is static, so it outlives a single spec and gathers names from any spec of this type.
  // A test has to clear it just before the Connect it wants to observe.
  static std::vector<std::string> order;
  // The name is noted before the base class wires the projection, so the list shows the order of
  // the calls themselves. A projection with no layer is noted as "?" rather than dereferenced.
  void Connect(Projection* prjn) override {
    order.push_back(prjn->layer ? prjn->layer->GetName().chars() : "?");
    FullPrjnSpec::Connect(prjn);
  }
  TA_BASEFUNS_NOCOPY(OrderPrjnSpec, FullPrjnSpec);
 private:
  void Initialize() {}
  void Destroy() {}
};
std::vector<std::string> OrderPrjnSpec::order;

// every weight of every receiving group, in flat unit order
std::vector<float> AllWeights(Network* net) {
  std::vector<float> w;
  // Entry 0 of the flat table is the null unit, which has no weights to gather, so the walk starts
  // at 1.
  for (int fi = 1; fi < net->units_flat.size; ++fi) {
    Unit* u = net->UnFmIdx(fi);
    for (int g = 0; g < u->recv.size; ++g) {
      RecvCons* cg = u->recv.FastEl(g);
      for (int i = 0; i < cg->size; ++i) w.push_back(cg->Cn(i, BaseCons::WT, net));
    }
  }
  return w;
}

}  // namespace

TA_TYPE_REG(OrderPrjnSpec, FullPrjnSpec, "full projection noting the connect order", "") {}

TEST(NetConnect, BuildConnectsFullProjectionInBothArrangements) {
  for (bool send_owns : {false, true}) {
    SCOPED_TRACE(send_owns ? "senders own" : "receivers own");
    // A null type lets the fixture pick its usual network, the arrangement in which the receivers
    // own the connections.
    NetFixture f(send_owns ? SendOwnNetwork::StatTypeDef() : nullptr);
    Layer* a = f.AddLayer("a", 2, 2);
    Layer* b = f.AddLayer("b", 3, 2);
    Projection* p = f.AddPrjn(b, a);
    // The projection's group types have to agree with the network's arrangement, and they are set
    // before Build because Build makes the groups from them.
    if (send_owns) {
      p->recvcons_type = SendOwnRecvCons::StatTypeDef();
      p->sendcons_type = SendOwnSendCons::StatTypeDef();
    }
    taMsgCapture cap;
    f.net->Build();
    EXPECT_EQ(cap.errors(), 0) << cap.Last();
    // Layer a has 2 x 2 = 4 units and b has 3 x 2 = 6, so full connection gives 4 x 6 = 24
    // connections among 10 units. Both arrangements must count a connection once, not once for
    // each side.
    EXPECT_EQ(f.net->n_cons, 24);
    EXPECT_EQ(f.net->n_units, 10);
    EXPECT_TRUE(p->projected);
    FOREACH_LEAF(Unit, ru, b->units) {
      // One projection gives a receiver one group with the 4 senders in it. On the other side a
      // sender has one group with the 6 receivers.
      ASSERT_EQ(ru->recv.size, 1);
      EXPECT_EQ(ru->recv.FastEl(0)->size, 4);
    }
    FOREACH_LEAF(Unit, su, a->units) {
      ASSERT_EQ(su->send.size, 1);
      EXPECT_EQ(su->send.FastEl(0)->size, 6);
    }
    EXPECT_TRUE(ConsConsistent(f.net));
    EXPECT_TRUE(f.net->CheckBuild(true));
    EXPECT_TRUE(f.net->CheckConnect(true));
  }
}

TEST(NetConnect, SelfProjectionWithAndWithoutSelfConnections) {
  for (bool self_con : {false, true}) {
    SCOPED_TRACE(self_con);
    NetFixture f;
    Layer* a = f.AddLayer("a", 3);
    // With no sender given, the projection runs from the layer to itself.
    Projection* p = f.AddPrjn(a, nullptr);
    auto* sp = static_cast<FullPrjnSpec*>(f.net->specs.New(1, FullPrjnSpec::StatTypeDef()));
    sp->self_con = self_con;
    ASSERT_TRUE(p->SetPrjnSpec(sp));
    f.net->Build();
    // Three units connected to three make 9 connections. Without self_con the 3 pairs of a unit
    // with itself drop out, which leaves 6.
    EXPECT_EQ(f.net->n_cons, self_con ? 9 : 6);
    EXPECT_TRUE(ConsConsistent(f.net));
  }
}

TEST(NetConnect, LayersConnectLastToFirst) {
  NetFixture f;
  Layer* a = f.AddLayer("A", 2);
  Layer* b = f.AddLayer("B", 2);
  Layer* c = f.AddLayer("C", 2);
  auto* sp = static_cast<OrderPrjnSpec*>(f.net->specs.New(1, OrderPrjnSpec::StatTypeDef()));
  // The three projections form a ring, so no layer comes first by dependency and the order seen
  // can only come from the position in the layer list. They share one spec, whose Connect is
  // therefore called once for each of them.
  for (Projection* p : {f.AddPrjn(a, c), f.AddPrjn(b, a), f.AddPrjn(c, b)}) ASSERT_TRUE(p->SetPrjnSpec(sp));
  // Units are built separately here so that the list can be cleared right before Connect and holds
  // nothing but that one pass.
  f.net->BuildUnits();
  OrderPrjnSpec::order.clear();
  f.net->Connect();
  EXPECT_EQ(OrderPrjnSpec::order, (std::vector<std::string>{"C", "B", "A"}));
  // Three projections of 2 x 2 connections make 12, so noting the order did not get in the way of
  // the wiring.
  EXPECT_EQ(f.net->n_cons, 12);
}

TEST(NetConnect, ConnectReplacesEveryConnectionAndSkipsLesionedLayers) {
  NetFixture f;
  Layer* a = f.AddLayer("a", 2);
  Layer* b = f.AddLayer("b", 3);
  f.AddPrjn(b, a);
  f.net->Build();
  f.net->Connect();   // connecting again adds nothing
  EXPECT_EQ(f.net->n_cons, 6);
  EXPECT_TRUE(ConsConsistent(f.net));
  b->SetLayerFlag(Layer::LESIONED);
  // Layer b is the only receiver, so once it is lesioned the old 2 x 3 connections go and none
  // replace them. The senders must lose their groups as well, or they would still point at
  // connections that are gone.
  f.net->Connect();
  EXPECT_EQ(f.net->n_cons, 0);
  FOREACH_LEAF(Unit, su, a->units) EXPECT_EQ(su->send.size, 0);
}

TEST(NetConnect, ProjectionWithoutSenderIsSkippedRestConnects) {
  NetFixture f;
  Layer* a = f.AddLayer("a", 2);
  Layer* b = f.AddLayer("b", 3);
  Layer* c = f.AddLayer("c", 2);
  f.AddPrjn(b, a);
  Projection* lost = c->projections.New(1, Projection::StatTypeDef());
  lost->from_type = Projection::CUSTOM;   // and no sending layer
  taMsgCapture cap;
  f.net->Build();
  // Either an error or a warning will do; what matters is that the skipped projection is reported.
  // The 6 connections are the 2 x 3 of the projection from a to b.
  EXPECT_GE(cap.errors() + cap.warnings(), 1);
  EXPECT_EQ(f.net->n_cons, 6);
  EXPECT_FALSE(lost->projected);
}

TEST(NetConnect, WeightsFromTheSameSeedAreIdentical) {
  NetFixture f;
  Layer* a = f.AddLayer("a", 3, 2);
  Layer* b = f.AddLayer("b", 2, 2);
  f.AddPrjn(b, a);
  f.AddPrjn(a, b);
  f.net->Build();
  // Drawing weights moves the generator on, so the seed is set again directly before each
  // Init_Weights that is compared.
  MTRnd::InitSeeds(1234u);
  f.net->Init_Weights();
  const std::vector<float> w1 = AllWeights(f.net);
  // Two projections between 6 and 4 units give 2 x 24 = 48 weights. Checking the size first keeps
  // two empty lists from passing as equal.
  ASSERT_EQ(w1.size(), 48u);
  MTRnd::InitSeeds(1234u);
  f.net->Init_Weights();
  EXPECT_EQ(AllWeights(f.net), w1);
  // Another seed must give other weights; otherwise the equality above would also hold for
  // constant weights.
  MTRnd::InitSeeds(99u);
  f.net->Init_Weights();
  EXPECT_NE(AllWeights(f.net), w1);
}

TEST(NetConnect, InitWeightsNeedsAPassingCheck) {
  NetFixture f;
  Layer* a = f.AddLayer("a", 2);
  Layer* b = f.AddLayer("b", 2);
  f.AddPrjn(b, a);
  f.net->Build();
  // The epoch serves as a marker: an Init_Weights that goes through sets it to 0, while a refused
  // one leaves the 5.
  f.net->epoch = 5;
  f.AddLayer("c", 2);   // not built: the check fails
  taMsgCapture cap;
  f.net->Init_Weights();
  EXPECT_GE(cap.errors(), 1);
  EXPECT_EQ(f.net->epoch, 5);
  cap.Clear();
  f.net->Build();
  f.net->Init_Weights();
  EXPECT_EQ(cap.errors(), 0) << cap.Last();
  EXPECT_EQ(f.net->epoch, 0);
}

TEST(NetConnect, CopyOfConnectedNetworkPointsIntoItself) {
  NetFixture f;
  Layer* a = f.AddLayer("a", 2);
  Layer* b = f.AddLayer("b", 3);
  f.AddPrjn(b, a);
  f.net->Build();
  f.net->Init_Weights();
  Network* dst = f.group->New(1, Network::StatTypeDef());
  dst->Copy(*f.net);
  ASSERT_EQ(dst->layers.leaves, 2);
  Layer* da = dst->layers.Leaf(0);
  Layer* db = dst->layers.Leaf(1);
  Projection* dp = db->projections.Leaf(0);
  EXPECT_EQ(dp->from.ptr(), da);
  EXPECT_EQ(dp->layer, db);
  ASSERT_NE(dp->GetPrjnSpec(), nullptr);
  // Being a child of dst shows that the pointer was redirected to the copy's own spec instead of
  // still leading into the source network.
  EXPECT_TRUE(dp->GetPrjnSpec()->IsChildOf(dst));
  ASSERT_NE(dp->GetConSpec(), nullptr);
  EXPECT_TRUE(dp->GetConSpec()->IsChildOf(dst));
  ASSERT_NE(db->GetUnitSpec(), nullptr);
  EXPECT_TRUE(db->GetUnitSpec()->IsChildOf(dst));
  ConSpec* bs = db->GetUnitSpec()->bias_spec.SPtr();
  ASSERT_NE(bs, nullptr);
  EXPECT_TRUE(bs->IsChildOf(dst));
  FOREACH_LEAF(Unit, u, db->units) EXPECT_EQ(u->bias.GetConSpec(), bs);
  EXPECT_EQ(da->send_prjns.size, 1);
  FOREACH_LEAF(Unit, ru, db->units) {
    ASSERT_EQ(ru->recv.size, 1);
    EXPECT_EQ(ru->recv.FastEl(0)->prjn, dp);
    EXPECT_EQ(ru->recv.FastEl(0)->GetConSpec(), dp->GetConSpec());
  }
  // The weights are compared while the source still exists, since AllWeights reads both networks.
  EXPECT_EQ(AllWeights(dst), AllWeights(f.net));
  // the source can go away: the copy keeps working on its own
  f.group->RemoveEl(f.net);
  // From here on only dst is used. A pointer left over from the source would show up in these two
  // calls, which go through the specs, units and connections again.
  dst->Init_Weights();
  dst->Connect();
  EXPECT_EQ(dst->n_cons, 6);
  EXPECT_TRUE(ConsConsistent(dst));
}

TEST(NetConnect, PassingCheckRefreshesTheTableFailingCheckReportsConnect) {
  NetFixture f;
  Layer* a = f.AddLayer("a", 2);
  Layer* b = f.AddLayer("b", 3);
  Projection* p = f.AddPrjn(b, a);
  f.net->Build();
  // Only the table and the count are wiped; the units and connections stay, so the check can pass
  // and has to work both out again.
  f.net->units_flat.Reset();
  f.net->n_cons = 0;
  EXPECT_TRUE(f.net->CheckConfig(true));
  // The table holds the null unit and 2 + 3 units, so 6. The 6 connections below are 2 x 3, equal
  // only by coincidence.
  EXPECT_EQ(f.net->units_flat.size, 6);
  EXPECT_EQ(f.net->n_cons, 6);

  p->projected = false;   // as after an edit of the projection
  taMsgCapture cap;
  // The argument is the quiet flag: with true the failed check only returns false, with false it
  // also reports what has to be run.
  EXPECT_FALSE(f.net->CheckConnect(true));
  EXPECT_EQ(cap.msgs.size(), 0u);
  EXPECT_FALSE(f.net->CheckConfig(false));
  EXPECT_TRUE(cap.Contains("Network: net Needs the 'Connect' command to be run"));
}
