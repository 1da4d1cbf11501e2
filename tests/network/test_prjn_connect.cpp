// Projections and the connect flow: the full pattern in both ownership arrangements, self
// projections, the early returns of the connect sequence, weight initialisation from a seed,
// and the index bookkeeping when one projection of several is reconnected or deleted.

#include <gtest/gtest.h>

#include "cons_fixture.h"
#include "net_fixture.h"

#include "FullPrjnSpec.h"
#include "MTRnd.h"
#include "SimpleMathSpec.h"
#include "taMisc.h"
#include "taMsgSink.h"

#include <vector>

namespace {

// the flat indices of the senders of ru's group for prjn, in connection order
std::vector<int> Senders(Unit* ru, Projection* prjn) {
  std::vector<int> r;
  // A unit without a group for prjn gives an empty list, so the caller's comparison fails instead
  // of a null pointer being followed.
  RecvCons* rg = ru->recv.FindPrjn(prjn);
  if (rg)
    for (int i = 0; i < rg->size; ++i) r.push_back(rg->UnIdx(i));
  return r;
}

// Sets both sides together, since the two types form one arrangement. The tests call it before
// Build(), so that the groups are created with these types.
void UseSendOwnGroups(Projection* p) {
  p->recvcons_type = SendOwnRecvCons::StatTypeDef();
  p->sendcons_type = SendOwnSendCons::StatTypeDef();
}

// Null when the spec is missing or of another type, so the tests assert on the result before using
// it.
FullPrjnSpec* FullSpec(Projection* p) { return dynamic_cast<FullPrjnSpec*>(p->GetPrjnSpec()); }

}  // namespace

// The parameter is true when the sending groups own the connections and false when the receiving
// groups do. The expected structure is the same either way; only the network and group types
// differ.
class PrjnArrangement : public ::testing::TestWithParam<bool> {};

TEST_P(PrjnArrangement, FullProjectionConnectsEveryPairInLeafOrder) {
  const bool send_owns = GetParam();
  NetFixture f(send_owns ? SendOwnNetwork::StatTypeDef() : nullptr);
  Layer* in = f.AddLayer("in", 2, 1, 2, 1);   // 2 real groups of 2 units
  in->virt_groups = false;
  Layer* out = f.AddLayer("out", 3);
  Projection* p = f.AddPrjn(out, in);
  if (send_owns) UseSendOwnGroups(p);
  f.net->Build();

  ASSERT_NE(FullSpec(p), nullptr) << "new projections get a full projection spec";
  EXPECT_TRUE(p->projected);
  EXPECT_EQ(p->recv_idx, 0);
  EXPECT_EQ(p->send_idx, 0);
  // The expected order is read from the sending layer itself, so the test does not depend on how
  // flat indices are handed out to grouped units.
  std::vector<int> leaf_order;
  FOREACH_LEAF(Unit, su, in->units) leaf_order.push_back(su->flat_idx);
  FOREACH_LEAF(Unit, ru, out->units) {
    EXPECT_EQ(Senders(ru, p), leaf_order);
    EXPECT_EQ(ru->recv.FastEl(0)->alloc_size, 4) << "exactly full";
    EXPECT_EQ(ru->n_recv_cons, 4);
  }
  FOREACH_LEAF(Unit, sndr, in->units) {
    Unit* su = sndr;
    ASSERT_EQ(su->send.size, 1);
    EXPECT_EQ(su->send.FastEl(0)->size, 3);
    EXPECT_EQ(su->send.FastEl(0)->other_idx, 0);
  }
  // 4 senders x 3 receivers = 12.
  EXPECT_EQ(f.net->n_cons, 12);
  EXPECT_TRUE(ConsConsistent(f.net));
  EXPECT_TRUE(f.net->CheckConnect(true));
}

TEST_P(PrjnArrangement, SelfProjectionMakesSelfConnectionsOnlyWithSelfCon) {
  const bool send_owns = GetParam();
  for (bool self_con : {false, true}) {
    SCOPED_TRACE(self_con ? "self_con" : "no self_con");
    NetFixture f(send_owns ? SendOwnNetwork::StatTypeDef() : nullptr);
    Layer* lay = f.AddLayer("lay", 5);
    // A null sender makes the layer project to itself here.
    Projection* p = f.AddPrjn(lay, nullptr);
    if (send_owns) UseSendOwnGroups(p);
    f.net->Build();
    ASSERT_TRUE(FullSpec(p));
    // The option is changed after Build() has already connected the layer, so Connect() has to
    // replace the old pattern. One group per unit on each side shows that nothing was left over.
    FullSpec(p)->self_con = self_con;
    f.net->Connect();
    // With 5 units, each receives from all 5, or from the 4 others when self connections are off.
    const int n = self_con ? 5 : 4;
    FOREACH_LEAF(Unit, u, lay->units) {
      ASSERT_EQ(u->recv.size, 1);
      ASSERT_EQ(u->send.size, 1);
      EXPECT_EQ(u->recv.FastEl(0)->size, n);
      EXPECT_EQ(u->send.FastEl(0)->size, n);
      EXPECT_EQ(u->recv.FastEl(0)->FindConFromIdx(u) >= 0, self_con);
    }
    EXPECT_TRUE(ConsConsistent(f.net));
  }
}

