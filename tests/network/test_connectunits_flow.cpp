// Network::ConnectUnits: pairs connected by hand into a custom projection -- the first call
// makes the projection and connects, later calls reuse it, groups grow without losing
// connections in either ownership arrangement, the other projections keep their indices,
// and the recorded script lines name real objects by their paths.

#include <gtest/gtest.h>

#include "cons_fixture.h"
#include "net_fixture.h"

#include "CustomPrjnSpec.h"
#include "FullPrjnSpec.h"
#include "taMisc.h"
#include "taMsgSink.h"

#include <vector>

namespace {

std::vector<int> Senders(Unit* ru, Projection* prjn) {
  std::vector<int> r;
  if (RecvCons* rg = ru->recv.FindPrjn(prjn))
    for (int i = 0; i < rg->size; ++i) r.push_back(rg->UnIdx(i));
  return r;
}

// the custom projections of lay (ConnectUnits' own kind)
std::vector<Projection*> CustomPrjns(Layer* lay) {
  std::vector<Projection*> r;
  FOREACH_LEAF(Projection, p, lay->projections) {
    if (p->GetPrjnSpec() && p->GetPrjnSpec()->InheritsFrom(CustomPrjnSpec::StatTypeDef())) r.push_back(p);
  }
  return r;
}

// every connection of prjn is reachable from both sides: the pointing entry leads back
// to the owning entry that names its unit
void ExpectBothSidesAgree(Network* net, Projection* prjn) {
  FOREACH_LEAF(Unit, ru, prjn->layer->units) {
    RecvCons* rg = ru->recv.FindPrjn(prjn);
    if (!rg) continue;
    for (int i = 0; i < rg->size; ++i) {
      Unit* su = rg->Un(i, net);
      ASSERT_NE(su, nullptr);
      SendCons* sg = su->send.FindPrjn(prjn);
      ASSERT_NE(sg, nullptr);
      const int k = sg->FindConFromIdx(ru);
      ASSERT_GE(k, 0) << "sender lists the receiver";
      if (rg->OwnCons())
        EXPECT_EQ(sg->PtrCnIdx(k), i);
      else
        EXPECT_EQ(rg->PtrCnIdx(i), k);
    }
  }
}

struct RecordScope {
  RecordScope() {
    taMisc::record_on = true;
    taMisc::record_script = "";
  }
  ~RecordScope() {
    taMisc::record_on = false;
    taMisc::record_script = "";
  }
};

}  // namespace

TEST(ConnectUnits, FirstCallMakesTheProjectionAndConnects) {
  NetFixture f;
  Layer* in = f.AddLayer("in", 3);
  Layer* out = f.AddLayer("out", 2);
  f.net->Build();
  RecordScope rec;
  taMsgCapture cap;

  Unit* ru = out->units.Leaf(1);
  Unit* su = in->units.Leaf(2);
  f.net->ConnectUnits(ru, su);

  auto cps = CustomPrjns(out);
  ASSERT_EQ(cps.size(), 1u);
  Projection* p = cps[0];
  EXPECT_EQ(p->from.ptr(), in);
  EXPECT_EQ(p->from_type, Projection::CUSTOM);
  EXPECT_TRUE(p->projected);
  EXPECT_EQ(Senders(ru, p), std::vector<int>{su->flat_idx}) << "the first call connects the pair";
  EXPECT_EQ(ru->n_recv_cons, 1);
  EXPECT_EQ(cap.errors(), 0);

  // the script names the objects by their paths, in the order the projection was made
  const taString pp = p->GetPath();
  const taString expect = out->projections.GetPath() + ".NewEl(1);\n" + pp +
                          ".from_type = Projection::CUSTOM;\n" + pp + ".from = " + in->GetPath() + ";\n" + pp +
                          ".spec.type = CustomPrjnSpec;\n" + ru->GetPath() + ".ConnectFromCk(" + su->GetPath() +
                          ", " + pp + ");\n";
  EXPECT_EQ(taMisc::record_script, expect);

  // a second pair reuses the projection and records only the connection
  taMisc::record_script = "";
  Unit* su0 = in->units.Leaf(0);
  f.net->ConnectUnits(ru, su0);
  EXPECT_EQ(CustomPrjns(out).size(), 1u);
  EXPECT_EQ(Senders(ru, p), (std::vector<int>{su->flat_idx, su0->flat_idx}));
  EXPECT_EQ(taMisc::record_script,
            ru->GetPath() + ".ConnectFromCk(" + su0->GetPath() + ", " + pp + ");\n");

  // the same pair again makes no second connection
  f.net->ConnectUnits(ru, su);
  EXPECT_EQ(Senders(ru, p).size(), 2u);
  EXPECT_EQ(ru->n_recv_cons, 2);
  EXPECT_EQ(cap.errors(), 0);
}

