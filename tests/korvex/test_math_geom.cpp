/*
 * Checks rotations, small vectors, grid layouts and colour rounding against results worked out by
 * hand. The quaternion tests set a rotation from angles, an axis or an array, then look at it as
 * angles, as a matrix or through a vector it turns. The tests share no state, so their order is
 * free. Results of trigonometry are compared within a tolerance, while integers and plainly copied
 * components must match exactly.
 */
#include <gtest/gtest.h>

#include "PosVector2i.h"
#include "XYNGeom.h"
#include "taColor.h"
#include "taQuaternion.h"
#include "taVector2f.h"
#include "taVector2i.h"
#include "taVector3f.h"
#include "taVector3i.h"

#include <cmath>

namespace {
void ExpectVec(const taVector3f& v, float x, float y, float z) {
  EXPECT_NEAR(v.x, x, 1e-5f);
  EXPECT_NEAR(v.y, y, 1e-5f);
  EXPECT_NEAR(v.z, z, 1e-5f);
}
}  // namespace

TEST(MathQuaternion, EulerRoundTrip) {
  // The middle angle stays within ±pi/2 and the outer ones within ±pi. Beyond that, a second
  // triple, (x + pi, pi - y, z + pi), describes the same rotation, and the round trip could not
  // return the same numbers.
  const double cases[][3] = {{0, 0, 0}, {0.3, -0.2, 1.1}, {-1.2, 0.7, -2.9}, {2.5, 1.2, 0.4}, {0, 0, M_PI / 2}};
  for (auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c[0] << " " << c[1] << " " << c[2]);
    taQuaternion q;
    q.FromEuler(c[0], c[1], c[2]);
    EXPECT_NEAR(q.Mag(), 1.0, 1e-12);
    double ex, ey, ez;
    q.ToEuler(ex, ey, ez);
    EXPECT_NEAR(ex, c[0], 1e-9);
    EXPECT_NEAR(ey, c[1], 1e-9);
    EXPECT_NEAR(ez, c[2], 1e-9);
  }
}

TEST(MathQuaternion, EulerAppliesXThenYThenZ) {
  taQuaternion q;
  q.FromEuler(0, 0, M_PI / 2);
  taVector3f v(1, 0, 0);
  q.RotateVec(v);
  ExpectVec(v, 0, 1, 0);
  // X by 90 takes y to z, then Y by 90 takes z to x
  q.FromEuler(M_PI / 2, M_PI / 2, 0);
  taVector3f w(0, 1, 0);
  q.RotateVec(w);
  ExpectVec(w, 1, 0, 0);
  // RotateEuler adds a rotation after the current one
  taQuaternion r;
  r.FromEuler(M_PI / 2, 0, 0);
  // The same two turns as above, so u ends where w did. Were the new turn put before the current
  // one, Y would leave (0,1,0) alone and X would take it to (0,0,1).
  r.RotateEuler(0, M_PI / 2, 0);
  taVector3f u(0, 1, 0);
  r.RotateVec(u);
  ExpectVec(u, 1, 0, 0);
}

TEST(MathQuaternion, OdeOrderIsWxyz) {
  // Four different values, so a swapped pair shows up. Their squares sum to 0.39, not 1, so the
  // exact matches also show that nothing is normalised on the way.
  taQuaternion q(0.5, 0.1, 0.2, 0.3);
  double dq[4];
  q.ToODE(dq);
  EXPECT_EQ(dq[0], 0.5);
  EXPECT_EQ(dq[1], 0.1);
  EXPECT_EQ(dq[2], 0.2);
  EXPECT_EQ(dq[3], 0.3);
  const double in[4] = {0.9, -0.1, 0.3, 0.2};
  taQuaternion p;
  p.FromODE(in);
  EXPECT_EQ(p.w, 0.9);
  EXPECT_EQ(p.x, -0.1);
  EXPECT_EQ(p.z, 0.2);
}

TEST(MathQuaternion, AxisAngleDivideAndMatrix) {
  taQuaternion q;
  q.FromAxisAngle(0, 2, 0, 0.7);   // the axis need not be unit length
  taAxisAngle aa;
  q.ToAxisAngle(aa);
  EXPECT_NEAR(aa.x, 0.0f, 1e-6f);
  EXPECT_NEAR(aa.y, 1.0f, 1e-6f);
  EXPECT_NEAR(aa.rot, 0.7f, 1e-6f);
  taQuaternion one = q / q;
  EXPECT_NEAR(one.w, 1.0, 1e-12);
  EXPECT_NEAR(one.x * one.x + one.y * one.y + one.z * one.z, 0.0, 1e-20);
  float m[9];
  q.FromEuler(0.4, -0.3, 1.2);
  q.ToRotMatrix(m);
  taVector3f v(0.3f, -1.0f, 2.0f);
  // The matrix lies row by row: m[0] to m[2] make the new x. Read by columns it would give the
  // inverse rotation. The product is taken first because RotateVec changes v in place.
  taVector3f mv(m[0] * v.x + m[1] * v.y + m[2] * v.z, m[3] * v.x + m[4] * v.y + m[5] * v.z,
                m[6] * v.x + m[7] * v.y + m[8] * v.z);
  q.RotateVec(v);
  ExpectVec(v, mv.x, mv.y, mv.z);
  taQuaternion zero(0, 0, 0, 0);
  zero.Normalize();   // no division by zero: falls back to identity
  EXPECT_EQ(zero.w, 1.0);
}