TEST_P(PrjnArrangement, DeletingOneProjectionUnderAGuiKeepsTheOthersConnected) {
  const bool send_owns = GetParam();
  NetFixture f(send_owns ? SendOwnNetwork::StatTypeDef() : nullptr);
  Layer* a = f.AddLayer("a", 2);
  Layer* b = f.AddLayer("b", 3);
  Layer* out = f.AddLayer("out", 2);
  Projection* pa = f.AddPrjn(out, a);
  Projection* pb = f.AddPrjn(out, b);
  Projection* pself = f.AddPrjn(b, nullptr);   // b sends twice: the deleted one's group is not last
  for (Projection* p : {pa, pb, pself})
    if (send_owns) UseSendOwnGroups(p);
  f.net->Build();
  ASSERT_EQ(pb->recv_idx, 1);

  // gui_active is global state. It is set only around the removal and then put back, so that later
  // code and other tests see the value they started with.
  const bool gui = taMisc::gui_active;
  taMisc::gui_active = true;
  // pa is not used after this point, because removing it from the group may end its life.
  out->projections.RemoveEl(pa);
  taMisc::gui_active = gui;

  EXPECT_EQ(pb->recv_idx, 0) << "the remaining group moved up";
  FOREACH_LEAF(Unit, ru, out->units) {
    ASSERT_EQ(ru->recv.size, 1);
    EXPECT_EQ(ru->recv.FastEl(0)->size, 3);
  }
  EXPECT_TRUE(ConsConsistent(f.net));
  // Brings n_cons up to date before it is read. The 3 units of b receive from the 2 others each,
  // as self connections are off, so the total is 6 + 6 = 12.
  f.net->CountRecvCons();
  EXPECT_EQ(f.net->n_cons, 2 * 3 + 3 * 2);   // out from b, and b from itself
}

TEST_P(PrjnArrangement, ReconnectingOneProjectionKeepsTheOthersIndexed) {
  const bool send_owns = GetParam();
  NetFixture f(send_owns ? SendOwnNetwork::StatTypeDef() : nullptr);
  Layer* a = f.AddLayer("a", 2);
  Layer* out = f.AddLayer("out", 3);
  Projection* p1 = f.AddPrjn(out, a);
  Projection* p2 = f.AddPrjn(out, nullptr);
  for (Projection* p : {p1, p2})
    if (send_owns) UseSendOwnGroups(p);
  f.net->Build();

  p1->Connect();   // its groups go to the end of every list
  // p1 was made first and held index 0. Rebuilding it takes its groups out, so p2 moves down to 0,
  // and p1 comes back behind it at 1. Both stored indices must follow, or code using recv_idx
  // would reach the other projection's group.
  EXPECT_EQ(p2->recv_idx, 0);
  EXPECT_EQ(p1->recv_idx, 1);
  FOREACH_LEAF(Unit, ru, out->units) {
    EXPECT_EQ(ru->recv.FastEl(p1->recv_idx)->prjn, p1);
    EXPECT_EQ(ru->recv.FastEl(p2->recv_idx)->prjn, p2);
  }
  // Only one projection was reconnected, so the network-wide update is run before the consistency
  // check over the whole net.
  f.net->UpdtAfterNetMod();
  EXPECT_TRUE(ConsConsistent(f.net));
}

// Each TEST_P above runs twice, and the lambda gives the runs readable names in place of numbers.
INSTANTIATE_TEST_SUITE_P(Arrangements, PrjnArrangement, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "SendOwns" : "RecvOwns"; });

