// Two-axis Euler conventions of taQuaternion, and XYNGeom's third coordinate from older files.
#include <gtest/gtest.h>

#include "DumpFile.h"
#include "XYNGeom.h"
#include "taMsgSink.h"
#include "taQuaternion.h"

#include <cmath>
#include <sstream>

namespace {

const double kPi = 3.14159265358979323846;

void ExpectVec(const taVector3f& v, float x, float y, float z, float tol = 1e-5f) {
  EXPECT_NEAR(v.x, x, tol);
  EXPECT_NEAR(v.y, y, tol);
  EXPECT_NEAR(v.z, z, tol);
}

// Compares matrices and not components, because q and -q are the same rotation and would differ in
// every nonzero component.
void ExpectSameRotation(const taQuaternion& a, const taQuaternion& b) {
  float ma[9], mb[9];
  a.ToRotMatrix(ma);
  b.ToRotMatrix(mb);
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(ma[i], mb[i], 1e-5) << i;
}

}  // namespace

TEST(QuaternionEuler, TwoAxisAnglesTurnAboutFixedAxesInOrder) {
  taQuaternion q;
  taVector3f v(1, 0, 0);
  // The angles are given in the order in which they act, each about an axis that stays fixed in
  // space.
  q.FromEulerZXZ(kPi / 2, kPi / 2, 0);   // Z: (1,0,0) -> (0,1,0); then X: -> (0,0,1)
  q.RotateVec(v);
  ExpectVec(v, 0, 0, 1);
  v.Set(0, 1, 0);
  q.FromEulerZXZ(0, kPi / 2, kPi / 2);   // X: (0,1,0) -> (0,0,1); Z leaves it
  q.RotateVec(v);
  ExpectVec(v, 0, 0, 1);
  v.Set(0, 0, 1);
  q.FromEulerYXY(kPi / 2, 0, 0);         // Y: (0,0,1) -> (1,0,0)
  q.RotateVec(v);
  ExpectVec(v, 1, 0, 0);
  v.Set(0, 0, 1);
  q.FromEulerYXY(0, kPi / 2, kPi / 2);   // X: (0,0,1) -> (0,-1,0); Y leaves it
  q.RotateVec(v);
  ExpectVec(v, 0, -1, 0);
}

TEST(QuaternionEuler, MatricesAreTheProductsOfAxisRotations) {
  // Rz(al) Rx(be) Rz(ga) and Ry(ga) Rx(be) Ry(al), written out element by element
  const double al = 0.3, be = 1.1, ga = -0.7;
  const double sa = std::sin(al), ca = std::cos(al), sb = std::sin(be), cb = std::cos(be);
  const double sg = std::sin(ga), cg = std::cos(ga);
  // Both products are built from the same four sums d, e, f and g; they just land in different
  // cells. For example f = cb ca sg + cg sa is row 1, column 0 of ZXZ and row 0, column 2 of YXY.
  const double d = cg * ca - cb * sa * sg, e = -sg * ca - cb * sa * cg;
  const double f = cb * ca * sg + cg * sa, g = cb * ca * cg - sg * sa;
  const double zxz[9] = {d, e, sb * sa, f, g, -sb * ca, sg * sb, cg * sb, cb};
  const double yxy[9] = {d, sg * sb, f, sb * sa, cb, -sb * ca, e, cg * sb, g};
  taQuaternion q;
  float m[9];
  // The rightmost factor acts first, so ga leads here. In the YXY product al stands rightmost and
  // leads instead.
  q.FromEulerZXZ(ga, be, al);
  q.ToRotMatrix(m);
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(m[i], zxz[i], 1e-6) << "ZXZ " << i;
  q.FromEulerYXY(al, be, ga);
  q.ToRotMatrix(m);
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(m[i], yxy[i], 1e-6) << "YXY " << i;
}

