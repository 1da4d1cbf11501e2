// The Bp trial's plan of units and rows, kept from one trial to the next, against what a script
// or a user may change between trials: lesioning and un-lesioning units and layers, removing
// connections, swapping a spec, editing a spec's settings, writing unit values and flags,
// rebuilding, Init_Weights and loading weights. Each trial of
// the layer passes must give the unit-by-unit run's values, trial after trial.

#include <cmath>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "bp_fixture.h"
#include "HebbBpConSpec.h"
#include "LinearBpUnitSpec.h"
#include "SimpleMathSpec.h"
#include "WeightLimits.h"

namespace {

struct Chain {
  BpFixture f;
  BpLayer *in, *hid, *hid2, *out;
  explicit Chain(int n_threads) {
    f.net->threads.n_threads = n_threads;
    f.net->threads.min_units = 1;
    f.net->threads.nibble_chunk = 3;
    in = f.AddLayer("in", 8, 4);
    hid = f.AddLayer("hid", 40);
    hid2 = f.AddLayer("hid2", 24);
    out = f.AddLayer("out", 8, 2);
    f.AddPrjn(hid, in);
    f.AddPrjn(hid2, hid);
    f.AddPrjn(out, hid2);
    f.AddPrjn(out, hid);
    f.BuildAll(3);
    Patterns();
  }
  void Patterns() {
    std::vector<float> iv(32), tv(16);
    for (int i = 0; i < 32; ++i) iv[i] = (i % 3) ? 0.9f : 0.1f;
    for (int i = 0; i < 16; ++i) tv[i] = (i % 2) ? 1.0f : 0.0f;
    f.SetInput(in, iv);
    f.SetTarget(out, tv);
  }
  Projection* P(Layer* lay, int i) { return lay->projections.FastEl(i); }
};

using Change = std::function<void(Chain&)>;

// one trained trial after each change; every unit value and connection value after each
std::vector<float> RunTrials(const std::vector<Change>& changes, bool unit_by_unit, int n_threads) {
  Chain c(n_threads);
  BpNetwork* net = c.f.net;
  net->threads.ignore_lay_sync = unit_by_unit;
  std::vector<float> v;
  for (const Change& ch : changes) {
    MTRnd::GetRnd()->seed(17);
    ch(c);
    net->Trial_Run();
    net->Compute_Weights();
    BpFixture::AppendValues(net, v);
    v.push_back(-1.0f);   // end of a trial
  }
  return v;
}

std::vector<Change> Changes() {
  return {
      [](Chain&) {},   // a first trial on the plan as built
      [](Chain& c) { BpFixture::U(c.hid, 4)->Lesion(); },
      [](Chain& c) { BpFixture::U(c.hid, 4)->UnLesion(); },
      [](Chain& c) { c.hid2->Lesion(); },
      [](Chain& c) { c.hid2->UnLesion(); },
      [](Chain& c) { c.P(c.hid, 0)->LesionCons(0.5f); },
      [](Chain& c) {
        SimpleMathSpec none;
        c.P(c.out, 1)->PruneCons(none, Relation::LESSTHAN, 0.0f);
      },
      [](Chain& c) { BpFixture::U(c.hid2, 2)->DisConnectAll(); },
      [](Chain& c) { ASSERT_TRUE(c.P(c.hid2, 0)->SetConSpec(c.f.NewSpec<HebbBpConSpec>())); },
      [](Chain& c) { ASSERT_TRUE(c.hid->SetUnitSpec(c.f.NewSpec<LinearBpUnitSpec>())); },
      [](Chain& c) { ASSERT_TRUE(c.hid->SetUnitSpec(c.f.NewSpec<BpUnitSpec>())); },
      // a script clamping one hidden unit, then writing the inputs' values
      [](Chain& c) {
        BpUnit* u = BpFixture::U(c.hid, 9);
        u->ext_flag = Unit::EXT;
        u->ext = 0.6f;
      },
      [](Chain& c) {
        BpFixture::U(c.hid, 9)->ext_flag = Unit::NO_EXTERNAL;
        FOREACH_LEAF(Unit, u, c.in->units) u->ext = 1.0f - u->ext;
      },
      // the output stops being a target: no error comes back
      [](Chain& c) { c.out->UnSetExtFlag(Unit::TARG); FOREACH_LEAF(Unit, u, c.out->units) u->ext_flag = Unit::NO_EXTERNAL; },
      [](Chain& c) { c.Patterns(); },
      [](Chain& c) { c.f.net->Init_Weights(); },
      // settings edited as the property panel does: a rate, the weight limits (which take
      // the projection out of the update's spans), errors sent on to the inputs
      [](Chain& c) {
        BpConSpec* cs = BpFixture::CSpec(c.P(c.hid2, 0));
        cs->lrate = 0.6f;
        cs->UpdateAfterEdit();
      },
      [](Chain& c) {
        BpConSpec* cs = BpFixture::CSpec(c.P(c.out, 0));
        cs->wt_limits.type = WeightLimits::MIN_MAX;
        cs->wt_limits.min = -0.02f;
        cs->wt_limits.max = 0.02f;
        cs->UpdateAfterEdit();
      },
      [](Chain& c) {
        c.f.net->bp_to_inputs = true;
        c.f.net->UpdateAfterEdit();
      },
      // a projection given another plain spec: its rows' updates take the new rate
      [](Chain& c) {
        auto* cs = c.f.NewSpec<BpConSpec>();
        cs->lrate = 0.05f;
        cs->UpdateAfterEdit();
        ASSERT_TRUE(c.P(c.out, 1)->SetConSpec(cs));
      },
      // weights saved now, a trial trained, the saved weights loaded back
      [](Chain& c) {
        std::stringstream s;
        ASSERT_TRUE(c.f.net->SaveWeights_strm(s));
        c.f.net->Trial_Run();
        c.f.net->Compute_Weights();
        ASSERT_TRUE(c.f.net->LoadWeights_strm(s, true));
      },
      // a fourth hidden layer built into the network
      [](Chain& c) {
        BpLayer* h3 = c.f.AddLayer("hid3", 30);
        c.f.AddPrjn(h3, c.hid);
        c.f.AddPrjn(c.out, h3);
        c.f.BuildAll(5);
        c.Patterns();
      },
  };
}

TEST(BpPlanChanges, EveryTrialAfterAChangeMatchesTheUnitByUnitRun) {
  const std::vector<Change> ch = Changes();
  const std::vector<float> got = RunTrials(ch, false, 1), ref = RunTrials(ch, true, 1);
  ASSERT_EQ(got.size(), ref.size());
  int trial = 0;
  size_t bad = 0, first = got.size();
  for (size_t i = 0; i < got.size(); ++i) {
    if (ref[i] == -1.0f && got[i] == -1.0f) {
      EXPECT_EQ(bad, 0u) << "trial " << trial << ": first difference at value " << first << ": " << got[first]
                         << " vs " << ref[first];
      if (bad) break;
      ++trial;
      continue;
    }
    if (!(std::fabs(got[i] - ref[i]) <= 1e-5f * (1.0f + std::fabs(ref[i])))) {
      if (first == got.size()) first = i;
      ++bad;
    }
  }
  EXPECT_EQ(trial, (int)ch.size());
}

TEST(BpPlanChanges, SameBitsOnOneTwoFourAndEightThreads) {
  const std::vector<Change> ch = Changes();
  const std::vector<float> one = RunTrials(ch, false, 1);
  for (int t : {2, 4, 8}) {
    const std::vector<float> got = RunTrials(ch, false, t);
    ASSERT_EQ(got.size(), one.size()) << t << " threads";
    size_t first = 0;
    while (first < got.size() && std::memcmp(&got[first], &one[first], sizeof(float)) == 0) ++first;
    EXPECT_EQ(first, got.size()) << t << " threads: first difference at value " << first;
  }
}

}  // namespace
