// The Leabra unit spec's parameters: construction values and what they derive, the repairs of
// an edit, the biological-units conversion, the configuration check, Defaults, and the older
// defaults while a file of an older version loads.

#include <gtest/gtest.h>

#include "LeabraCon.h"
#include "leabra_fixture.h"
#include "taMisc.h"
#include "taMsgSink.h"

TEST(LeabraUnitSpec, ConstructionValuesAndDerived) {
  LeabraUnitSpec us;
  EXPECT_EQ(us.min_obj_type, LeabraUnit::StatTypeDef());
  EXPECT_EQ(us.bias_con_type, LeabraCon::StatTypeDef());
  EXPECT_EQ(us.sse_tol, 0.5f);
  EXPECT_FLOAT_EQ(us.depress.depl, 0.21052632f);
  EXPECT_FLOAT_EQ(us.spike.gg_decay, 1.8f);
  EXPECT_FLOAT_EQ(us.dt.vm_time, 3.3333333f);
  EXPECT_FLOAT_EQ(us.adapt.dt_time, 142.85713f);
  EXPECT_FLOAT_EQ(us.act_avg.l_time, 2.5f);
  EXPECT_EQ(us.clamp_range.max, 0.95f);
  EXPECT_EQ(us.noise.type, Random::GAUSSIAN);
  EXPECT_EQ(us.v_m_init.type, Random::NONE);
  EXPECT_EQ(us.hyst.a_thr, 0.8f);
  EXPECT_EQ(us.acc.a_thr, 0.5f);
  EXPECT_FLOAT_EQ(us.thr_sub_e_rev_i, 0.25f);
  EXPECT_FLOAT_EQ(us.e_rev_sub_thr.l, -0.2f);
  us.act.thr = 0.4f;
  // The differences are stored, not worked out on use, so a new threshold counts only after this
  // call: 0.4 - 1.0 = -0.6.
  us.UpdateAfterEdit();
  EXPECT_FLOAT_EQ(us.thr_sub_e_rev_e, -0.6f);
}

TEST(LeabraUnitSpec, EditRepairs) {
  LeabraUnitSpec us;
  us.act_fun = LeabraUnitSpec::SPIKE;
  us.UpdateAfterEdit();
  // Choosing SPIKE forces midpoint integration on. The repair works one way only, so going back to
  // a rate function leaves it on.
  EXPECT_TRUE(us.dt.midpoint);
  us.act_fun = LeabraUnitSpec::NOISY_XX1;
  us.UpdateAfterEdit();
  EXPECT_TRUE(us.dt.midpoint);   // not turned back off
  us.spike.g_gain = 20.0f;
  // gg_decay is a quotient with decay below the line. At 0 it cannot be formed, so the old 1.8
  // stays even though g_gain changed too.
  us.spike.decay = 0.0f;
  us.spike.window = 0;
  us.UpdateAfterEdit();
  EXPECT_FLOAT_EQ(us.spike.gg_decay, 1.8f);   // kept
  EXPECT_EQ(us.spike.window, 1);
  // An asymptote at full activity leaves nothing to deplete, so depl comes out as 0. A recovery
  // rate of 0 is raised to a tiny positive value instead of being kept.
  us.depress.asymp_act = 1.0f;
  us.depress.rec = 0.0f;
  us.UpdateAfterEdit();
  EXPECT_EQ(us.depress.depl, 0.0f);
  EXPECT_EQ(us.depress.rec, 0.00001f);
}

TEST(LeabraUnitSpec, BioParams) {
  LeabraUnitSpec us;
  us.BioParams();
  // The default argument gives 0.3 here, while passing false gives 1 / 2.81, about 0.356, and
  // leaves the activation function's gelin and gain as they were.
  EXPECT_FLOAT_EQ(us.dt.vm, 0.3f);
  EXPECT_NEAR(us.g_bar.l, 0.1f, 1e-6f);
  EXPECT_NEAR(us.g_bar.e, 1.0f, 1e-6f);
  EXPECT_NEAR(us.e_rev.l, 0.3f, 1e-6f);
  EXPECT_NEAR(us.e_rev.i, 0.25f, 1e-6f);
  EXPECT_NEAR(us.act.thr, 0.5f, 1e-6f);
  EXPECT_NEAR(us.spike_misc.spk_thr, 1.2f, 1e-6f);
  EXPECT_NEAR(us.spike_misc.exp_slope, 0.02f, 1e-7f);
  EXPECT_NEAR(us.spike_misc.vm_r, 0.3f, 1e-6f);
  EXPECT_NEAR(us.adapt.dt, 1.0f / 144.0f, 1e-7f);
  EXPECT_NEAR(us.adapt.vm_gain, 0.04f, 1e-7f);
  EXPECT_NEAR(us.adapt.spike_gain, 0.00805f, 1e-8f);
  LeabraUnitSpec old;
  old.act.gelin = false;
  old.act.gain = 40.0f;
  old.BioParams(false);
  EXPECT_NEAR(old.dt.vm, 1.0f / 2.81f, 1e-5f);
  EXPECT_FALSE(old.act.gelin);
  EXPECT_EQ(old.act.gain, 40.0f);
}

