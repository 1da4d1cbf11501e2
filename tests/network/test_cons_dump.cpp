// Connection groups in project files: the blocks each group writes, the round trip of a
// whole network, blocks that are put off until the network is connected anew, and damaged
// blocks.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "DumpFile.h"
#include "FullPrjnSpec.h"
#include "taMsgSink.h"
#include "test_weights_fixture.h"

namespace {

std::string SaveText(Network* net) {
  std::ostringstream os;
  EXPECT_TRUE(net->Save_strm(os));
  return os.str();
}

// every bias and receiving weight of net in flat order, with each connection's sending leaf
struct Snap {
  std::vector<float> wts;
  std::vector<int> senders;
};
Snap Take(Network* n) {
  Snap s;
  for (int fi = 1; fi < n->units_flat.size; ++fi) {
    Unit* u = n->UnFmIdx(fi);
    if (u->bias.size > 0) s.wts.push_back(u->bias.SafeFastCn(0, BaseCons::WT, n));
    for (int g = 0; g < u->recv.size; ++g) {
      RecvCons* cg = u->recv.FastEl(g);
      for (int i = 0; i < cg->size; ++i) {
        s.wts.push_back(cg->SafeFastCn(i, BaseCons::WT, n));
        Unit* su = cg->Un(i, n);
        s.senders.push_back(su ? su->GetMyLeafIndex() : -99);
      }
    }
  }
  return s;
}

std::string ReplaceFirst(std::string s, const std::string& from, const std::string& to) {
  size_t p = s.find(from);
  EXPECT_NE(p, std::string::npos) << from;
  if (p != std::string::npos) s.replace(p, from.size(), to);
  return s;
}

Unit* OutUnit(Network* net, int i) { return net->FindLayer("out")->units.Leaf(i); }

}  // namespace

TEST(ConsDump, GroupWritesSizeItemAndConnectionBlock) {
  WtsNet w(false, 3, 1);
  Unit* ou = OutUnit(w.net(), 0);
  RecvCons* cg = ou->recv.FastEl(0);   // from hid: leaves 0..3
  for (int i = 0; i < cg->size; ++i) cg->OwnCn(i, BaseCons::WT) = 0.5f * (float)(i + 1);
  cg->OwnCn(0, BaseCons::DWT) = 9.0f;
  std::ostringstream os;
  cg->Dump_Save_Value(os, 1);
  const std::string t = os.str();
  EXPECT_NE(t.find("  { [4] };\n  { con_alloc = 4;\n    units = {0; 1; 2; 3; };\n    wt = {0.5; 1; 1.5; 2; };\n  };\n"),
            std::string::npos)
      << t;
  // dwt is not saved
  EXPECT_EQ(t.find("dwt = {"), std::string::npos);

  RecvCons empty;
  std::ostringstream es;
  empty.SetConType(Connection::StatTypeDef());
  empty.Dump_Save_Cons(es, 0);
  EXPECT_EQ(es.str(), "{ con_alloc = 0;\n  units = {};\n  wt = {};\n};\n");
}

TEST(ConsDump, NetworkRoundTripKeepsEveryConnectionAndValue) {
  for (bool send_owns : {false, true}) {
    SCOPED_TRACE(send_owns ? "senders own" : "receivers own");
    WtsNet a(send_owns);
    a.Fill(2.0f);
    const Snap want = Take(a.net());
    const std::string text = SaveText(a.net());

    // into a fresh network (no bias connection yet) and into a built one (has them)
    for (bool built : {false, true}) {
      SCOPED_TRACE(built ? "built target" : "fresh target");
      WtsNet b(send_owns);
      NetFixture fresh(send_owns ? SendOwnNetwork::StatTypeDef() : nullptr);
      Network* dst = built ? b.net() : fresh.net;
      if (built) b.Fill(7.0f);
      taMsgCapture cap;
      ASSERT_TRUE(DumpFile::LoadText(text, dst));
      EXPECT_EQ(cap.errors(), 0) << cap.Last();
      EXPECT_EQ(cap.warnings(), 0) << cap.Last();
      const Snap got = Take(dst);
      EXPECT_TRUE(SameBits(got.wts, want.wts));
      EXPECT_EQ(got.senders, want.senders);
      EXPECT_EQ(dst->n_cons, a.net()->n_cons);
      // connection counts are recounted, not added to the saved ones
      Unit* ou = OutUnit(dst, 0);
      EXPECT_EQ(ou->n_recv_cons, OutUnit(a.net(), 0)->n_recv_cons);
      EXPECT_FALSE(dst->HasNetFlag(Network::SAVE_UNITS_FORCE));
      EXPECT_FALSE(dst->old_cons_pending);
      // the loaded network computes: sending sides point at the right connections
      EXPECT_TRUE(dst->CheckConnect(true));
      // and each projection side's owning groups share one block, as after a build
      for (int fi = 1; fi < dst->units_flat.size; ++fi) {
        Unit* u = dst->UnFmIdx(fi);
        for (RecvCons* cg : u->recv) EXPECT_TRUE(!cg->OwnCons() || cg->InBlock()) << u->GetPathNames();
        for (SendCons* cg : u->send) EXPECT_TRUE(!cg->OwnCons() || cg->InBlock()) << u->GetPathNames();
      }
    }
  }
}

