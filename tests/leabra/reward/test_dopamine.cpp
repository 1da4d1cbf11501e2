// The dopamine broadcast from a layer to the units it projects to, the clamped dopamine layer's
// timing, and the obsolete dopamine-modulated unit types that older projects carry.

#include <gtest/gtest.h>

#include <sstream>

#include "ClampDaLayerSpec.h"
#include "DaModUnit.h"
#include "DaModUnitSpec.h"
#include "DumpFile.h"
#include "LeabraActFunExSpec.h"
#include "Network_Group.h"
#include "reward_fixture.h"
#include "taMsgSink.h"

namespace {

// a two-unit dopamine layer sending through markers into hidden and output
struct DaNet : RewardNet {
  LeabraLayer* da = nullptr;
  ClampDaLayerSpec* ds = nullptr;
  explicit DaNet(int n_threads = 1) : RewardNet(n_threads) {
    da = AddLayer("DA", 2);
    da->layer_type = Layer::INPUT;
    AddMarker(hid, da);
    AddMarker(out, da);
    ds = NewSpec<ClampDaLayerSpec>();
    da->SetLayerSpec(ds);
    BuildAll();
  }
  void SetDa(float a0, float a1) {
    U(da, 0)->act = a0;
    U(da, 1)->act = a1;
  }
  void SetDav(Layer* l, float v) {
    for (int i = 0; i < l->units.leaves; ++i) U(l, i)->dav = v;
  }
  // a trial with the dopamine layer clamped to v and one input pattern
  void ClampedTrial(float v, const Probe& probe) {
    in->Init_InputData(net);
    da->Init_InputData(net);
    SetInput(in, {1, 0, 0, 0});
    SetInput(da, {v, v});
    StepTrial(probe);
  }
};

}  // namespace

TEST(RewardBroadcast, LastSenderWinsLesionedSendersAndLayersAreSkipped) {
  DaNet f;
  f.SetDav(f.hid, -9.0f);
  f.SetDav(f.out, -9.0f);
  f.SetDa(0.3f, 0.7f);
  f.ds->Send_Da(f.da, f.net);
  EXPECT_EQ(f.Vals(f.hid, &LeabraUnit::dav), std::vector<float>(6, 0.7f));   // the later unit in leaf order
  EXPECT_EQ(f.Vals(f.out, &LeabraUnit::dav), std::vector<float>(4, 0.7f));
  EXPECT_EQ(f.Vals(f.in, &LeabraUnit::dav), std::vector<float>(4, 0.0f));    // not reached: untouched

  f.U(f.da, 1)->Lesion();
  f.ds->Send_Da(f.da, f.net);
  EXPECT_EQ(f.Vals(f.hid, &LeabraUnit::dav), std::vector<float>(6, 0.3f));   // the lesioned unit writes nothing

  f.U(f.da, 0)->act = 0.1f;
  f.out->Lesion();
  f.ds->Send_Da(f.da, f.net);
  EXPECT_EQ(f.Vals(f.hid, &LeabraUnit::dav), std::vector<float>(6, 0.1f));   // other projections still served
  EXPECT_EQ(f.Vals(f.out, &LeabraUnit::dav), std::vector<float>(4, 0.0f));   // lesion cleared it; no write since
}

TEST(RewardBroadcast, ClampedDopamineReachesReceiversAtTheChosenTime) {
  struct Case {
    ClampDaLayerSpec::SendDaMode mode;
    float minus_start, minus_cycle, plus_start, plus_cycle, plus_end;   // hidden dav seen at each point
  };
  const float v = 0.7f;
  const std::vector<Case> cases = {
      {ClampDaLayerSpec::CYCLE, v, v, v, v, v},
      {ClampDaLayerSpec::PLUS_START, 0, 0, v, v, v},
      {ClampDaLayerSpec::PLUS_END, 0, 0, 0, 0, v},
  };
  for (const Case& c : cases) {
    DaNet f;
    f.ds->send_da = c.mode;
    f.SetDav(f.hid, -9.0f);   // the trial start resets it
    std::vector<float> seen;
    f.ClampedTrial(v, [&](int p, int cyc) {
      if (cyc == RewardNet::kStart || cyc == 3 || (p == 1 && cyc == RewardNet::kEnd)) seen.push_back(f.U(f.hid, 2)->dav);
      if (p == 0 && cyc == RewardNet::kEnd) { EXPECT_EQ(f.U(f.hid, 2)->dav, c.minus_cycle) << c.mode; }
    });
    EXPECT_EQ(seen, (std::vector<float>{c.minus_start, c.minus_cycle, c.plus_start, c.plus_cycle, c.plus_end}))
        << "mode " << c.mode;
  }
}