TEST(LeabraUnitSpec, DaModCheckRepairsOnce) {
  LeabraFixture f;
  LeabraUnitSpec* us = f.NewSpec<LeabraUnitSpec>();
  us->da_mod.on = true;
  // Must exist before the check runs, so that the message is caught.
  taMsgCapture cap;
  // The first check reports the clash and also repairs it, yet still returns false. A caller
  // learns that the spec is in order only by checking again.
  EXPECT_FALSE(us->CheckConfig(false));
  EXPECT_TRUE(cap.Contains("da_mod is on but act.i_thr != NO_AH"));
  EXPECT_EQ(us->act.i_thr, LeabraActFunExSpec::NO_AH);
  // Clears the first message so that the error count below belongs to the second check alone.
  cap.Clear();
  EXPECT_TRUE(us->CheckConfig(false));
  EXPECT_EQ(cap.errors(), 0);
}

TEST(LeabraUnitSpec, DefaultsRestoreRecordsAndSpecValues) {
  LeabraFixture f;
  LeabraUnitSpec* us = f.NewSpec<LeabraUnitSpec>();
  us->act.gain = 7.0f;
  us->act.avg_dt = 0.5f;        // an extra field of the processing record: kept
  us->dt.vm = 0.1f;
  us->adapt.on = true;          // kept
  us->adapt.dt = 0.5f;
  us->g_bar.l = 5.0f;
  us->hyst.a_thr = 0.1f;
  us->noise_type = LeabraUnitSpec::ACT_NOISE;   // not the defaults' business
  us->opt_thresh.send = 0.3f;
  // Resets values such as gains, rates and thresholds, but not the adapt switch, avg_dt or
  // noise_type. A field added to the spec needs a decision on which side it falls.
  us->Defaults();
  EXPECT_EQ(us->act.gain, 100.0f);
  EXPECT_EQ(us->act.avg_dt, 0.5f);
  EXPECT_EQ(us->dt.vm, 0.3f);
  EXPECT_TRUE(us->adapt.on);
  EXPECT_EQ(us->adapt.dt, 0.007f);
  EXPECT_EQ(us->g_bar.l, 0.1f);
  EXPECT_EQ(us->hyst.a_thr, 0.8f);
  EXPECT_EQ(us->noise_type, LeabraUnitSpec::ACT_NOISE);
  EXPECT_EQ(us->opt_thresh.send, 0.1f);
}

TEST(LeabraUnitSpec, OlderFilesStartFromOlderDefaults) {
  // The loading state is global, so it is saved here and put back before the first expectation;
  // left changed, it would alter every spec built by later tests.
  const bool was_loading = taMisc::is_loading;
  const taVersion was_ver = taMisc::loading_version;
  taMisc::is_loading = true;
  taMisc::loading_version = taVersion(5, 0, 0);
  // The constructors read the loading version, so each object must be built while its version is
  // set. Setting the version afterwards would change nothing.
  LeabraActFunSpec a;
  LeabraActAvgSpec av;
  taMisc::loading_version = taVersion(6, 0, 0);
  LeabraActFunSpec b;
  LeabraActAvgSpec bv;
  taMisc::is_loading = was_loading;
  taMisc::loading_version = was_ver;
  EXPECT_FALSE(a.gelin);
  EXPECT_EQ(a.thr, 0.25f);
  EXPECT_EQ(a.gain, 600.0f);
  // The two records change defaults at different versions: at 6.0.0 the activation function
  // already has its newer gelin, while the long-term average still starts with l_up_add off.
  EXPECT_TRUE(b.gelin);
  EXPECT_FALSE(av.l_up_add);
  EXPECT_EQ(av.l_dn_dt, 0.05f);
  EXPECT_FALSE(bv.l_up_add);
  // Built after the loading state is restored, so it shows the present defaults.
  LeabraActAvgSpec now;
  EXPECT_TRUE(now.l_up_add);
  EXPECT_EQ(now.l_up_dt, 0.2f);
}

// counted intervals are a modulus of cycle and trial counters: 0 would divide by zero
TEST(LeabraUnitSpec, ZeroIntervalsAreSetToOne) {
  LeabraUnitSpec us;
  taMsgCapture cap;
  us.adapt.interval = 0;
  // A negative interval is repaired like 0: everything below 1 becomes 1, each with its own
  // message.
  us.depress.interval = -2;
  us.UpdateAfterEdit();
  EXPECT_EQ(us.adapt.interval, 1);
  EXPECT_EQ(us.depress.interval, 1);
  EXPECT_TRUE(cap.Contains("adapt.interval must be at least 1 -- set to 1"));
  EXPECT_TRUE(cap.Contains("depress.interval must be at least 1 -- set to 1"));
}
