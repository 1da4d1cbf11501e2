// Spike-based XCAL: the synapse step on worked values, the learning step, the
// configuration check under continuous learning, and the simulation graph with its argument
// checks.

#include <gtest/gtest.h>

#include <cmath>

#include "DataTable.h"
#include "LeabraSendCons.h"
#include "LeabraSpikeCon.h"
#include "LeabraXCALSpikeConSpec.h"
#include "MTRnd.h"
#include "taMsgSink.h"
#include "variants_fixture.h"

TEST(LeabraXCALSpike, DerivedConstantsFollowTheNormalisation) {
  LeabraXCALSpikeConSpec cs;
  EXPECT_EQ(cs.min_obj_type, LeabraSpikeCon::StatTypeDef());
  EXPECT_FLOAT_EQ(cs.xcal_spike.k_ca, 0.06f);
  EXPECT_EQ(cs.xcal_spike.ca_off, 0.1f);
  const float k = cs.xcal_spike.k_ca, vg = cs.xcal_spike.ca_vgcc, vn = cs.xcal_spike.ca_v_nmda,
              nm = cs.xcal_spike.ca_nmda;
  cs.xcal_spike.ca_norm = 10.0f;
  cs.UpdateAfterEdit();
  EXPECT_FLOAT_EQ(cs.xcal_spike.k_ca, k / 2.0f);
  EXPECT_FLOAT_EQ(cs.xcal_spike.ca_vgcc, vg / 2.0f);
  EXPECT_FLOAT_EQ(cs.xcal_spike.ca_v_nmda, vn / 2.0f);
  EXPECT_FLOAT_EQ(cs.xcal_spike.ca_nmda, nm / 2.0f);
  cs.xcal_spike.Defaults();
  EXPECT_EQ(cs.xcal_spike.ca_norm, 5.0f);
}

TEST(LeabraXCALSpike, SynapseStepOnSpikesAndSilence) {
  LeabraXCALSpikeConSpec cs;
  LeabraUnitSpec us;
  const XCALSpikeSpec& x = cs.xcal_spike;
  // a sender that never spikes: nmda decays by (1 - nmda_rate) a step; calcium only from
  // receiver spikes and the residual nmda
  float ss = 0.0f, s = 0.0f, m = 0.0f, nmda = 0.5f, ca = 0.0f;
  cs.C_Compute_SRAvg_spike(ss, s, m, nmda, ca, 1.0f, 0.0f, 0.0f, &us);
  EXPECT_FLOAT_EQ(nmda, 0.5f * (1.0f - x.nmda_rate));
  EXPECT_FLOAT_EQ(ca, x.ca_nmda * 0.5f + x.ca_vgcc);
  // a sender spike opens channels by k_ca / (k_ca + ca)
  float nmda2 = 0.0f, ca2 = 0.2f;
  ss = s = m = 0.0f;
  cs.C_Compute_SRAvg_spike(ss, s, m, nmda2, ca2, 0.0f, 0.0f, 1.0f, &us);
  EXPECT_FLOAT_EQ(nmda2, x.k_ca / (x.k_ca + 0.2f));
  EXPECT_FLOAT_EQ(ca2, 0.2f - 0.2f * x.ca_rate);
  // calcium below ca_off: the super-short average decays toward 0
  float ss3 = 0.4f, s3 = 0.0f, m3 = 0.0f, n3 = 0.0f, c3 = 0.05f;
  cs.C_Compute_SRAvg_spike(ss3, s3, m3, n3, c3, 0.0f, 0.0f, 0.0f, &us);
  EXPECT_FLOAT_EQ(ss3, 0.4f - 0.4f * us.act_avg.ss_dt);
  // learning from the averages: below d_thr nothing, else the XCAL function
  float dwt = 0.0f;
  cs.cur_lrate = 1.0f;
  cs.C_Compute_dWt_CtLeabraXCAL_spike(dwt, 0.0f, 0.0f, 0.5f, 0.5f);
  EXPECT_EQ(dwt, 0.0f);
  cs.C_Compute_dWt_CtLeabraXCAL_spike(dwt, 0.8f, 0.8f, 0.5f, 0.5f);
  const float srs = 0.8f * cs.xcal.s_mix + 0.8f * cs.xcal.m_mix;
  const float thr = 0.25f + 0.8f * cs.xcal.thr_m_mix;
  EXPECT_FLOAT_EQ(dwt, srs > thr * cs.xcal.d_rev ? srs - thr : srs * cs.xcal.d_rev_ratio);
}

