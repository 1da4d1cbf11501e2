// k-winners-take-all inhibition of filter outputs.
#include <gtest/gtest.h>

#include "V1KwtaSpec.h"
#include "taMsgSink.h"

TEST(V1Kwta, ThresholdFormulas) {
  V1KwtaSpec k;
  EXPECT_NEAR(k.Compute_EThresh(0.5f), 0.4f * 0.5f + 0.04f, 1e-6);
  EXPECT_NEAR(k.Compute_IThresh(0.3f), 2.5f * 0.3f - 0.1f, 1e-6);
  k.mode = V1KwtaSpec::OFF;
  k.UpdateAfterEdit();
  EXPECT_FALSE(k.on);
  EXPECT_EQ(k.mode, V1KwtaSpec::NOT_LOADED);
  k.mode = V1KwtaSpec::KWTA;
  k.UpdateAfterEdit();
  EXPECT_TRUE(k.on);
}

TEST(V1Kwta, ZeroInputSettlesAtOnce) {
  V1KwtaSpec k;
  float_Matrix in, out, gci;
  in.SetGeom(4, 4, 2, 5, 5);
  in.InitVals(0.0f);
  out.SetGeomN(in.geom);
  out.InitVals(0.3f);
  ASSERT_TRUE(k.Compute_Inhib(in, out, gci));
  EXPECT_EQ(k.cycle, 1);
  EXPECT_EQ(k.max_da, 0.0f);
  for (int i = 0; i < out.size; ++i) ASSERT_EQ(out.el[i], 0.0f);
  EXPECT_EQ(gci.dims(), 3);
  EXPECT_EQ(gci.dim(2), 4);
}

TEST(V1Kwta, RefusalsLeaveOutputsUntouched) {
  V1KwtaSpec k;
  float_Matrix in3, out, gci;
  in3.SetGeom(3, 4, 2, 5);
  out.SetGeom(3, 4, 2, 5);
  out.InitVals(0.25f);
  {
    taMsgCapture cap;
    EXPECT_FALSE(k.Compute_Inhib(in3, out, gci));
    EXPECT_TRUE(cap.Contains("input matrix must have 4 dimensions: gp x,y, outer (image) x,y"));
  }
  float_Matrix in4, out4;
  in4.SetGeom(4, 2, 2, 2, 2);
  in4.InitVals(1.0f);
  out4.SetGeom(4, 2, 2, 2, 3);   // another shape than the input
  out4.InitVals(0.25f);
  {
    taMsgCapture cap;
    EXPECT_FALSE(k.Compute_Inhib(in4, out4, gci));
  }
  k.on = false;
  out4.SetGeomN(in4.geom);
  out4.InitVals(0.25f);
  EXPECT_FALSE(k.Compute_Inhib(in4, out4, gci));
  for (float* o : {out.el, out4.el}) EXPECT_EQ(o[0], 0.25f);
}

TEST(V1Kwta, OneCycleAndStrongestFeatureWins) {
  V1KwtaSpec k;
  k.n_cyc = 1;
  float_Matrix in, out, gci;
  in.SetGeom(4, 4, 1, 1, 1);
  const float v[4] = {0.9f, 0.3f, 0.2f, 0.1f};
  in.InitFromArray(v, 4);
  out.SetGeomN(in.geom);
  ASSERT_TRUE(k.Compute_Inhib(in, out, gci));
  EXPECT_EQ(k.cycle, 1);
  const float gi = gci.el[0];
  for (int u = 0; u < 4; ++u)
    EXPECT_NEAR(out.el[u], k.act_dt * k.NXX1(v[u] * k.g_bar_e - k.Compute_EThresh(gi)), 1e-6);
  k.n_cyc = 20;
  ASSERT_TRUE(k.Compute_Inhib(in, out, gci));
  EXPECT_GT(out.el[0], 0.1f);
  EXPECT_LT(out.el[3], 1e-4f);
}

// The settling pass runs eight units at a time; every unit must get the bits of the plain
// per-unit formulas, in every region of the lookup (below it, inside, past its end) and for
// groups that are not a multiple of eight units.
TEST(V1Kwta, VectorPassEqualsThePerUnitFormulas) {
  for (int ux : {4, 3}) {
    for (bool extra : {false, true}) {
      SCOPED_TRACE(testing::Message() << "units " << ux * 2 << (extra ? " extra" : ""));
      V1KwtaSpec k;
      float_Matrix in, out, gci, ex;
      in.SetGeom(4, ux, 2, 7, 5);
      for (int i = 0; i < in.size; ++i) in.el[i] = i % 7 == 0 ? 40.0f + 0.1f * (float)(i % 5) : 0.05f * (float)((i * 37) % 41) - 0.3f;  // past the table, inside, below
      ex.SetGeomN(in.geom);
      for (int i = 0; i < ex.size; ++i) ex.el[i] = 0.04f * (float)((i * 13) % 29);
      out.SetGeomN(in.geom);
      ASSERT_TRUE(extra ? k.Compute_Inhib_Extra(in, out, gci, ex) : k.Compute_Inhib(in, out, gci));
      const int cycles = k.cycle;
      // replay with the plain formulas: same FFFB pass, then every unit through NXX1
      V1KwtaSpec r;
      float_Matrix act, g2;
      act.SetGeomN(in.geom);
      act.InitVals(0.0f);
      g2.SetGeom(3, 7, 5, 4);
      g2.InitVals(0.0f);
      const int nu = ux * 2;
      for (r.cycle = 0; r.cycle < cycles; ++r.cycle) {
        r.Compute_FFFB(in, act, g2);
        for (int g = 0; g < 35; ++g)
          for (int u = g * nu; u < (g + 1) * nu; ++u) {
            const float gi = extra ? std::max(g2.el[g], r.gi * r.FFInhib(ex.el[u])) : g2.el[g];
            const float nw = r.NXX1(in.el[u] * r.g_bar_e - r.Compute_EThresh(gi));
            act.el[u] = r.act_dt * nw + (1.0f - r.act_dt) * act.el[u];
          }
      }
      for (int i = 0; i < out.size; ++i) ASSERT_EQ(out.el[i], act.el[i]) << "unit " << i;
    }
  }
}