TEST(ConnectUnits, RecordedPathsResolveToTheObjects) {
  NetFixture f;
  // names with characters a script would misread stay out of the lines: paths index
  Layer* in = f.AddLayer("in \"x\";", 2);
  Layer* out = f.AddLayer("out", 2);
  f.net->Build();
  RecordScope rec;
  f.net->ConnectUnits(out->units.Leaf(0), in->units.Leaf(1));
  Projection* p = CustomPrjns(out).at(0);
  EXPECT_EQ(taMisc::record_script.index("\"x\""), -1) << taMisc::record_script;
  // each path in the lines resolves from the network's owner chain to its object
  taBase* top = f.group;
  MemberDef* md = nullptr;
  const taString top_path = top->GetPath();
  auto resolve = [&](taBase* obj) {
    taString rel = obj->GetPath().after(top_path);
    return top->FindFromPath(rel, md);
  };
  EXPECT_EQ(resolve(p), p);
  EXPECT_EQ(resolve(in), in);
  EXPECT_EQ(resolve(in->units.Leaf(1)), in->units.Leaf(1));
  EXPECT_TRUE(taMisc::record_script.contains(".from = " + in->GetPath() + ";\n"));
}

TEST(ConnectUnits, NothingIsRecordedUnlessAskedAndRecording) {
  NetFixture f;
  Layer* in = f.AddLayer("in", 2);
  Layer* out = f.AddLayer("out", 2);
  f.net->Build();
  taMisc::record_on = false;
  taMisc::record_script = "";
  f.net->ConnectUnits(out->units.Leaf(0), in->units.Leaf(0));
  EXPECT_EQ(taMisc::record_script, "");
  {
    RecordScope rec;
    f.net->ConnectUnits(out->units.Leaf(1), in->units.Leaf(0), false);
    EXPECT_EQ(taMisc::record_script, "");
  }
  EXPECT_EQ(CustomPrjns(out).size(), 1u);
  EXPECT_EQ(Senders(out->units.Leaf(1), CustomPrjns(out)[0]).size(), 1u);
}

TEST(ConnectUnits, NullSenderConnectsTheUnitToItself) {
  NetFixture f;
  Layer* lay = f.AddLayer("lay", 3);
  f.net->Build();
  Unit* u = lay->units.Leaf(1);
  f.net->ConnectUnits(u, nullptr, false);
  auto cps = CustomPrjns(lay);
  ASSERT_EQ(cps.size(), 1u);
  EXPECT_EQ(cps[0]->from_type, Projection::SELF);
  EXPECT_EQ(Senders(u, cps[0]), std::vector<int>{u->flat_idx});
  ExpectBothSidesAgree(f.net, cps[0]);
}

TEST(ConnectUnits, BadArgumentsMakeNothing) {
  NetFixture f;
  Layer* out = f.AddLayer("out", 2);
  f.net->Build();
  NetFixture g;
  Layer* other = g.AddLayer("other", 2);
  g.net->Build();
  taMsgCapture cap;
  f.net->ConnectUnits(nullptr, out->units.Leaf(0));
  EXPECT_EQ(out->projections.leaves, 0);
  EXPECT_EQ(cap.errors(), 0);
  f.net->ConnectUnits(out->units.Leaf(0), other->units.Leaf(0), false);
  EXPECT_EQ(out->projections.leaves, 0) << "a unit of another network is refused";
  EXPECT_EQ(cap.errors(), 1);
  Unit loose;
  f.net->ConnectUnits(out->units.Leaf(0), &loose, false);
  EXPECT_EQ(out->projections.leaves, 0) << "a unit outside any layer is refused";
  EXPECT_EQ(cap.errors(), 2);
}

TEST(ConnectUnits, ConSpecSelectsOrMakesTheProjection) {
  NetFixture f;
  Layer* in = f.AddLayer("in", 2);
  Layer* out = f.AddLayer("out", 2);
  f.net->Build();
  ConSpec* a = static_cast<ConSpec*>(f.net->specs.NewEl(1, ConSpec::StatTypeDef()));
  ConSpec* b = static_cast<ConSpec*>(f.net->specs.NewEl(1, ConSpec::StatTypeDef()));
  f.net->ConnectUnits(out->units.Leaf(0), in->units.Leaf(0), false, a);
  f.net->ConnectUnits(out->units.Leaf(0), in->units.Leaf(1), false, b);
  f.net->ConnectUnits(out->units.Leaf(1), in->units.Leaf(0), false, a);
  auto cps = CustomPrjns(out);
  ASSERT_EQ(cps.size(), 2u);
  EXPECT_EQ(cps[0]->GetConSpec(), a);
  EXPECT_EQ(cps[1]->GetConSpec(), b);
  EXPECT_EQ(Senders(out->units.Leaf(1), cps[0]).size(), 1u);
  EXPECT_EQ(out->units.Leaf(0)->recv.FindPrjn(cps[0])->GetConSpec(), a);
  // without a con spec the first custom projection from the layer serves
  f.net->ConnectUnits(out->units.Leaf(1), in->units.Leaf(1), false);
  EXPECT_EQ(CustomPrjns(out).size(), 2u);
  EXPECT_EQ(Senders(out->units.Leaf(1), cps[0]).size(), 2u);
}