TEST(MathVector, IntGridOperations) {
  taVector2i g(4, 4);
  taVector2i p(-1, 5);
  // On a 4 by 4 grid -1 wraps to 3 and 5 to 1, while Clip below moves -2 to 0 and 9 to 3. The
  // return value tells whether the point had to move.
  EXPECT_TRUE(p.Wrap(g));
  EXPECT_EQ(p, taVector2i(3, 1));
  taVector2i c(-2, 9);
  EXPECT_TRUE(c.Clip(g));
  EXPECT_EQ(c, taVector2i(0, 3));
  taVector2i in(1, 2);
  EXPECT_FALSE(in.Clip(g));
  EXPECT_FALSE(in.WrapHalf(g));
  taVector2i h(-1, 5);
  EXPECT_TRUE(h.WrapHalf(g));
  EXPECT_EQ(h, taVector2i(3, 1));
  taVector2i fit;
  // 3 by 3 holds just 9, so a column is added: 4 by 3 has room for 10.
  fit.FitN(10);
  EXPECT_EQ(fit, taVector2i(4, 3));
  EXPECT_EQ(taVector2i(6, 4) / taVector2i(0, 2), taVector2i(0, 2));   // no trap on 0
  taVector2i t;
  t = taVector2f(-1.7f, 2.9f);   // truncation toward 0
  EXPECT_EQ(t, taVector2i(-1, 2));
  EXPECT_EQ((taVector2i(1, 2) + taVector2i(3, 4)) * 2, taVector2i(8, 12));
  EXPECT_NEAR(taVector2i(0, 0).Dist(taVector2i(3, 4)), 5.0f, 1e-6f);
}

TEST(MathVector, FloatVectorAlgebra) {
  taVector3f a(1, 0, 0), b(0, 1, 0);
  taVector3f c = a.Cross(b);
  ExpectVec(c, 0, 0, 1);
  EXPECT_EQ(a.Dot(b), 0.0f);
  taVector3f v(3, 0, 4);
  // Returns the length from before the scaling, 5 for (3,0,4). A zero vector gives 0 and stays as
  // it is, with no division by zero.
  EXPECT_FLOAT_EQ(v.MagNorm(), 5.0f);
  ExpectVec(v, 0.6f, 0, 0.8f);
  taVector3f zero;
  EXPECT_EQ(zero.MagNorm(), 0.0f);
  EXPECT_EQ(zero.x, 0.0f);
  // A negative coordinate is raised to 0 on construction.
  PosVector2i pv(-3, 2);
  EXPECT_EQ(pv.x, 0);
  EXPECT_EQ(pv.y, 2);
}

TEST(MathXYNGeom, CountFollowsLayout) {
  XYNGeom g;
  EXPECT_EQ(g.n, 1);
  g.x = 3;
  g.y = 4;
  g.UpdateAfterEdit_NoGui();
  EXPECT_EQ(g.n, 12);
  EXPECT_FALSE(g.n_not_xy);
  // With the flag set, n may be smaller than x * y: 10 units stay 10 in a layout of 12.
  g.n_not_xy = true;
  g.n = 10;
  g.UpdateAfterEdit_NoGui();
  EXPECT_EQ(g.n, 10);
  EXPECT_TRUE(g.n_not_xy);
  // x stays 3 and y grows to 7, since 3 * 6 = 18 is too few and 3 * 7 = 21 holds 20.
  g.n = 20;   // more than fits: the layout grows to hold them
  g.UpdateAfterEdit_NoGui();
  EXPECT_EQ(g.x, 3);
  EXPECT_EQ(g.y, 7);
  EXPECT_EQ(g.n, 20);
  g = taVector2i(5, 2);
  EXPECT_EQ(g.n, 10);
  EXPECT_FALSE(g.n_not_xy);
}

TEST(MathColor, QuantizeToEightBitLevels) {
  // 0.5 * 255 = 127.5 rounds up to level 128, and values outside 0 to 1 are clipped to the nearer
  // end.
  taColor c(0.2f, 0.5f, 1.3f, -0.1f);
  c.QuantizeFloats();
  EXPECT_FLOAT_EQ(c.r, 51.0f / 255.0f);
  EXPECT_FLOAT_EQ(c.g, 128.0f / 255.0f);
  EXPECT_EQ(c.b, 1.0f);
  EXPECT_EQ(c.a, 0.0f);
  EXPECT_FALSE(c.no_a);
}