TEST(PrjnConnect, WeightsFromTheSameSeedAreIdentical) {
  NetFixture f;
  Layer* in = f.AddLayer("in", 4);
  Layer* out = f.AddLayer("out", 3);
  f.AddPrjn(out, in);
  f.net->Build();
  // Reads by receiving unit and then by connection, so two results can be compared element by
  // element.
  auto weights = [&] {
    std::vector<float> w;
    FOREACH_LEAF(Unit, ru, out->units) {
      RecvCons* rg = ru->recv.FastEl(0);
      for (int i = 0; i < rg->size; ++i) w.push_back(rg->Cn(i, BaseCons::WT, f.net));
    }
    return w;
  };
  // The generator is seeded again right before each initialisation, so both runs draw the same
  // sequence. The later seed 99 shows that the weights really depend on the seed.
  MTRnd::InitSeeds(1234);
  f.net->Init_Weights();
  std::vector<float> w1 = weights();
  MTRnd::InitSeeds(1234);
  f.net->Init_Weights();
  EXPECT_EQ(weights(), w1);
  ASSERT_EQ(w1.size(), 12u);
  // Counts the weights that differ from the first one. Without this, an initialisation to a
  // constant would pass the equality check above.
  int distinct = 0;
  for (float w : w1) distinct += (w != w1[0]);
  EXPECT_GT(distinct, 0) << "random weights, not one value";
  MTRnd::InitSeeds(99);
  f.net->Init_Weights();
  EXPECT_NE(weights(), w1);
}