TEST(ConsDump, UnknownSendingUnitDropsItsValueOnly) {
  WtsNet a(false, 3, 1);
  a.Fill(1.0f);
  RecvCons* cg = OutUnit(a.net(), 0)->recv.FastEl(0);
  const float w0 = cg->OwnCn(0, BaseCons::WT), w2 = cg->OwnCn(2, BaseCons::WT), w3 = cg->OwnCn(3, BaseCons::WT);
  std::string text = ReplaceFirst(SaveText(a.net()), "units = {0; 1; 2; 3; };", "units = {0; 17; 2; 3; };");
  NetFixture f;
  taMsgCapture cap;
  ASSERT_TRUE(DumpFile::LoadText(text, f.net));
  EXPECT_TRUE(cap.Contains("Connection unit not found"));
  RecvCons* lg = OutUnit(f.net, 0)->recv.FastEl(0);
  ASSERT_EQ(lg->size, 3);
  // the following values stay with their own sending units
  EXPECT_EQ(lg->Un(1, f.net)->GetMyLeafIndex(), 2);
  EXPECT_EQ(lg->OwnCn(0, BaseCons::WT), w0);
  EXPECT_EQ(lg->OwnCn(1, BaseCons::WT), w2);
  EXPECT_EQ(lg->OwnCn(2, BaseCons::WT), w3);
}

TEST(ConsDump, BlockThatDoesNotFitIsReadAfterConnectingAnew) {
  WtsNet a(false, 3, 1);
  a.Fill(3.0f);
  const Snap want = Take(a.net());
  // the group saved more room than it had connections
  std::string text = ReplaceFirst(SaveText(a.net()), "{ con_alloc = 4;", "{ con_alloc = 6;");
  NetFixture f;
  taMsgCapture cap;
  ASSERT_TRUE(DumpFile::LoadText(text, f.net));
  EXPECT_EQ(cap.warnings(), 0) << cap.Last();
  const Snap got = Take(f.net);
  EXPECT_TRUE(SameBits(got.wts, want.wts));
  EXPECT_FALSE(f.net->old_cons_pending);
  FOREACH_LEAF(Layer, lay, f.net->layers) {
    FOREACH_LEAF(Unit, un, lay->units) {
      EXPECT_FALSE(un->HasUserData("OldLoadCons_0"));
    }
  }
}

// a group with fewer connections than room (as random projections leave them) reopens with
// its own senders: connecting anew would bring back the removed one and drop values
TEST(ConsDump, GroupWithSpareRoomKeepsItsOwnSenders) {
  WtsNet a(false, 3, 1);
  Network* net = a.net();
  Unit* ou = OutUnit(net, 0);
  ASSERT_TRUE(ou->DisConnectFrom(a.hid->units.Leaf(1), ou->recv.FastEl(0)->prjn));
  a.Fill(3.0f);
  const Snap want = Take(net);
  const std::string text = SaveText(net);
  ASSERT_NE(text.find("{ con_alloc = 4;"), std::string::npos);
  NetFixture f;
  taMsgCapture cap;
  ASSERT_TRUE(DumpFile::LoadText(text, f.net));
  EXPECT_EQ(cap.warnings(), 0) << cap.Last();
  const Snap got = Take(f.net);
  EXPECT_EQ(got.senders, want.senders);
  EXPECT_TRUE(SameBits(got.wts, want.wts));
  EXPECT_EQ(OutUnit(f.net, 0)->recv.FastEl(0)->size, 3);
}

