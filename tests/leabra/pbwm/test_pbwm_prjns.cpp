// Group-wise projections of the gating circuit.

#include <gtest/gtest.h>

#include <set>

#include "FullPrjnSpec.h"
#include "PFCLVPrjnSpec.h"
#include "PVrToMatrixGoPrjnSpec.h"
#include "pbwm_fixture.h"
#include "taMsgSink.h"

namespace {
// the set of sending groups (stripe index, or -1 for the whole layer) feeding LV group g through p
std::set<int> FedBy(Layer* lv, int g, Projection* p) {
  // Reads only the first unit of group g and the first sender in each of its receiving groups, so
  // it assumes that a group's units are wired alike and that each connection group comes from one
  // stripe. A unit without connections through p gives an empty set.
  std::set<int> gs;
  Layer* pfc = p->from.ptr();
  Unit* ru = lv->UnitAccess(Layer::ACC_GP, 0, g);
  for (RecvCons* rg : ru->recv) {
    if (rg->prjn != p) continue;
    // Size alone tells the whole layer from a stripe: with 4 stripes of 2 units, 8 senders mean -1
    // and 2 mean one stripe. A sending layer with a single stripe would also read as -1, so the
    // cases here use at least two.
    if (rg->size == pfc->units.leaves) gs.insert(-1);
    else if (rg->size > 0) gs.insert(pfc->UnitGpIdx(rg->Un(0, lv->own_net)));
  }
  return gs;
}
}  // namespace

// Equal counts map one to one, a single LV group takes the whole PFC, and one LV stripe more than
// the PFC has (5 for 4) makes group 0 global and shifts the rest, so LV group 3 reads PFC stripe
// 2. A count of 3 fits none of these.
TEST(PbwmPrjns, PfcToLvMappingsByStripeCount) {
  // LV stripes -> (for each LV group, what feeds it from the single PFC layer of 4 stripes)
  struct Case {
    int lv;
    std::vector<std::set<int>> want;   // empty: the error and no connections
  } cases[] = {{4, {{0}, {1}, {2}, {3}}}, {1, {{-1}}}, {5, {{-1}, {0}, {1}, {2}, {3}}}, {3, {}}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.lv);
    LeabraFixture f;
    LeabraLayer* pfc = f.AddLayer("PFC", 2);
    PbwmFixture::Stripes(pfc, 4, 2);
    LeabraLayer* lv = f.AddLayer("LV", 3);
    // With a count of 1 the LV layer stays without unit groups, and FedBy still reads it as group
    // 0.
    if (k.lv > 1) PbwmFixture::Stripes(lv, k.lv, 3);
    Projection* p = f.AddLPrjn(lv, pfc);
    f.UsePrjnSpec<PFCLVPrjnSpec>(p);
    taMsgCapture cap;
    f.BuildAll();
    if (k.want.empty()) {
      EXPECT_TRUE(cap.Contains("Number of LV unit groups (stripes) must be either 1")) << cap.Last();
      // Either no receiving group or an empty one counts as unconnected, hence the null check
      // before size.
      EXPECT_EQ(lv->units.Leaf(0)->recv.SafeEl(0) ? lv->units.Leaf(0)->recv.SafeEl(0)->size : 0, 0);
      continue;
    }
    EXPECT_EQ(cap.errors(), 0) << cap.Last();
    for (int g = 0; g < (int)k.want.size(); ++g) EXPECT_EQ(FedBy(lv, g, p), k.want[g]) << "group " << g;
  }
}