class ConnectUnitsArrangement : public ::testing::TestWithParam<bool> {};

TEST_P(ConnectUnitsArrangement, GroupsGrowKeepingConnectionsAndOtherIndices) {
  const bool send_owns = GetParam();
  NetFixture f(send_owns ? SendOwnNetwork::StatTypeDef() : nullptr);
  Layer* a = f.AddLayer("a", 3);
  Layer* b = f.AddLayer("b", 3);
  Layer* out = f.AddLayer("out", 2);
  Projection* full = f.AddPrjn(out, a);
  Projection* cust = f.AddPrjn(out, b);
  if (send_owns) {
    for (Projection* p : {full, cust}) {
      p->recvcons_type = SendOwnRecvCons::StatTypeDef();
      p->sendcons_type = SendOwnSendCons::StatTypeDef();
    }
  }
  cust->spec.type = CustomPrjnSpec::StatTypeDef();
  cust->spec.GetSpecOfType(false);
  f.net->Build();
  ASSERT_EQ(full->recv_idx, 0);
  ASSERT_EQ(cust->recv_idx, -1) << "a custom projection starts without groups";

  taMsgCapture cap;
  Unit* ru = out->units.Leaf(0);
  f.net->ConnectUnits(ru, b->units.Leaf(2), false);
  ASSERT_EQ(CustomPrjns(out).size(), 1u) << "the existing custom projection is used";
  RecvCons* rg = ru->recv.FindPrjn(cust);
  ASSERT_NE(rg, nullptr);
  rg->Cn(0, BaseCons::WT, f.net) = 0.25f;
  f.net->ConnectUnits(ru, b->units.Leaf(0), false);
  f.net->ConnectUnits(ru, b->units.Leaf(1), false);
  f.net->ConnectUnits(out->units.Leaf(1), b->units.Leaf(2), false);
  EXPECT_EQ(cap.errors(), 0);

  rg = ru->recv.FindPrjn(cust);
  EXPECT_EQ(Senders(ru, cust),
            (std::vector<int>{b->units.Leaf(2)->flat_idx, b->units.Leaf(0)->flat_idx, b->units.Leaf(1)->flat_idx}));
  EXPECT_FLOAT_EQ(rg->Cn(0, BaseCons::WT, f.net), 0.25f) << "growing keeps the values";
  EXPECT_EQ(b->units.Leaf(2)->send.FindPrjn(cust)->size, 2);
  ExpectBothSidesAgree(f.net, cust);

  // the full projection is untouched and every unit carries the custom group at one index
  EXPECT_EQ(full->recv_idx, 0);
  EXPECT_EQ(cust->recv_idx, 1);
  FOREACH_LEAF(Unit, u, out->units) {
    EXPECT_EQ(u->recv.FastEl(0)->prjn, full);
    EXPECT_EQ(u->recv.FastEl(0)->size, 3);
    EXPECT_EQ(u->recv.FindPrjnIdx(cust), 1);
  }
  FOREACH_LEAF(Unit, su, b->units) EXPECT_EQ(su->send.FindPrjnIdx(cust), cust->send_idx);
  ExpectBothSidesAgree(f.net, full);
  EXPECT_EQ(ru->n_recv_cons, 6);
  f.net->UpdtAfterNetMod();
  EXPECT_EQ(f.net->n_cons, 3 * 2 + 4);
}

INSTANTIATE_TEST_SUITE_P(Both, ConnectUnitsArrangement, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "SendOwns" : "RecvOwns"; });

TEST(ConnectUnits, TwoCustomProjectionsKeepTheirGroupsApart) {
  // each hand projection is made on every unit of its layers, so a second one from another
  // layer cannot take over the first one's index on a unit that had no group yet
  NetFixture f;
  Layer* a = f.AddLayer("a", 2);
  Layer* b = f.AddLayer("b", 2);
  Layer* out = f.AddLayer("out", 2);
  f.net->Build();
  f.net->ConnectUnits(out->units.Leaf(0), a->units.Leaf(0), false);
  f.net->ConnectUnits(out->units.Leaf(1), b->units.Leaf(1), false);
  f.net->ConnectUnits(out->units.Leaf(1), a->units.Leaf(1), false);
  auto cps = CustomPrjns(out);
  ASSERT_EQ(cps.size(), 2u);
  EXPECT_EQ(Senders(out->units.Leaf(1), cps[0]), std::vector<int>{a->units.Leaf(1)->flat_idx});
  EXPECT_EQ(Senders(out->units.Leaf(1), cps[1]), std::vector<int>{b->units.Leaf(1)->flat_idx});
  EXPECT_EQ(Senders(out->units.Leaf(0), cps[0]), std::vector<int>{a->units.Leaf(0)->flat_idx});
  EXPECT_TRUE(Senders(out->units.Leaf(0), cps[1]).empty());
  ExpectBothSidesAgree(f.net, cps[0]);
  ExpectBothSidesAgree(f.net, cps[1]);
}
