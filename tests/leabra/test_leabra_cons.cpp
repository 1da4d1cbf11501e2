// Leabra connection records and groups: the value arrays a connection type gives, sending
// groups owning the values, and the one stored value reached from both sides.

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "DumpFile.h"
#include "LeabraRecvCons.h"
#include "LeabraSRAvgCon.h"
#include "LeabraSendCons.h"
#include "leabra_fixture.h"
#include "taMsgSink.h"

TEST(LeabraCons, RecordsAndGroupDefaults) {
  LeabraCon c;
  EXPECT_EQ(c.wt, 0.0f);
  EXPECT_EQ(c.dwt, 0.0f);
  EXPECT_EQ(c.pdw, 0.0f);
  EXPECT_EQ(c.lwt, 0.0f);
  EXPECT_EQ(c.swt, 0.0f);
  LeabraSendCons s;
  EXPECT_TRUE(s.OwnCons());
  EXPECT_TRUE(s.IsSend());
  EXPECT_EQ(s.savg_cor, 1.0f);
  EXPECT_EQ(s.scale_eff, 0.0f);
  LeabraSendCons sc(s);   // copies keep the ownership
  EXPECT_TRUE(sc.OwnCons());
  // A receiving group is the mirror image of the sending one: it points at values held elsewhere,
  // so its flags must say pointer and receive where the sender's say own and send.
  LeabraRecvCons r;
  EXPECT_TRUE(r.PtrCons());
  EXPECT_TRUE(r.IsRecv());
  EXPECT_EQ(r.con_type, LeabraCon::StatTypeDef());
}

TEST(LeabraCons, ValueArraysFollowTheConnectionType) {
  struct Case {
    TypeDef* con_type;
    int n_vars;
  } cases[] = {{LeabraCon::StatTypeDef(), 5}, {LeabraSRAvgCon::StatTypeDef(), 7}};
  for (const Case& c : cases) {
    LeabraFixture f;
    Layer* in = f.AddLayer("in", 3);
    Layer* out = f.AddLayer("out", 2);
    LeabraPrjn* p = f.AddLPrjn(out, in);
    // The connection type is set before the build, so that the groups are made with this case's
    // variables.
    p->con_type = c.con_type;
    f.BuildAll();
    Unit* su = f.U(in, 0);
    // Stops here if the group is absent, since the next line reads element 0 without a check.
    ASSERT_EQ(su->send.size, 1);
    EXPECT_EQ(su->send.FastEl(0)->NConVars(), c.n_vars) << c.con_type->name;
    EXPECT_EQ(f.U(out, 0)->recv.FastEl(0)->NConVars(), 0);
    // Index 6 is the last of the seven arrays counted for the LeabraSRAvgCon case; the plain
    // type's five arrays end at index 4.
    EXPECT_EQ(LeabraConSpec::SRAVG_M, 6);
  }
}

TEST(LeabraCons, ReceiverReadsAndWritesTheSendersValue) {
  LeabraFixture f;
  Layer* in = f.AddLayer("in", 3);
  Layer* out = f.AddLayer("out", 2);
  f.AddLPrjn(out, in);
  f.BuildAll();
  Network* net = f.net;
  Unit* ru = f.U(out, 1);
  RecvCons* rg = ru->recv.FastEl(0);
  ASSERT_EQ(rg->size, 3);
  for (int i = 0; i < rg->size; ++i) {
    // The way from receiver to stored value has three steps: Un gives the sending unit, other_idx
    // picks the group within that unit's send list, and PtrCnIdx gives the connection's place in
    // that group.
    Unit* su = rg->Un(i, net);
    SendCons* sg = su->send.FastEl(rg->other_idx);
    // Addresses are compared, not values, because two separate copies holding equal weights would
    // pass a value check.
    EXPECT_EQ(&rg->Cn(i, BaseCons::WT, net), &sg->OwnCn(rg->PtrCnIdx(i), BaseCons::WT));
  }
  // Writes go through each side in turn and are read back from the other; 0.625 and 0.25 are exact
  // in binary, so plain equality is enough.
  rg->Cn(2, BaseCons::WT, net) = 0.625f;
  Unit* su = rg->Un(2, net);
  SendCons* sg = su->send.FastEl(rg->other_idx);
  EXPECT_EQ(sg->OwnCn(rg->PtrCnIdx(2), BaseCons::WT), 0.625f);
  sg->OwnCn(rg->PtrCnIdx(2), BaseCons::WT) = 0.25f;
  EXPECT_EQ(rg->Cn(2, BaseCons::WT, net), 0.25f);
}

// sending groups own the values here, so a saved Leabra network must bring them back
TEST(LeabraCons, SavedNetworkReopensWithItsWeights) {
  LeabraFixture a;
  Layer* in = a.AddLayer("in", 3);
  Layer* out = a.AddLayer("out", 2);
  a.AddLPrjn(out, in);
  a.net->flags = (Network::NetFlags)(a.net->flags | Network::SAVE_UNITS);
  a.BuildAll(9);
  std::vector<float> wts;
  // Six weights are gathered, receiving unit by receiving unit and then by connection; the check
  // after loading walks in the same order, so the two loops must stay alike.
  FOREACH_LEAF(Unit, u, out->units) for (int i = 0; i < 3; ++i) wts.push_back(u->recv.FastEl(0)->Cn(i, BaseCons::WT, a.net));
  std::ostringstream os;
  ASSERT_TRUE(a.net->Save_strm(os));

  LeabraFixture b;
  taMsgCapture cap;
  ASSERT_TRUE(DumpFile::LoadText(os.str(), b.net));
  EXPECT_EQ(cap.errors(), 0) << cap.Last();
  b.net->Build();
  Layer* bout = b.net->FindLayer("out");
  ASSERT_NE(bout, nullptr);
  size_t k = 0;
  FOREACH_LEAF(Unit, v, bout->units) {
    // A size other than 3 would put k out of step with the saved weights or read beyond the
    // connections, so the test ends here instead.
    ASSERT_EQ(v->recv.FastEl(0)->size, 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(v->recv.FastEl(0)->Cn(i, BaseCons::WT, b.net), wts[k++]);
  }
  EXPECT_TRUE(b.U(b.net->FindLayer("in"), 0)->send.FastEl(0)->OwnCons());
}