// The sending layers are laid end to end over the LV groups, 2 + 3 = 5 stripes. A sixth LV group
// becomes one global group fed by both layers; with seven, each layer has its own global group
// just ahead of its stripes, so PFC2 starts at group 3.
TEST(PbwmPrjns, TwoPfcLayersIntoOneLvLayer) {
  struct Case {
    int lv;
    std::vector<std::set<int>> a, b;   // per LV group: from the first (2 stripes) and second (3 stripes) layer
  } cases[] = {
      {5, {{0}, {1}, {}, {}, {}}, {{}, {}, {0}, {1}, {2}}},
      {6, {{-1}, {0}, {1}, {}, {}, {}}, {{-1}, {}, {}, {0}, {1}, {2}}},
      {7, {{-1}, {0}, {1}, {}, {}, {}, {}}, {{}, {}, {}, {-1}, {0}, {1}, {2}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.lv);
    LeabraFixture f;
    LeabraLayer* p1 = f.AddLayer("PFC1", 2);
    PbwmFixture::Stripes(p1, 2, 2);
    LeabraLayer* p2 = f.AddLayer("PFC2", 2);
    PbwmFixture::Stripes(p2, 3, 2);
    LeabraLayer* lv = f.AddLayer("LV", 3);
    PbwmFixture::Stripes(lv, k.lv, 3);
    Projection* pa = f.AddLPrjn(lv, p1);
    f.UsePrjnSpec<PFCLVPrjnSpec>(pa);
    Projection* pb = f.AddLPrjn(lv, p2);
    // Both projections run under one spec object, so neither can rely on spec settings of its own.
    pb->spec.SetSpec(pa->GetPrjnSpec());
    taMsgCapture cap;
    f.BuildAll();
    EXPECT_EQ(cap.errors(), 0) << cap.Last();
    for (int g = 0; g < k.lv; ++g) {
      EXPECT_EQ(FedBy(lv, g, pa), k.a[g]) << "group " << g;
      EXPECT_EQ(FedBy(lv, g, pb), k.b[g]) << "group " << g;
    }
  }
}

TEST(PbwmPrjns, SNrProjectionMapsStripesFromTheTypeStart) {
  PbwmFixture f(1, 2);
  // three input stripes ahead of the two maintenance stripes
  LeabraLayer* go_in = f.AddGo("Go_in", 3, SNrThalLayerSpec::INPUT);
  // Moving the Go_in projection from last to first gives its stripes SNr indices 0 to 2 and pushes
  // the maintenance stripes to 3 and 4. Without the move the expected indices below would not
  // hold.
  f.snr->projections.MoveIdx(f.snr->projections.size - 1, 0);
  // The SNr needs one stripe for each sending stripe: 3 input + 2 maintenance.
  PbwmFixture::Stripes(f.snr, 5, 1);
  f.BuildAll();
  auto sender_gp = [&](LeabraLayer* to, int g, LeabraLayer* from) {
    Unit* ru = to->UnitAccess(Layer::ACC_GP, 0, g);
    for (RecvCons* rg : ru->recv)
      if (rg->prjn->from.ptr() == from && rg->size > 0) return from->UnitGpIdx(rg->Un(0, f.net));
    // A value that is neither a stripe index nor the -1 used elsewhere, meaning no non-empty group
    // from that layer.
    return -9;
  };
  EXPECT_EQ(sender_gp(f.snr, 3, f.go), 0);
  EXPECT_EQ(sender_gp(f.snr, 4, f.go), 1);
  EXPECT_EQ(sender_gp(f.snr, 0, f.go), -9);
  EXPECT_EQ(sender_gp(f.snr, 2, go_in), 2);
  // the other direction: SNr stripe start + i feeds PFC stripe i
  EXPECT_EQ(sender_gp(f.pfc, 0, f.snr), 3);
  EXPECT_EQ(sender_gp(f.pfc, 1, f.snr), 4);
  // neither side an SNr layer
  LeabraLayer* a = f.AddLayer("A", 2);
  Projection* bad = f.Link(a, f.in, f.plain, SNrPrjnSpec::StatTypeDef());
  taMsgCapture cap;
  // The network was already built above, so it is built and connected again to give the new layer
  // its units and run the new projection.
  f.net->Build();
  f.net->Connect();
  EXPECT_TRUE(cap.Contains("either the recv or send layer must be a SNrThal layer, recv layer: A send layer: Input"))
      << cap.Last();
  EXPECT_EQ(a->units.Leaf(0)->recv.FastEl(bad->recv_idx)->size, 0);
}

TEST(PbwmPrjns, SelfConnectionOnlyWithSelfCon) {
  LeabraFixture f;
  LeabraLayer* l = f.AddLayer("L", 2);
  PbwmFixture::Stripes(l, 2, 2);
  Projection* p = f.AddLPrjn(l, l);
  SNrPrjnSpec* sp = f.UsePrjnSpec<SNrPrjnSpec>(p);
  f.BuildAll();
  f.net->RemoveCons();
  // Two slots per unit are enough for a whole stripe, the unit itself included, so a count of 1
  // below comes from skipping the self-connection and not from running out of room.
  for (int i = 0; i < 4; ++i) l->units.Leaf(i)->RecvConsPreAlloc(2, p), l->units.Leaf(i)->SendConsPreAlloc(2, p);
  sp->Connect_Gp(p, Layer::ACC_GP, 0, Layer::ACC_GP, 0, -1, -1);
  Unit* u0 = l->units.Leaf(0);
  EXPECT_EQ(u0->recv.FastEl(p->recv_idx)->size, 1);
  EXPECT_EQ(u0->recv.FastEl(p->recv_idx)->Un(0, f.net), l->units.Leaf(1));
}

// The gating type picks the one PVr unit that sends: unit 3 for OUTPUT, unit 2 for INPUT, MNT and
// MNT_OUT, none for NO_GATE_TYPE.
TEST(PbwmPrjns, PVrUnitToEveryMatrixUnit) {
  struct Case {
    SNrThalLayerSpec::GatingTypes type;
    bool groups;
    int sender;   // -1: no connections
  } cases[] = {{SNrThalLayerSpec::OUTPUT, true, 3},  {SNrThalLayerSpec::INPUT, true, 2},
               {SNrThalLayerSpec::MNT, true, 2},     {SNrThalLayerSpec::MNT_OUT, true, 2},
               {SNrThalLayerSpec::NO_GATE_TYPE, true, -1}, {SNrThalLayerSpec::OUTPUT, false, 3}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.type << " " << k.groups);
    LeabraFixture f;
    LeabraLayer* pvr = f.AddLayer("PVr", 4);
    LeabraLayer* mtx = f.AddLayer("Matrix", 10);
    if (k.groups) PbwmFixture::Stripes(mtx, 4, 10);
    else mtx->gp_geom.x = 4;   // a stripe count left on a layer without groups
    MatrixLayerSpec* ms = f.NewSpec<MatrixLayerSpec>();
    ms->gating_type = k.type;
    mtx->SetLayerSpec(ms);
    Projection* p = f.AddLPrjn(mtx, pvr);
    f.UsePrjnSpec<PVrToMatrixGoPrjnSpec>(p);
    mtx->SetUnitSpec(f.NewSpec<MatrixUnitSpec>());
    taMsgCapture cap;
    f.BuildAll();
    for (const taMessage& m : cap.msgs) EXPECT_FALSE(m.text.contains("maximum allocated")) << m.text;   // no connection beyond its reservation
    // Counted from the real units: 40 with four groups of 10, but 10 for the layer without groups,
    // even though its group geometry still says 4.
    const int n = mtx->units.leaves;
    for (int s = 0; s < 4; ++s) {
      const SendCons* sg = pvr->units.Leaf(s)->send.SafeEl(p->send_idx);
      EXPECT_EQ(sg ? sg->size : 0, s == k.sender ? n : 0) << "PVr unit " << s;
    }
    // Together with the sender counts above, this shows that the n connections reach n different
    // units, not some of them twice.
    FOREACH_LEAF(Unit, ru, mtx->units) EXPECT_EQ(ru->recv.FastEl(p->recv_idx)->size, k.sender >= 0 ? 1 : 0);
  }
  // a PVr layer that is too small, a receiver that is not a Matrix layer
  LeabraFixture f;
  LeabraLayer* pvr = f.AddLayer("PVr3", 3);
  LeabraLayer* mtx = f.AddLayer("Mtx", 4);
  mtx->SetLayerSpec(f.NewSpec<MatrixLayerSpec>());
  LeabraLayer* other = f.AddLayer("PFC", 4);
  f.UsePrjnSpec<PVrToMatrixGoPrjnSpec>(f.AddLPrjn(mtx, pvr));
  f.UsePrjnSpec<PVrToMatrixGoPrjnSpec>(f.AddLPrjn(other, pvr));
  taMsgCapture cap;
  f.BuildAll();
  // Both bad projections sit in one network, so the error in one must not keep the other from
  // being reported in the same build.
  EXPECT_TRUE(cap.Contains("PVr layer doesn't have at least 4 units: PVr3")) << cap.Last();
  EXPECT_TRUE(cap.Contains("recv layer is not a MatrixLayerSpec.  recv layer: PFC")) << cap.Last();
}