TEST(QuaternionEuler, ToEulerVecGivesTheAnglesOutermostFirst) {
  // The middle angles lie strictly between 0 and pi and the outer ones within ±pi. The triple (a +
  // pi, -b, g + pi) is the same rotation, so a negative middle angle would not come back as given.
  struct Case { double a, b, g; } cases[] = {{0.3, 1.1, -0.7}, {-2.5, 0.2, 3.0}, {1.0, 2.9, 0.0}, {0, 0.5, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " " << c.b << " " << c.g);
    taQuaternion q, back;
    taVector3f e;
    q.FromEulerZXZ(c.a, c.b, c.g);
    q.ToEulerVecZXZ(e);
    // e.x holds the turn applied last and e.z the one applied first, the reverse of the argument
    // order.
    ExpectVec(e, (float)c.g, (float)c.b, (float)c.a);
    q.FromEulerYXY(c.a, c.b, c.g);
    q.ToEulerVecYXY(e);
    ExpectVec(e, (float)c.g, (float)c.b, (float)c.a);
  }
  // the middle angle 0 or pi: only the outer angles' sum or difference is defined
  for (double b : {0.0, kPi}) {
    SCOPED_TRACE(b);
    taQuaternion q, back;
    taVector3f e;
    // With b = 0 the two Z turns merge into one of 0.4 + 0.5 = 0.9; with b = pi just their
    // difference counts, 0.5 - 0.4 = 0.1. The first angle is reported as exactly 0 and e.x carries
    // the rest, so 0.4 and 0.5 can't be recovered.
    q.FromEulerZXZ(0.4, b, 0.5);
    q.ToEulerVecZXZ(e);
    EXPECT_NEAR(e.y, b, 1e-5);
    EXPECT_EQ(e.z, 0.0f);
    // Fed back in reverse, as e.z is the first turn. The rotations are compared, since the angles
    // themselves differ from the ones put in.
    back.FromEulerZXZ(e.z, e.y, e.x);
    ExpectSameRotation(q, back);
    q.FromEulerYXY(0.4, b, 0.5);
    q.ToEulerVecYXY(e);
    EXPECT_EQ(e.z, 0.0f);
    back.FromEulerYXY(e.z, e.y, e.x);
    ExpectSameRotation(q, back);
  }
}

TEST(QuaternionEuler, RotateEulerAddsAfterTheCurrentRotation) {
  taQuaternion q, want, r;
  // With both outer angles 0 this is a plain X turn by 0.6, the same as r below.
  q.RotateEulerZXZ(0, 0.6, 0);
  q.RotateEulerZXZ(-0.7, 1.1, 0.3);
  want.FromEulerZXZ(-0.7, 1.1, 0.3);
  r.FromAxisAngle(1, 0, 0, 0.6);
  // In a product the right factor acts first, so want * r means r and then want. The reversed
  // product would be a different rotation.
  ExpectSameRotation(q, want * r);
  // RotateEuler adds to what is there, so the ZXZ result must be cleared before the YXY half.
  q.SetIdentity();
  q.RotateEulerYXY(0, -0.6, 0);
  q.RotateEulerYXY(0.3, 1.1, -0.7);
  want.FromEulerYXY(0.3, 1.1, -0.7);
  r.FromAxisAngle(1, 0, 0, -0.6);
  ExpectSameRotation(q, want * r);
}

TEST(XYNGeomOldFiles, ThirdCoordinateLoadsAndIsSavedOnlyWhenSet) {
  XYNGeom g;
  taMsgCapture cap;
  // n is 5 * 2 = 10 and not 40: z takes no part in the count.
  const taString old_rec = "XYNGeom {\n  x = 5;\n  y = 2;\n  z = 4;\n  n = 10;\n  n_not_xy = false;\n};\n";
  ASSERT_TRUE(DumpFile::LoadText(old_rec, &g, "old.proj"));
  // No message may appear, which shows that z is a known member and not a skipped one.
  EXPECT_EQ(cap.warnings() + cap.errors(), 0) << cap.Last();
  EXPECT_EQ(g.z, 4);
  EXPECT_EQ(g.n, 10);
  XYNGeom c(g);
  EXPECT_EQ(c.z, 4);

  std::ostringstream with_z;
  DumpFile::Save(with_z, &g);
  EXPECT_NE(with_z.str().find("z = 4;"), std::string::npos) << with_z.str();
  // Zero stands for "not set", so the second save must leave the line out altogether.
  g.z = 0;
  std::ostringstream no_z;
  DumpFile::Save(no_z, &g);
  EXPECT_EQ(no_z.str().find("z ="), std::string::npos) << no_z.str();
  // the update leaves it alone; the owner converts it
  g.z = 3;
  g.UpdateAfterEdit();
  EXPECT_EQ(g.z, 3);
}
