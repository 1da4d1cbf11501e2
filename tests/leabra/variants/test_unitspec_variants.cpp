// The simple unit-spec variants: layer-driven units left alone, linear units, and units
// gated by their external input or their first sender -- including the failure path, whose
// report reaches the calling thread once per pass whatever the thread count.

#include <gtest/gtest.h>

#include "LayerActUnitSpec.h"
#include "LeabraExtOnlyUnitSpec.h"
#include "LeabraLayerSpec.h"
#include "LeabraLinUnitSpec.h"
#include "taMsgSink.h"
#include "variants_fixture.h"

namespace {
template <class T> T* UseUnitSpec(LeabraFixture& f, Layer* lay) {
  T* us = f.NewSpec<T>();
  lay->SetUnitSpec(us);
  return us;
}
}  // namespace

TEST(LeabraUnitVariants, LayerActUnitsKeepWhatTheLayerWrote) {
  VariantNet f;
  UseUnitSpec<LayerActUnitSpec>(f, f.hid);
  f.BuildAll(2);
  f.net->train_mode = Network::TEST;
  f.net->Trial_Init();
  f.net->Settle_Init();
  for (int u = 0; u < f.hid->units.leaves; ++u) {
    LeabraUnit* h = f.U(f.hid, u);
    h->act = h->act_eq = 0.25f * (u % 3);
    h->net = 0.7f;
    h->da = 0.3f;
  }
  for (int c = 0; c < 5; ++c) {
    f.net->cycle = c;
    f.net->Cycle_Run();
  }
  for (int u = 0; u < f.hid->units.leaves; ++u) {
    LeabraUnit* h = f.U(f.hid, u);
    EXPECT_EQ(h->act, 0.25f * (u % 3));
    EXPECT_EQ(h->net, 0.7f);
  }
  EXPECT_EQ(f.hid->maxda, 0.0f);
}

TEST(LeabraUnitVariants, LinearUnitsScaleTheNetInputAndClip) {
  LeabraLinUnitSpec us;
  EXPECT_EQ(us.act_fun, LeabraUnitSpec::LINEAR);
  EXPECT_EQ(us.act.gain, 2.0f);
  EXPECT_EQ(us.act_range.max, 20.0f);
  EXPECT_EQ(us.clamp_range.max, 1.0f);
  VariantNet f;
  f.BuildAll(1);
  LeabraUnit* u = f.U(f.out, 0);
  struct Case {
    float net, prev, act, da;
  } cases[] = {{3.0f, 1.0f, 6.0f, 5.0f}, {12.0f, 0.0f, 20.0f, 24.0f}, {-1.0f, 0.5f, 0.0f, -2.5f}};
  for (const Case& c : cases) {
    u->net = c.net;
    u->act = c.prev;
    us.Compute_ActFmVm(u, f.net);
    EXPECT_EQ(u->act, c.act) << c.net;
    EXPECT_EQ(u->act_eq, c.act);
    EXPECT_EQ(u->act_nd, c.act);
    EXPECT_EQ(u->da, c.da) << c.net;   // from the unclipped value
  }
}

TEST(LeabraUnitVariants, ExtOnlyUnitsAreGatedByInputOrFirstSender) {
  VariantNet f;
  LeabraExtOnlyUnitSpec* us = UseUnitSpec<LeabraExtOnlyUnitSpec>(f, f.hid);
  f.BuildAll(4);
  LeabraLayerSpec* ls = f.hid->GetLeabraLayerSpec();
  ASSERT_NE(ls, nullptr);
  us->opt_thresh.send = 0.5f;
  us->dt.net = 1.0f;   // net follows its drive in one step
  ls->clamp.gain = 1.0f;
  LeabraUnit* h = f.U(f.hid, 0);
  struct Case {
    bool ext;
    float ext_val, sender_act, net_raw, net;
  } cases[] = {
      {true, 0.5f, 0.0f, 0.2f, 0.2f + 0.5f},   // gain * ext exactly at the threshold passes and adds
      {true, 0.4f, 0.0f, 0.2f, 0.0f},          // below: gated to 0
      {true, 0.0f, 1.0f, 0.2f, 0.0f},          // ext 0 with a threshold above 0
      {false, 0.0f, 0.5f, 0.3f, 0.3f},         // first sender exactly at the threshold: passes, adds nothing
      {false, 0.0f, 0.49f, 0.3f, 0.0f},
  };
  LeabraUnit* first = static_cast<LeabraUnit*>(f.net->units_flat.FastEl(h->recv.FastEl(0)->UnIdx(0)));
  for (const Case& c : cases) {
    h->ext_flag = c.ext ? Unit::EXT : Unit::NO_EXTERNAL;
    h->ext = c.ext_val;
    first->act_eq = c.sender_act;
    h->net_raw = c.net_raw;
    h->net_delta = 0.0f;
    h->net = 0.0f;
    if (h->bias.size > 0) h->bias.OwnCn(0, BaseCons::WT) = 0.0f;
    us->Compute_NetinInteg(h, f.net, -1);
    EXPECT_FLOAT_EQ(h->net, c.net) << c.ext << " " << c.ext_val << " " << c.sender_act;
  }
  // a hard-clamped layer is not touched
  f.hid->hard_clamped = true;
  h->net_delta = 0.4f;
  h->net_raw = 0.1f;
  us->Compute_NetinInteg(h, f.net, -1);
  EXPECT_EQ(h->net_raw, 0.1f);
  EXPECT_EQ(h->net_delta, 0.4f);
}

// no external input and no projection: reported on the calling thread after the pass, the
// same for one and four threads, and the delta is taken in once, not again every cycle
TEST(LeabraUnitVariants, ExtOnlyFailureReportsOnceAndNeverAddsTheDeltaTwice) {
  for (int threads : {1, 4}) {
    LeabraFixture f(threads);
    Layer* a = f.AddLayer("A", 8);
    UseUnitSpec<LeabraExtOnlyUnitSpec>(f, a);
    f.BuildAll(1);
    f.net->thread_flags = (LeabraNetwork::ThreadFlags)0xff;
    for (int u = 0; u < 8; ++u) {
      f.U(a, u)->net_delta = 0.25f;
      f.U(a, u)->net_raw = 0.0f;
    }
    taMsgCapture cap;
    f.net->Compute_NetinInteg();
    EXPECT_EQ(cap.errors(), 1) << threads;
    EXPECT_TRUE(cap.Contains("requires one recv projection!")) << cap.Last();
    EXPECT_TRUE(cap.Contains("7 more")) << cap.Last();
    f.net->Compute_NetinInteg();
    for (int u = 0; u < 8; ++u) {
      EXPECT_EQ(f.U(a, u)->net_raw, 0.25f) << threads;
      EXPECT_EQ(f.U(a, u)->net_delta, 0.0f);
    }
  }
}