TEST(LeabraXCALSpike, ContinuousNetworkRunsTheSynapseAcrossTrialsAndOtherRulesAreOrdinary) {
  VariantNet f;
  f.net->learn_rule = LeabraNetwork::CTLEABRA_XCAL_C;
  f.net->UpdateAfterEdit();
  LeabraXCALSpikeConSpec* cs = f.UseConSpec<LeabraXCALSpikeConSpec>(f.out_hid);
  f.BuildAll(12);
  ASSERT_EQ(cs->learn_rule, LeabraConSpec::CTLEABRA_XCAL_C);
  LeabraSendCons* sg = f.SendGp(f.hid, 0);
  ASSERT_EQ(sg->NConVars(), 10);
  for (int c = 0; c < sg->size; ++c) {
    EXPECT_EQ(sg->OwnCn(c, LeabraXCALSpikeConSpec::SRAVG_SS), 0.15f);
    EXPECT_EQ(sg->OwnCn(c, LeabraXCALSpikeConSpec::NMDA), 0.0f);
  }
  // the check wants the forced connection-level averaging and turns it on
  RecvCons* rg = f.U(f.out, 0)->recv.FastEl(0);
  f.net->ct_sravg.force_con = false;
  {
    taMsgCapture cap;
    EXPECT_FALSE(cs->CheckConfig_RecvCons(rg, false));
    EXPECT_TRUE(cap.Contains("ct_sravg.force_con")) << cap.Last();
  }
  EXPECT_TRUE(f.net->ct_sravg.force_con);
  EXPECT_TRUE(cs->CheckConfig_RecvCons(rg, true));
  // strong activity: calcium builds up and is not reset at the next trial
  f.SetActs(f.hid, 0.0f);
  f.Train(1);
  float ca_sum = 0.0f;
  for (int u = 0; u < f.hid->units.leaves; ++u) {
    LeabraSendCons* g = f.SendGp(f.hid, u);
    for (int c = 0; c < g->size; ++c) ca_sum += g->OwnCn(c, LeabraXCALSpikeConSpec::CA) + g->OwnCn(c, LeabraXCALSpikeConSpec::NMDA);
  }
  float moved = 0.0f;
  for (int c = 0; c < sg->size; ++c) moved += std::fabs(sg->OwnCn(c, LeabraXCALSpikeConSpec::SRAVG_M) - 0.15f);
  EXPECT_GT(ca_sum, 0.0f);
  EXPECT_GT(moved, 0.0f);
  const float m_before = sg->OwnCn(0, LeabraXCALSpikeConSpec::SRAVG_M);
  f.net->Trial_Init();   // no reset at trial start
  EXPECT_EQ(sg->OwnCn(0, LeabraXCALSpikeConSpec::SRAVG_M), m_before);

  // under trial XCAL the change is the ordinary one
  LeabraConSpec plain;
  plain.cur_lrate = cs->cur_lrate = 0.04f;
  plain.xcal = cs->xcal;
  cs->learn_rule = plain.learn_rule = LeabraConSpec::CTLEABRA_XCAL;
  LeabraUnit* su = f.U(f.hid, 0);
  su->avg_s = su->avg_m = 0.6f;
  std::vector<float> a, b;
  for (LeabraConSpec* spec : {static_cast<LeabraConSpec*>(cs), &plain}) {
    for (int c = 0; c < sg->size; ++c) sg->OwnCn(c, BaseCons::DWT) = 0.0f;
    spec->Compute_dWt_CtLeabraXCAL(sg, su, f.net);
    std::vector<float>& v = spec == cs ? a : b;
    for (int c = 0; c < sg->size; ++c) v.push_back(sg->OwnCn(c, BaseCons::DWT));
  }
  EXPECT_EQ(a, b);
  EXPECT_NE(a, std::vector<float>(a.size(), 0.0f));
}

TEST(LeabraXCALSpike, SimulationGraphGroupsTheRunsAndRefusesEndlessArguments) {
  LeabraXCALSpikeConSpec cs;
  DataTable* dt = new DataTable;
  taBase::Ref(dt);
  dt->NewCol(DataTable::VT_STRING, "note");   // a given table may hold other columns first
  MTRnd::GetRnd()->seed(3);
  ASSERT_TRUE(cs.GraphXCALSpikeSim(dt, nullptr, 0.0f, 40.0f, 20.0f, 100.0f, 2));
  EXPECT_EQ(dt->rows, 9);   // 3 x 3 rate pairs, the 2 runs of each averaged
  ASSERT_NE(dt->FindColName("sravg_lin"), nullptr);
  EXPECT_EQ(dt->GetValAsFloat("r_rate", 8), 40.0f);
  EXPECT_EQ(dt->GetValAsFloat("s_rate", 7), 20.0f);
  EXPECT_EQ(dt->GetValAsFloat("sravg_lin", 0), 0.0f);   // no spikes at rate 0
  EXPECT_GT(dt->GetValAsFloat("ca_avg", 8), dt->GetValAsFloat("ca_avg", 0));
  EXPECT_TRUE(dt->FindColName("r_rate")->GetUserData("X_AXIS").toBool());
  EXPECT_TRUE(dt->FindColName("srprod_s")->GetUserData("PLOT_4").toBool());
  // nothing to run: no rows
  ASSERT_TRUE(cs.GraphXCALSpikeSim(dt, nullptr, 50.0f, 10.0f, 5.0f, 100.0f, 2));
  EXPECT_EQ(dt->rows, 0);
  ASSERT_TRUE(cs.GraphXCALSpikeSim(dt, nullptr, 0.0f, 10.0f, 5.0f, 100.0f, 0));
  EXPECT_EQ(dt->rows, 0);
  struct Bad {
    float rate_min, rate_max, rate_inc, max_time;
    int reps;
  } bad[] = {{0, 150, 0, 250, 5}, {0, 150, -5, 250, 5}, {0, 150, NAN, 250, 5}, {0, 150, 5, 0, 5},
             {-10, 150, 5, 250, 5}, {0, 150, 0.001f, 250, 5}, {0, 150, 5, 250, 100000000}};
  for (const Bad& b : bad) {
    taMsgCapture cap;
    EXPECT_FALSE(cs.GraphXCALSpikeSim(dt, nullptr, b.rate_min, b.rate_max, b.rate_inc, b.max_time, b.reps))
        << b.rate_inc << " " << b.max_time << " " << b.reps;
    EXPECT_EQ(cap.errors(), 1);
  }
  {
    taMsgCapture cap;   // no table and no project to make one in
    EXPECT_FALSE(cs.GraphXCALSpikeSim(nullptr));
    EXPECT_EQ(cap.errors(), 1);
  }
  taBase::unRefDone(dt);
}