TEST(ConsDump, SecondReadingPlacesValuesBySendingUnitAndReportsTheRest) {
  WtsNet a(false, 3, 1);
  Network* net = a.net();
  Unit* ou = OutUnit(net, 0);
  Layer* hid = net->FindLayer("hid");
  ASSERT_TRUE(ou->DisConnectFrom(hid->units.Leaf(1), ou->recv.FastEl(0)->prjn));
  ou->SetUserData("OldLoadCons_0",
                  Variant(taString("{ con_alloc = 4;\nunits = {0; 1; 2; 3; };\nwt = {0.5; 0.25; 0.125; 2; };\n}")));
  taMsgCapture cap;
  EXPECT_EQ(ou->recv.FastEl(0)->Dump_Load_Old_Cons(ou, 0), 1);
  EXPECT_TRUE(cap.Contains("1 saved connections have no match in the group as connected anew"));
  RecvCons* cg = ou->recv.FastEl(0);
  for (int i = 0; i < cg->size; ++i) {
    const int li = cg->Un(i, net)->GetMyLeafIndex();
    const float want = li == 0 ? 0.5f : li == 2 ? 0.125f : 2.0f;
    EXPECT_EQ(cg->OwnCn(i, BaseCons::WT), want) << "leaf " << li;
  }
  EXPECT_FALSE(ou->HasUserData("OldLoadCons_0"));
  EXPECT_EQ(cg->Dump_Load_Old_Cons(ou, 0), 0);   // nothing left to read
}

TEST(ConsDump, DamagedItemsAreReportedAndNeverCrash) {
  struct Case {
    const char* what;
    const char* from;
    const char* to;
    const char* msg;
  };
  const Case cases[] = {
      {"con_alloc misspelt", "{ con_alloc = 4;", "{ con_aloc = 4;", "Expecting: 'con_alloc' in load file, got: con_aloc instead"},
      {"no '=' after con_alloc", "{ con_alloc = 4;", "{ con_alloc 4;", "Missing '=' in dump file for con_alloc in RecvCons"},
      {"units misspelt", "units = {0; 1; 2; 3; };", "unitz = {0; 1; 2; 3; };", "Expecting 'units' in load file, got: unitz instead"},
      {"no '{' for units", "units = {0; 1; 2; 3; };", "units = (0; 1; 2; 3; );", "Missing '{' in dump file for unit"},
      {"unknown variable", "wt = {", "wq = {", "Connection member not found: wq"},
      {"huge size item", "{ [4] };", "{ [400000000000] };", "bad connection count"},
      {"negative size item", "{ [4] };", "{ [-3] };", "bad connection count"},
      {"size item not a number", "{ [4] };", "{ [x4] };", "bad connection count"},
      // the other end's group index of the receiving group: past the sending units' groups
      {"other_idx past the groups", "other_idx = 0;", "other_idx = 25;", "bad sending group index (other_idx) 25:"},
      {"other_idx at the largest int", "other_idx = 0;", "other_idx = 2147483647;", "bad sending group index (other_idx) 2147483647:"},
  };
  WtsNet a(false, 3, 1);
  a.Fill(1.0f);
  const std::string text = SaveText(a.net());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NetFixture f;
    taMsgCapture cap;
    // the first group of out, after in's and hid's groups
    size_t at = text.find("Layer \"out\"");
    ASSERT_NE(at, std::string::npos);
    std::string t = text.substr(0, at) + ReplaceFirst(text.substr(at), c.from, c.to);
    DumpFile::LoadText(t, f.net);
    EXPECT_TRUE(cap.Contains(c.msg)) << cap.Last();
    // other units' groups load as saved
    EXPECT_EQ(OutUnit(f.net, 0)->recv.size, 1);
    EXPECT_EQ(f.net->FindLayer("hid")->units.Leaf(0)->recv.FastEl(0)->size, 3);
  }
}

TEST(ConsDump, BiasBlockGetsItsOneConnection) {
  WtsNet a;
  a.Fill(5.0f);
  Unit* u = OutUnit(a.net(), 1);
  const float bw = u->bias.OwnCn(0, BaseCons::WT);
  std::ostringstream os;
  u->bias.Dump_Save_Value(os, 0);
  const std::string saved = os.str();
  ASSERT_NE(saved.find("{ [1] };\n{ con_alloc = 1;\n  units = {"), std::string::npos) << saved;
  const std::string blocks = saved.substr(saved.find("{ [1]"));

  for (bool had : {true, false}) {
    SCOPED_TRACE(had ? "had one" : "had none");
    u->bias.OwnCn(0, BaseCons::WT) = 0.0f;
    if (!had) u->bias.FreeCons();
    std::istringstream is(blocks);
    // size item, then the block
    EXPECT_EQ(u->bias.Dump_Load_Value(is), 2);
    EXPECT_EQ(u->bias.Dump_Load_Value(is), 1);
    ASSERT_EQ(u->bias.size, 1);
    EXPECT_EQ(u->bias.OwnCn(0, BaseCons::WT), bw);
  }
}