TEST(PrjnConnect, EarlyReturnsLeaveTheProjectionUnconnected) {
  // warns tells whether the null sender message is expected, and check_ok what CheckConnect should
  // answer. Being off or having a lesioned sender is a valid state, while having no sender at all
  // is a failure.
  struct Case {
    const char* what;
    bool off, lesion_sender, unset_from, warns, check_ok;
  } cases[] = {
      {"no sending layer", false, false, true, true, false},
      {"off", true, false, false, false, true},
      {"lesioned sender", false, true, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NetFixture f;
    Layer* in = f.AddLayer("in", 2);
    Layer* out = f.AddLayer("out", 2);
    Projection* p = f.AddPrjn(out, in);
    // The projection starts out fully connected, so Connect() must also remove the old groups and
    // reset recv_idx to -1, not merely skip making new ones.
    f.net->Build();
    ASSERT_TRUE(p->projected);
    p->off = c.off;
    if (c.lesion_sender) in->SetLayerFlag(Layer::LESIONED);
    if (c.unset_from) {
      p->from_type = Projection::UNSET;
      p->from.set(nullptr);
    }
    taMsgCapture cap;
    f.net->Connect();
    EXPECT_EQ(cap.Contains("from pointer is NULL -- cannot make this projection"), c.warns);
    EXPECT_FALSE(p->projected);
    EXPECT_EQ(p->recv_idx, -1);
    FOREACH_LEAF(Unit, ru, out->units) EXPECT_EQ(ru->recv.size, 0);
    FOREACH_LEAF(Unit, su, in->units) EXPECT_EQ(su->send.size, 0);
    EXPECT_EQ(p->CheckConnect(true), c.check_ok);
  }
}

TEST(PrjnConnect, EmptySenderGetsNoGroupsButIsProjected) {
  NetFixture f;
  Layer* in = f.AddLayer("in", 2);
  Layer* out = f.AddLayer("out", 2);
  Projection* p = f.AddPrjn(out, in);
  f.net->Build();
  in->RemoveUnits();
  p->Connect();
  // An empty sending layer is not one of the early returns: the projection counts as done although
  // no unit got a group.
  EXPECT_TRUE(p->projected);
  FOREACH_LEAF(Unit, ru, out->units) EXPECT_EQ(ru->recv.size, 0);
}

TEST(PrjnConnect, LayerConnectSkipsAProjectionWithoutSpecAndConnectsTheRest) {
  NetFixture f;
  Layer* a = f.AddLayer("a", 2);
  Layer* b = f.AddLayer("b", 3);
  Layer* out = f.AddLayer("out", 2);
  Projection* pa = f.AddPrjn(out, a);
  Projection* pb = f.AddPrjn(out, b);
  f.net->Build();
  pa->spec.SetSpec(nullptr);
  pa->spec.type = nullptr;   // nothing to repair it with
  taMsgCapture cap;
  // Connecting through the layer shows that the bad projection, which comes first, does not stop
  // the loop before pb is reached.
  out->Connect();
  EXPECT_TRUE(cap.Contains("has no projection spec"));
  EXPECT_FALSE(pa->projected);
  EXPECT_TRUE(pb->projected);
  FOREACH_LEAF(Unit, ru, out->units) EXPECT_EQ(ru->recv.FindPrjn(pb)->size, 3);
  EXPECT_FALSE(pa->CheckConnect(true));
}

TEST(PrjnConnect, RemoveConsKeepsTheCountsOfOtherProjections) {
  NetFixture f;
  Layer* a = f.AddLayer("a", 2);
  Layer* b = f.AddLayer("b", 3);
  Layer* out = f.AddLayer("out", 2);
  Projection* pa = f.AddPrjn(out, a);
  f.AddPrjn(out, b);
  f.net->Build();
  pa->RemoveCons();
  EXPECT_EQ(pa->recv_idx, -1);
  EXPECT_EQ(pa->send_idx, -1);
  EXPECT_FALSE(pa->projected);
  // Each receiver had 2 + 3 = 5 connections, and taking away the 2 from a must leave 3. Resetting
  // the count to zero would lose those from b.
  FOREACH_LEAF(Unit, ru, out->units) EXPECT_EQ(ru->n_recv_cons, 3);
  FOREACH_LEAF(Unit, su, a->units) EXPECT_EQ(su->send.size, 0);
}

TEST(PrjnConnect, ProbAddConsTriesTruncatedCountsIntoFreedRoom) {
  NetFixture f;
  Layer* in = f.AddLayer("in", 10);
  Layer* out = f.AddLayer("out", 3);
  Projection* p = f.AddPrjn(out, in);
  f.net->Build();
  EXPECT_EQ(p->ProbAddCons(0.25f, 0.5f), 0) << "fully connected: every candidate exists";

  SimpleMathSpec none;
  // Every weight is above -1e9, so all 10 x 3 connections are removed while the groups keep their
  // room for new ones.
  const int pruned = p->PruneCons(none, Relation::GREATERTHAN, -1e9f);   // all go
  ASSERT_EQ(pruned, 30);
  MTRnd::InitSeeds(7);
  EXPECT_EQ(p->ProbAddCons(0.05f, 0.5f), 0);   // 10 * 0.05 truncates to 0
  // The next number is compared with the first one after the same seed. They match only if the
  // call with nothing to add took no number from the generator.
  const uint32_t next = MTRnd::GenRandInt32();
  MTRnd::InitSeeds(7);
  EXPECT_EQ(MTRnd::GenRandInt32(), next) << "no random number was drawn";
  // 10 x 0.25 = 2.5 is cut to 2 for each receiver, and 3 receivers make 6. The second argument is
  // the weight given to new connections, as checked below.
  EXPECT_EQ(p->ProbAddCons(0.25f, 0.5f), 6);   // 2 distinct candidates per receiver
  FOREACH_LEAF(Unit, ru, out->units) {
    RecvCons* rg = ru->recv.FindPrjn(p);
    ASSERT_EQ(rg->size, 2);
    EXPECT_NE(rg->UnIdx(0), rg->UnIdx(1));
    EXPECT_FLOAT_EQ(rg->Cn(0, BaseCons::WT, f.net), 0.5f);
  }
  EXPECT_TRUE(ConsConsistent(f.net));
}

TEST(PrjnConnect, ProbAddConsOnASelfProjectionNeverConnectsAUnitToItself) {
  NetFixture f;
  Layer* lay = f.AddLayer("lay", 5);
  Projection* p = f.AddPrjn(lay, nullptr);
  f.net->Build();
  SimpleMathSpec none;
  p->PruneCons(none, Relation::GREATERTHAN, -1e9f);
  MTRnd::InitSeeds(3);
  // A probability of 1 tries every candidate. A unit is not a candidate for itself, so the total
  // is 5 x 4 = 20 and not 25.
  EXPECT_EQ(p->ProbAddCons(1.0f), 20);   // 4 candidates each, all of them
  FOREACH_LEAF(Unit, u, lay->units) EXPECT_LT(u->recv.FastEl(0)->FindConFromIdx(u), 0);
}

TEST(PrjnConnect, AnOffProjectionClearsWeightChangesButKeepsItsWeights) {
  NetFixture f;
  Layer* in = f.AddLayer("in", 2);
  Layer* out = f.AddLayer("out", 2);
  Projection* p = f.AddPrjn(out, in);
  f.net->Build();
  RecvCons* rg = out->units.Leaf(0)->recv.FastEl(0);
  rg->Cn(0, BaseCons::WT, f.net) = 0.25f;
  rg->Cn(0, BaseCons::DWT, f.net) = 0.5f;
  p->off = true;
  // With the projection off, this leaves both the weight and its pending change alone. Init_dWt
  // still clears the change, so none is left waiting when the projection is switched on again.
  p->Init_Weights();
  EXPECT_FLOAT_EQ(rg->Cn(0, BaseCons::WT, f.net), 0.25f);
  EXPECT_FLOAT_EQ(rg->Cn(0, BaseCons::DWT, f.net), 0.5f);
  p->Init_dWt();
  EXPECT_FLOAT_EQ(rg->Cn(0, BaseCons::DWT, f.net), 0.0f);
  p->off = false;
  p->Init_Weights();
  // Once the projection is on, the same call does replace the weight, which shows that the off
  // flag was what protected it.
  EXPECT_NE(rg->Cn(0, BaseCons::WT, f.net), 0.25f);
}