namespace {
// trials of one-hot patterns on a built network found by layer names, dav 0.5 in the plus phase
std::vector<float> TrainByName(LeabraNetwork* n) {
  n->train_mode = Network::TRAIN;
  Layer* in = n->layers.FindLeafName("Input");
  Layer* hid = n->layers.FindLeafName("Hidden");
  Layer* out = n->layers.FindLeafName("Output");
  for (int t = 0; t < 6; ++t) {
    std::vector<float> x(4, 0.0f), y(4, 0.0f);
    x[t % 4] = 1.0f;
    y[(t + 1) % 4] = 1.0f;
    in->Init_InputData(n);
    out->Init_InputData(n);
    RewardNet::SetInput(in, x);
    RewardNet::SetTarget(out, y);
    RewardNet::RunTrial(n, [&](int p, int) {
      FOREACH_LEAF(Unit, u, hid->units) static_cast<LeabraUnit*>(u)->dav = p == 1 ? 0.5f : 0.0f;
    });
  }
  std::vector<float> w;
  for (int i = 1; i < n->units_flat.size; ++i) {
    Unit* u = n->units_flat.FastEl(i);
    for (int g = 0; g < u->send.size; ++g)
      for (int c = 0; c < u->send.FastEl(g)->size; ++c) w.push_back(u->send.FastEl(g)->OwnCn(c, BaseCons::WT));
    w.push_back(static_cast<LeabraUnit*>(u)->act_p);
  }
  return w;
}
}  // namespace

TEST(RewardBroadcast, DaModUnitSpecInASavedNetworkLoadsAndRunsAsTheLeabraSpec) {
  std::vector<float> w[2];
  for (int k = 0; k < 2; ++k) {
    RewardNet f;
    LeabraUnitSpec* us = k == 0 ? f.NewSpec<LeabraUnitSpec>() : f.NewSpec<DaModUnitSpec>();
    us->SetName("HidUnits");
    us->da_mod.on = true;
    us->da_mod.gain = 0.3f;
    us->act.i_thr = LeabraActFunExSpec::NO_AH;
    f.hid->unit_spec.SetSpec(us);
    if (k == 1) f.hid->SetUnitType(DaModUnit::StatTypeDef());
    f.BuildAll(3);
    // both through a saved file with their units: the obsolete type names must come back
    f.net->flags = (Network::NetFlags)(f.net->flags | Network::SAVE_UNITS);
    std::ostringstream os;
    ASSERT_TRUE(DumpFile::Save(os, f.net));
    auto* g2 = new Network_Group;
    taBase::Ref(g2);
    auto* n2 = static_cast<LeabraNetwork*>(g2->New(1, LeabraNetwork::StatTypeDef()));
    {
      taMsgCapture cap;
      ASSERT_TRUE(DumpFile::LoadText(taString(os.str().c_str()), n2, "damod.net"));
      EXPECT_EQ(cap.errors(), 0) << cap.Last();
    }
    Layer* h2 = n2->layers.FindLeafName("Hidden");
    ASSERT_TRUE(h2 && h2->GetUnitSpec() && h2->units.leaves == 6);
    EXPECT_EQ(h2->GetUnitSpec()->GetTypeDef(), k == 1 ? DaModUnitSpec::StatTypeDef() : LeabraUnitSpec::StatTypeDef());
    EXPECT_EQ(h2->units.Leaf(0)->GetTypeDef(), k == 1 ? DaModUnit::StatTypeDef() : LeabraUnit::StatTypeDef());
    w[k] = TrainByName(n2);
    taBase::unRefDone(g2);
  }
  EXPECT_FALSE(w[0].empty());
  EXPECT_EQ(w[0], w[1]);
}
