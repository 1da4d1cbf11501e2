// The unit spec's graphs of its functions, into given tables, and the exponential timing.

#include <gtest/gtest.h>

#include "DataTable.h"
#include "leabra_fixture.h"
#include "taMsgSink.h"

TEST(LeabraUnitGraphs, SpikeAlphaRowsByForm) {
  LeabraUnitSpec us;
  DataTable dt;
  // The 23 rows are 21 time steps (0 to 20), a closing zero at time 21, and a last row holding the
  // sum of the conductances.
  us.GraphSpikeAlphaFun(&dt);   // rise 0, decay 5, window 3: the recursive form
  ASSERT_EQ(dt.rows, 23);
  float g = 0.0f, sum = 0.0f;
  for (int t = 0; t < 21; ++t) {
    // The decay takes a fifth of the old g, before the new input is added. With an input of 1 per
    // step, g would run 1, 1.8, 2.44, and then 1.952 once the window of three steps is over.
    g = g + (t < 3 ? us.spike.gg_decay / 3.0f : 0.0f) - g / 5.0f;
    sum += g;
    EXPECT_FLOAT_EQ(dt.GetValAsFloat("conductance", t), g) << t;
  }
  EXPECT_EQ(dt.GetValAsFloat("time_fm_spike", 21), 21.0f);
  EXPECT_EQ(dt.GetValAsFloat("conductance", 21), 0.0f);
  EXPECT_FLOAT_EQ(dt.GetValAsFloat("conductance", 22), sum);
  // The same table is used again; 6 rows rather than 29 show that the earlier rows were replaced.
  us.GraphSpikeAlphaFun(&dt, true);   // the alpha function at t = 0..3
  ASSERT_EQ(dt.rows, 6);
  for (int t = 0; t <= 3; ++t) EXPECT_FLOAT_EQ(dt.GetValAsFloat("conductance", t), us.spike.ComputeAlpha((float)t));
  // Without decay the function is a single pulse: the full gain at time 0 and nothing afterwards.
  us.spike.decay = 0.0f;
  EXPECT_EQ(us.spike.ComputeAlpha(0.0f), us.spike.g_gain);
  EXPECT_EQ(us.spike.ComputeAlpha(1.0f), 0.0f);
}

TEST(LeabraUnitGraphs, PotentialAndActivationCurves) {
  LeabraFixture f;
  Layer* l = f.AddLayer("l", 1);
  f.BuildAll();
  LeabraUnitSpec* us = LeabraUnitSpec::FromSpec(l->GetUnitSpec());
  DataTable dt;
  us->GraphVmFun(&dt, 0.5f, 0.0f, 1.0f, 0.25f);
  ASSERT_EQ(dt.rows, 5);
  const float x = 0.5f;
  // The equilibrium potential is the mean of the reversal potentials weighted by their
  // conductances. Row 2 is the excitation 0 + 2 * 0.25 = 0.5.
  const float vm = (0.5f * us->g_bar.i * us->e_rev.i + x * us->g_bar.e * us->e_rev.e + us->g_bar.l * us->e_rev.l) /
                   (0.5f * us->g_bar.i + x * us->g_bar.e + us->g_bar.l);
  EXPECT_FLOAT_EQ(dt.GetValAsFloat("Vm", 2), vm);
  DataTable an;
  // Both ends of the range get a row, so 0 to 1 in steps of 0.1 makes 11.
  us->GraphActFmNetFun(&an, 0.5f, 0.0f, 1.0f, 0.1f);
  ASSERT_EQ(an.rows, 11);
  EXPECT_EQ(an.GetValAsFloat("Act", 0), 0.0f);      // well below threshold
  EXPECT_GT(an.GetValAsFloat("Act", 10), 0.9f);      // far above
  EXPECT_FLOAT_EQ(an.GetValAsFloat("Linear", 10), 1.0f);
  // act from vm needs the non-gelin function
  taMsgCapture cap;
  DataTable av;
  us->GraphActFmVmFun(&av);
  EXPECT_TRUE(cap.Last().contains("Use GraphActFmNetFun instead")) << cap.Last();
  EXPECT_EQ(av.rows, 0);
  us->act.gelin = false;
  us->UpdateAfterEdit();
  // Three points, with the threshold in the middle, so the first and last activations lie on
  // either side of it.
  us->GraphActFmVmFun(&av, us->act.thr - 0.1f, us->act.thr + 0.1f, 0.1f);
  ASSERT_EQ(av.rows, 3);
  EXPECT_LT(av.GetValAsFloat("Act", 0), av.GetValAsFloat("Act", 2));
}

TEST(LeabraUnitGraphs, TimeExpReportsItsRun) {
  LeabraUnitSpec us;
  taMsgCapture cap;
  // The time used varies from run to run, so only the fixed parts of the message are matched.
  us.TimeExp(5, 1000);
  EXPECT_TRUE(cap.Last().contains("mode: 5 float exp_fast seconds used: ")) << cap.Last();
  EXPECT_TRUE(cap.Last().contains(" fsum: ")) << cap.Last();
}
