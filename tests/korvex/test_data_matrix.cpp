// Matrices: geometry index math, resizing, safe access, slices and the text form.
#include <gtest/gtest.h>

#include "String_Matrix.h"
#include "double_Matrix.h"
#include "float_Matrix.h"
#include "int_Matrix.h"
#include "taMatrixPtr.h"
#include "taMisc.h"
#include "taMsgSink.h"

TEST(DataMatrix, IndexMathInnermostFastest) {
  MatrixGeom g;
  ASSERT_TRUE(g.SetGeom(3, 2, 3, 4));
  EXPECT_EQ(g.Product(), 24);
  struct Case { int d0, d1, d2, idx; } cases[] = {
      {0, 0, 0, 0}, {1, 0, 0, 1}, {0, 1, 0, 2}, {0, 0, 1, 6}, {1, 2, 3, 23},
      {2, 0, 0, -1}, {0, 3, 0, -1}, {0, 0, 4, -1}, {-1, 0, 0, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.d0 << "," << c.d1 << "," << c.d2);
    EXPECT_EQ(g.IndexFmDims(c.d0, c.d1, c.d2), c.idx);
    if (c.idx >= 0) {
      MatrixGeom pos;
      ASSERT_TRUE(g.DimsFmIndex(c.idx, pos));
      EXPECT_EQ(pos.dim(0), c.d0);
      EXPECT_EQ(pos.dim(1), c.d1);
      EXPECT_EQ(pos.dim(2), c.d2);
    }
  }
  // a position in a dimension the geometry lacks must be 0
  EXPECT_EQ(g.IndexFmDims(0, 0, 0, 1), -1);
  EXPECT_EQ(g.dim(5), 0);
  MatrixGeom none;
  EXPECT_EQ(none.Product(), 0);

  float_Matrix m;
  ASSERT_TRUE(m.SetGeom(4, 2, 3, 4, 2));
  for (int i = 0; i < m.size; ++i) m.FastEl_Flat(i) = (float)i;
  EXPECT_EQ(m.FastEl2d(1, 2), m.el[m.SafeElIndex(1, 2)]);
  EXPECT_EQ(m.FastEl3d(1, 2, 3), 23.0f);
  EXPECT_EQ(m.FastEl4d(1, 2, 3, 1), 47.0f);
  EXPECT_EQ(m.Frames(), 2);
  EXPECT_EQ(m.FrameSize(), 24);

  MatrixGeom txt;
  ASSERT_TRUE(txt.FromString("[5,1,7]"));
  EXPECT_EQ(txt.ToString(), "[5,1,7]");
  EXPECT_FALSE(txt.FromString("[5,x]"));
}

TEST(DataMatrix, ResizeKeepsValuesAndRejectsBadGeometry) {
  int_Matrix m;
  ASSERT_TRUE(m.SetGeom(2, 3, 2));
  for (int i = 0; i < 6; ++i) m.FastEl_Flat(i) = i + 1;
  ASSERT_TRUE(m.EnforceFrames(4));
  EXPECT_EQ(m.size, 12);
  EXPECT_EQ(m.SafeEl(2, 1), 6);
  EXPECT_EQ(m.SafeEl(0, 3), 0);   // new frames are zero
  ASSERT_TRUE(m.RemoveFrames(0, 1));
  EXPECT_EQ(m.Frames(), 3);
  EXPECT_EQ(m.SafeEl(0, 0), 4);
  ASSERT_TRUE(m.InsertFrames(0, 1));
  EXPECT_EQ(m.SafeEl(0, 0), 0);
  EXPECT_EQ(m.SafeEl(0, 1), 4);

  taMsgCapture cap;
  EXPECT_FALSE(m.SetGeom(2, 3, -1));
  EXPECT_FALSE(m.SetGeom(9, 1, 1));
  EXPECT_FALSE(m.SetGeom(2, 100000, 100000));   // more elements than can be addressed
  EXPECT_FALSE(m.RemoveFrames(3, 5));
  EXPECT_EQ(cap.errors(), 4);
  EXPECT_EQ(m.size, 12);
  EXPECT_EQ(m.dim(0), 3);
}

TEST(DataMatrix, SafeAccessInitValsAndFind) {
  double_Matrix m;
  m.SetGeom(2, 2, 2);
  m.InitVals(1.5);
  EXPECT_EQ(m.SafeEl(1, 1), 1.5);
  EXPECT_EQ(m.SafeEl(2, 0), 0.0);                  // out of range reads 0
  EXPECT_FALSE(m.SafeElAsVar_Flat(4).isValid());
  EXPECT_FALSE(m.Set(9.0, 0, 2));                  // out of range writes are ignored
  EXPECT_FALSE(m.SetFmVar_Flat(Variant(2.0), -1));
  EXPECT_TRUE(m.SetFmVar(Variant(7), 1, 0));
  EXPECT_EQ(m.FindVal_Flat(Variant(7.0)), 1);
  EXPECT_EQ(m.FindVal_Flat(Variant(7.0), 2), -1);
  EXPECT_EQ(m.FindVal_Flat(Variant("1.5"), 2), 2);

  String_Matrix s;
  s.SetGeom(2, 2, 2);
  s.Set("b", 1, 1);
  EXPECT_EQ(s.FindVal_Flat(Variant("b")), 3);
  EXPECT_EQ(s.SafeElAsStr(1, 1), "b");
  EXPECT_FALSE(m.SetFmStr_Flat("abc", 0));         // not a number: rejected, unchanged
  EXPECT_EQ(m.SafeEl_Flat(0), 1.5);
}

