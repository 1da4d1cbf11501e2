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