TEST(ConsDump, EndOfStreamInsideABlock) {
  WtsNet a(false, 3, 1);
  RecvCons* cg = OutUnit(a.net(), 0)->recv.FastEl(0);
  for (const char* t : {"{ con_alloc = 4;\n  units = {0; 1;", "{ con_alloc", "{ con_alloc = 4;\n units = {0; 1; 2; 3; };\n wt = {0.5; "}) {
    SCOPED_TRACE(t);
    std::istringstream is(t);
    EXPECT_EQ(cg->Dump_Load_Cons(is, false), -1);
  }
}

namespace {
// the network's record as a project save writes it: units only where its flags ask
std::string ProjectText(Network* net) {
  std::ostringstream os;
  EXPECT_TRUE(DumpFile::Save(os, net));
  return os.str();
}
std::vector<float> RecvWts(Layer* lay, Network* net) {
  std::vector<float> w;
  FOREACH_LEAF(Unit, u, lay->units) {
    for (int g = 0; g < u->recv.size; ++g) {
      RecvCons* cg = u->recv.FastEl(g);
      for (int i = 0; i < cg->size; ++i) w.push_back(cg->SafeFastCn(i, BaseCons::WT, net));
    }
  }
  return w;
}
}  // namespace

TEST(ConsDump, BuildAfterLoadKeepsTheLoadedConnectionsAndMakesOnlyTheRest) {
  WtsNet a;
  a.Fill(2.0f);
  a.net()->SetNetFlag(Network::SAVE_UNITS);
  a.out->SetLayerFlag(Layer::NO_SAVE_UNITS);   // out comes back without units
  const std::vector<float> hid_wts = RecvWts(a.hid, a.net());
  const std::string text = ProjectText(a.net());
  NetFixture b;
  taMsgCapture cap;
  ASSERT_TRUE(DumpFile::LoadText(text, b.net));
  Layer* hid = b.net->FindLayer("hid");
  Layer* out = b.net->FindLayer("out");
  ASSERT_TRUE(hid && out);
  // ready to run without a build: the loaded units have their specs
  FOREACH_LEAF(Unit, u, hid->units) EXPECT_EQ(u->GetUnitSpec(), hid->GetUnitSpec());
  EXPECT_EQ(out->units.leaves, 0);

  b.net->Build();   // what a project's auto-build does after the load
  EXPECT_EQ(cap.errors(), 0) << cap.Last();
  EXPECT_TRUE(SameBits(RecvWts(hid, b.net), hid_wts)) << "the loaded weights were remade";
  EXPECT_EQ(out->units.leaves, a.out->units.leaves);
  EXPECT_TRUE(b.net->CheckConnect(true));
  EXPECT_EQ(b.net->n_cons, a.net()->n_cons);
  // out's connections are new ones, initialised by their spec, not the saved 2.0 fill
  EXPECT_FALSE(SameBits(RecvWts(out, b.net), RecvWts(a.out, a.net())));

  // a Build asked for later connects everything anew, as it always did
  b.net->Build();
  EXPECT_TRUE(b.net->CheckConnect(true));
  EXPECT_FALSE(SameBits(RecvWts(hid, b.net), hid_wts));
}

TEST(ConsDump, TrainedNetworkSavedWithoutUnitsWarnsOnce) {
  struct Case {
    const char* what;
    int epoch;
    bool save_units;
    int warnings;
  } cases[] = {
      {"trained, units left out", 5, false, 1},
      {"trained, units saved", 5, true, 0},
      {"never trained", 0, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WtsNet a;
    a.net()->epoch = c.epoch;
    a.net()->SetNetFlagState(Network::SAVE_UNITS, c.save_units);
    taMsgCapture cap;
    ProjectText(a.net());
    EXPECT_EQ(cap.warnings(), c.warnings) << cap.Last();
    if (c.warnings) {
      EXPECT_TRUE(cap.Last(1).startsWith("Save network net has been trained (epoch 5) but its units are not saved "
                                         "with the project, so its trained weights will be lost -- to keep them, set "
                                         "the network's SAVE_UNITS flag"))
          << cap.Last(1);
    }
  }
  // saving the network on its own writes its units: nothing to warn about
  WtsNet a;
  a.net()->epoch = 3;
  taMsgCapture cap;
  SaveText(a.net());
  EXPECT_EQ(cap.warnings(), 0) << cap.Last();
}