TEST(DataMatrix, SlicesShareDataAndFollowTheParent) {
  float_Matrix* m = new float_Matrix;
  taMatrixPtr hold(m);
  m->SetGeom(2, 3, 2);
  taMatrixPtr fr(m->GetFrameSlice(-1));
  ASSERT_TRUE(fr);
  EXPECT_EQ(fr->dims(), 1);
  EXPECT_EQ(fr->size, 3);
  fr->SetFmVar_Flat(Variant(4.0f), 2);
  EXPECT_EQ(m->FastEl2d(2, 1), 4.0f);
  // growing the parent moves its storage: the slice follows
  ASSERT_TRUE(m->EnforceFrames(1000));
  fr->SetFmVar_Flat(Variant(5.0f), 0);
  EXPECT_EQ(m->FastEl2d(0, 1), 5.0f);
  EXPECT_EQ(fr->SafeElAsFloat_Flat(2), 4.0f);
  {
    taMsgCapture cap;
    EXPECT_FALSE(fr->SetGeom(1, 10));
    EXPECT_EQ(cap.errors(), 1);
  }
  // the slice keeps its parent alive
  hold = nullptr;
  EXPECT_EQ(fr->SafeElAsFloat_Flat(0), 5.0f);
  taMatrix* par = fr->slicePar();
  ASSERT_NE(par, nullptr);
  // shrinking below the slice leaves it empty, not dangling
  par->EnforceFrames(1);
  EXPECT_EQ(fr->size, 0);
  EXPECT_FALSE(fr->SafeElAsVar_Flat(0).isValid());
}

// a matrix nobody holds (on the stack, or a member its owner did not register) is not its
// slices' to free: releasing a slice leaves it intact, and when it goes first they go empty
TEST(DataMatrix, SlicesOfUnheldMatricesLeaveThemAlone) {
  float_Matrix m;
  m.SetGeom(2, 3, 2);
  {
    taMatrixPtr fr(m.GetFrameSlice(1));
    ASSERT_TRUE(fr);
    taMatrixPtr sub(fr->GetFrameSlice(0));   // a slice of a slice views the same root
    ASSERT_TRUE(sub);
    EXPECT_EQ(sub->slicePar(), &m);
    sub->SetFmVar_Flat(Variant(7.0f), 0);
  }
  EXPECT_EQ(m.GetRefn(), 0);
  EXPECT_EQ(m.FastEl2d(0, 1), 7.0f);
  ASSERT_TRUE(m.EnforceFrames(4));   // still a live matrix that can grow
  EXPECT_EQ(m.FastEl2d(0, 1), 7.0f);

  struct Owner { float_Matrix mat; };
  auto* own = new Owner;
  own->mat.SetGeom(2, 2, 3);
  own->mat.InitValsFmVar(Variant(1.0f));
  { taMatrixPtr fr(own->mat.GetFrameSlice(2)); ASSERT_TRUE(fr); }
  EXPECT_EQ(own->mat.SafeElAsFloat_Flat(5), 1.0f);
  taMatrixPtr late(own->mat.GetFrameSlice(0));
  ASSERT_TRUE(late);
  delete own;   // the member goes before its slice
  EXPECT_EQ(late->size, 0);
  EXPECT_EQ(late->slicePar(), nullptr);
  EXPECT_FALSE(late->SafeElAsVar_Flat(0).isValid());
}

TEST(DataMatrix, TextFormRoundTripAndErrors) {
  float_Matrix m;
  m.SetGeom(2, 2, 2);
  const float vals[] = {0.1f, -0.0f, 1e-45f, 3.4028235e38f};
  m.InitFromArray(vals, 4);
  taString txt = m.GetDataAsText();
  float_Matrix r;
  ASSERT_TRUE(r.SetDataFromText(txt));
  ASSERT_EQ(r.geom, m.geom);
  EXPECT_EQ(0, std::memcmp(r.el, m.el, sizeof(float) * 4));

  String_Matrix s;
  s.SetGeom(1, 3);
  s.Set("a b", 0);
  s.Set("q\"x\ty", 1);
  String_Matrix s2;
  ASSERT_TRUE(s2.SetDataFromText(s.GetDataAsText()));
  EXPECT_EQ(s2.SafeEl(0), "a b");
  EXPECT_EQ(s2.SafeEl(1), "q\"x\ty");
  EXPECT_EQ(s2.SafeEl(2), "");

  taMsgCapture cap;
  const char* bad[] = {"2 2 1 2 3 4", "[2,2] 1 2 3", "[2,2] 1 2 3 4 5", "[2] 1 zz", "[x] 1"};
  for (const char* b : bad) {
    SCOPED_TRACE(b);
    EXPECT_FALSE(r.SetDataFromText(b));
    EXPECT_EQ(0, std::memcmp(r.el, m.el, sizeof(float) * 4));
  }
  EXPECT_FALSE(s2.SetDataFromText("[1] \"open"));
  EXPECT_EQ(cap.errors(), 6);
}

TEST(DataMatrix, CopyAcrossTypesAndVariantHolding) {
  int_Matrix a;
  a.SetGeom(2, 2, 3);
  for (int i = 0; i < 6; ++i) a.FastEl_Flat(i) = i * 10;
  float_Matrix f;
  ASSERT_TRUE(f.CopyFrom(&a));
  EXPECT_EQ(f.geom, a.geom);
  EXPECT_EQ(f.SafeEl(1, 2), 50.0f);
  float_Matrix* c = static_cast<float_Matrix*>(f.Clone());
  ASSERT_NE(c, nullptr);
  taMatrixPtr keep(c);
  Variant v(static_cast<taBase*>(c));   // a Variant holds matrices as T_Matrix, referenced
  EXPECT_EQ(v.type(), Variant::T_Matrix);
  EXPECT_EQ(c->GetRefn(), 2);
  EXPECT_EQ(v.toMatrix()->SafeElAsFloat_Flat(5), 50.0f);
}
