// Unit noise from the counter-based stream: the same draws for any thread count and between
// seeded runs, fresh draws each trial and unit, the distribution asked for, and the noise
// adaptation modes.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "MTRnd.h"
#include "SchedItem.h"
#include "UnitRnd.h"
#include "leabra_fixture.h"

namespace {

// three trials of trial-level noise over 4 x 300 units; every unit's noise after each
std::vector<float> NoiseRun(int n_threads, uint32_t seed = 3) {
  LeabraFixture f(n_threads);
  for (int i = 0; i < 4; ++i) f.AddLayer(taString::format("l%d", i).chars(), 20, 15);
  f.BuildAll(seed);
  LeabraUnitSpec* us = LeabraUnitSpec::FromSpec(f.net->layers.Leaf(0)->GetUnitSpec());
  us->noise_type = LeabraUnitSpec::NETIN_NOISE;
  us->noise.var = 0.5;
  std::vector<float> out;
  for (int t = 0; t < 3; ++t) {
    f.net->Trial_Init_Unit();   // the trial-start unit step draws the trial noise
    for (int i = 1; i < f.net->units_flat.size; ++i) out.push_back(static_cast<LeabraUnit*>(f.net->units_flat.FastEl(i))->noise);
  }
  return out;
}

}  // namespace

TEST(LeabraNoise, SameDrawsForAnyThreadCountAndRun) {
  const std::vector<float> ref = NoiseRun(1);
  const int all = (int)std::max(1u, std::thread::hardware_concurrency());
  for (int n : {1, 2, 4, 8, all}) {
    for (int run = 0; run < 2; ++run) {
      const std::vector<float> got = NoiseRun(n);
      ASSERT_EQ(got.size(), ref.size());
      EXPECT_EQ(std::memcmp(got.data(), ref.data(), ref.size() * sizeof(float)), 0) << n << " threads, run " << run;
    }
  }
  EXPECT_NE(NoiseRun(1, 4), ref);   // another seed, other draws
  // fresh per unit and per trial, with the asked spread
  const size_t n_units = ref.size() / 3;
  EXPECT_NE(ref[0], ref[1]);
  EXPECT_NE(ref[0], ref[n_units]);
  double s = 0.0, s2 = 0.0;
  for (float v : ref) {
    s += v;
    s2 += (double)v * v;
  }
  const double mean = s / ref.size(), sd = std::sqrt(s2 / ref.size() - mean * mean);
  EXPECT_NEAR(mean, 0.0, 0.03);
  EXPECT_NEAR(sd, 0.5, 0.03);
}

TEST(LeabraNoise, UniformStreamIsInRangeAndSpread) {
  double mn = 1.0, mx = 0.0, s = 0.0;
  for (int i = 0; i < 20000; ++i) {
    const double u = UnitRnd::Uniform(1, i, 7);
    mn = std::min(mn, u);
    mx = std::max(mx, u);
    s += u;
  }
  EXPECT_GE(mn, 0.0);
  EXPECT_LT(mx, 1.0);
  EXPECT_NEAR(s / 20000.0, 0.5, 0.01);
  Random none;
  none.type = Random::NONE;
  none.mean = 0.3;
  EXPECT_EQ(UnitRnd::Gen(none, 1, 2, 3), 0.3);
}

TEST(LeabraNoise, AdaptationModes) {
  LeabraFixture f;
  f.AddLayer("l", 2);
  f.BuildAll();
  LeabraUnit* u = f.U(f.net->layers.Leaf(0), 0);
  LeabraUnitSpec* us = LeabraUnitSpec::FromSpec(u->GetUnitSpec());
  u->noise = 0.4f;
  us->noise_adapt.min_pct = 0.5f;
  us->noise_adapt.UpdateAfterEdit();
  f.net->pvlv_pvi = 0.2f;
  f.net->pvlv_lve = 0.6f;
  us->noise_sched.interpolate = false;
  us->noise_sched.SetSize(2);
  us->noise_sched.FastEl(1)->start_ctr = 5;
  us->noise_sched.FastEl(1)->start_val = 0.25f;
  us->noise_sched.FastEl(0)->start_val = 1.0f;
  us->noise_sched.UpdateAfterEdit();
  f.net->epoch = 6;
  f.net->cycle = 1;
  struct Case {
    NoiseAdaptSpec::AdaptMode mode;
    float v;
  } cases[] = {{NoiseAdaptSpec::FIXED_NOISE, 0.4f},  {NoiseAdaptSpec::SCHED_EPOCHS, 0.1f},
               {NoiseAdaptSpec::SCHED_CYCLES, 0.4f}, {NoiseAdaptSpec::PVLV_PVI, 0.4f * 0.9f},
               {NoiseAdaptSpec::PVLV_LVE, 0.4f * 0.7f}, {NoiseAdaptSpec::PVLV_MIN, 0.4f * 0.9f}};
  for (const Case& c : cases) {
    us->noise_adapt.mode = c.mode;
    EXPECT_FLOAT_EQ(us->Compute_Noise(u, f.net), c.v) << c.mode;
  }
  // not trial-fixed: a fresh draw each call, stored in the unit
  us->noise_adapt.mode = NoiseAdaptSpec::FIXED_NOISE;
  us->noise_adapt.trial_fixed = false;
  const float a = us->Compute_Noise(u, f.net);
  EXPECT_EQ(u->noise, a);
  EXPECT_NE(us->Compute_Noise(u, f.net), a);
}
