// Gabor filter objects: the kernel's centre, rotation and scale, the motion kernel's two
// forms, parameters by name, the fitter's distance, and the kernel tables.
#include <gtest/gtest.h>

#include "DataTable.h"
#include "GaborFitter.h"
#include "MotionGaborFilter.h"
#include "taMath_float.h"

#include <cmath>

TEST(GaborFilter, KernelIsCentredTurnedAndScaledByItsParameters) {
  GaborFilter g;
  g.UpdateFilter();
  ASSERT_EQ(g.filter.dim(0), 2);
  EXPECT_FLOAT_EQ(g.filter.FastEl2d(1, 1), 1.0f);   // r = 0, phase 0: amp
  g.phase = taMath_float::pi / 2.0f;
  g.amp = 3.0f;
  EXPECT_NEAR(g.Eval(1, 1), 0.0f, 1e-6);

  // a 21 x 21 kernel centred at (10, 10): the peak at the centre, the wave along the normal
  // of the angle, the envelope's sigmas along and across it
  g.x_size = g.y_size = 21;
  g.ctr_x = g.ctr_y = 10.0f;
  g.phase = 0.0f;
  g.amp = 1.0f;
  g.freq = 0.8f;
  g.length = 6.0f;
  g.width = 3.0f;
  for (float ang : {0.0f, 0.7f, 1.5708f}) {
    SCOPED_TRACE(ang);
    g.angle = ang;
    g.UpdateFilter();
    int idx;
    taMath_float::vec_max(&g.filter, idx);
    EXPECT_EQ(idx, 10 + 21 * 10);
    // along the angle the wave does not change: only the envelope (length)
    const float ax = std::cos(ang), ay = std::sin(ang);
    EXPECT_NEAR(g.Eval(10 + 4 * ax, 10 + 4 * ay), std::exp(-0.5f * 16.0f / 36.0f), 1e-5);
    // across it: envelope (width) times the wave
    const float nx = -std::sin(ang), ny = std::cos(ang);
    EXPECT_NEAR(g.Eval(10 + 2 * nx, 10 + 2 * ny), std::exp(-0.5f * 4.0f / 9.0f) * std::cos(0.8f * 2.0f), 1e-5);
  }
  EXPECT_EQ(g.GetParam(GaborFilter::LENGTH), 6.0f);
  taString s;
  EXPECT_TRUE(g.PrintParams(s).contains("length: 6"));
}

TEST(GaborFilter, FitterDistanceIsZeroForACopyAndGrowsWithEachParameter) {
  GaborFitter a;
  a.UpdateFilter();
  GaborFilter b;
  b.Copy(a);
  EXPECT_EQ(a.ParamDist(b), 0.0f);
  b.amp = 4.0f;
  EXPECT_FLOAT_EQ(a.ParamDist(b), 3.0f);
  float last = a.ParamDist(b);
  float* params[] = {&b.ctr_x, &b.ctr_y, &b.angle, &b.phase, &b.freq, &b.length, &b.width};
  for (float* p : params) {
    *p += 1.0f;
    const float d = a.ParamDist(b);
    EXPECT_GT(d, last);
    last = d;
  }
  EXPECT_FLOAT_EQ(last, std::sqrt(9.0f + 7.0f));
  EXPECT_EQ(b.filter.el[0], 0.0f);   // the kernel is not copied
}

TEST(MotionGaborFilter, TravellingAndSpaceTimeForms) {
  MotionGaborFilter m;
  GaborFilter g;
  for (GaborFilter* p : {&g}) {
    p->ctr_x = m.ctr_x;
    p->ctr_y = m.ctr_y;
    p->angle = m.spat_angle = 0.4f;
    p->freq = m.freq;
    p->length = m.length;
    p->width = m.width;
  }
  // at t = ctr_t the travelling form is the spatial Gabor; a frame later the pattern has
  // moved by freq_t along the wave direction
  EXPECT_FLOAT_EQ(m.Eval(1.0f, 3.0f, m.ctr_t), g.Eval(1.0f, 3.0f));
  const float nx = -std::sin(0.4f), ny = std::cos(0.4f);
  const float px = m.ctr_x + 0.5f * nx, py = m.ctr_y + 0.5f * ny;
  EXPECT_NEAR(m.Eval(px, py, m.ctr_t + 1.0f), m.Eval(px + m.freq_t * nx, py + m.freq_t * ny, m.ctr_t), 1e-5);
  // the space-time form has an envelope in time
  m.use_3d_gabors = true;
  EXPECT_FLOAT_EQ(m.Eval(m.ctr_x, m.ctr_y, m.ctr_t), 1.0f);
  const float tt = 2.0f * m.time_angle;
  EXPECT_NEAR(m.Eval(m.ctr_x, m.ctr_y, m.ctr_t + 2.0f),
              std::exp(-0.5f * tt * tt / (m.width_t * m.width_t)) * std::cos(m.freq_t * tt), 1e-5);
  EXPECT_EQ(m.GetParam(MotionGaborFilter::SPAT_ANGLE), 0.4f);
  EXPECT_EQ(m.GetParam(MotionGaborFilter::TIME_ANGLE), 1.0f);

  DataTable graph;
  m.GraphFilter(&graph);
  EXPECT_EQ(graph.rows, 48);
  DataTable grid;
  { int i0; grid.FindMakeColName("Extra", i0, taBase::VT_FLOAT); }
  m.GridFilter(&grid, true);
  EXPECT_EQ(grid.rows, 1);
  EXPECT_EQ(grid.cols(), 1);   // the whole table is cleared
  DataTable g2;
  int idx;
  g2.FindMakeColName("Extra", idx, taBase::VT_FLOAT);
  g.GridFilter(&g2, true);
  g.GridFilter(&g2, true);
  EXPECT_EQ(g2.rows, 1);
  EXPECT_EQ(g2.cols(), 2);   // rows only: the extra column stays
}
