// Matrix maths: the matrix forms of the vector helpers, matrix product and transpose,
// aggregates over table rows, the 2-d Gaussian kernel, the Fourier and cosine transforms.
#include <gtest/gtest.h>

#include "Aggregate.h"
#include "complex_float_Matrix.h"
#include "double_Matrix.h"
#include "float_Matrix.h"
#include "int_Matrix.h"
#include "taMath_double.h"
#include "taMath_float.h"
#include "taMsgSink.h"
#include "taQuaternion.h"

#include <cmath>
#include <complex>
#include <vector>

namespace {

// The first dimension runs fastest in memory: d0 is the number of columns, d1 the number of rows,
// and the values are listed row by row. The list must hold d0 * d1 values, as the loop writes
// straight into el without a bound of its own.
void Fill(float_Matrix& m, std::initializer_list<float> v, int d0, int d1) {
  m.SetGeom(2, d0, d1);
  int i = 0;
  for (float x : v) m.el[i++] = x;
}

// Copies the values in memory order and drops the geometry, so shapes need checks of their own.
std::vector<float> Flat(const float_Matrix& m) { return std::vector<float>(m.el, m.el + m.size); }

}  // namespace

TEST(MathMatrix, VectorHelpersRunOverAllValues) {
  float_Matrix m;
  Fill(m, {3, -4, 0, 1, 2, -1}, 3, 2);   // two rows of three
  // A start value that no call below reports, so both index 0 and the -1 for a missing matrix must
  // really have been written.
  int idx = -2;
  EXPECT_FLOAT_EQ(taMath_float::vec_max(&m, idx), 3);
  EXPECT_EQ(idx, 0);
  EXPECT_FLOAT_EQ(taMath_float::vec_min(&m, idx), -4);
  EXPECT_EQ(idx, 1);
  EXPECT_FLOAT_EQ(taMath_float::vec_abs_max(&m), 4);
  EXPECT_FLOAT_EQ(taMath_float::vec_sum(&m), 1);
  EXPECT_FLOAT_EQ(taMath_float::vec_norm(&m), std::sqrt(31.0f));   // 9 + 16 + 0 + 1 + 4 + 1
  // With k = 2 the result is the second highest value: 2, after 3.
  EXPECT_FLOAT_EQ(taMath_float::vec_kwta(&m, 2), 2);
  Aggregate agg;
  agg.op = Aggregate::MEAN;
  EXPECT_FLOAT_EQ(taMath_float::vec_aggregate(&m, agg), 1.0f / 6.0f);
  // The cast picks the matrix form of vec_max. A null matrix gives 0 and index -1, not a crash.
  EXPECT_FLOAT_EQ(taMath_float::vec_max((const float_Matrix*)nullptr, idx), 0);
  EXPECT_EQ(idx, -1);

  // From here on each step works on the result of the one before. The threshold leaves 3, 1 and 2,
  // which sum to 6; dividing by 6 makes the maximum 0.5; scaling that to 1 doubles the values, so
  // el[4] goes from 2/6 to 2/3.
  taMath_float::vec_threshold_low(&m, 0.5f, 0);
  EXPECT_EQ(Flat(m), (std::vector<float>{3, 0, 0, 1, 2, 0}));
  ASSERT_TRUE(taMath_float::vec_norm_sum(&m, 1, 0));
  EXPECT_EQ(Flat(m), (std::vector<float>{0.5f, 0, 0, 1.0f / 6, 2.0f / 6, 0}));
  ASSERT_TRUE(taMath_float::vec_norm_max(&m, 1));
  EXPECT_FLOAT_EQ(m.el[4], 2.0f / 3.0f);
  EXPECT_EQ(m.dims(), 2);   // the geometry stays

  double_Matrix d;
  d.SetGeom(1, 3);
  d.el[0] = -6; d.el[1] = 3; d.el[2] = 1.5;
  // Divides by the largest magnitude, 6, and keeps the signs: -6, 3 and 1.5 become -1, 0.5 and
  // 0.25.
  ASSERT_TRUE(taMath_double::vec_norm_abs_max(&d, 1));
  EXPECT_DOUBLE_EQ(d.el[0], -1);
  EXPECT_DOUBLE_EQ(d.el[1], 0.5);
  double_Matrix e;
  e.SetGeom(1, 3);
  // e was given a size but no values. The result equals the squares of d alone, so the new cells
  // count as zeros.
  EXPECT_DOUBLE_EQ(taMath_double::vec_dist(&d, &e, taMath::SUM_SQUARES), 1 + 0.25 + 0.0625);

  int_Matrix im;
  im.SetGeom(2, 2, 2);
  for (int i = 0; i < 4; ++i) im.el[i] = i * 10 - 5;
  float_Matrix fm;
  // fm starts without a geometry and takes over that of im.
  taMath_float::vec_fm_ints(&fm, &im);
  EXPECT_EQ(fm.geom, im.geom);
  EXPECT_EQ(Flat(fm), (std::vector<float>{-5, 5, 15, 25}));
}

TEST(MathMatrix, ProductAndTransposeByRows) {
  float_Matrix a, b, c;
  Fill(a, {1, 2, 3, 4, 5, 6}, 3, 2);        // [[1 2 3] [4 5 6]]
  Fill(b, {7, 8, 9, 10, 11, 12}, 2, 3);     // [[7 8] [9 10] [11 12]]
  // Row 0 by column 0 is 1*7 + 2*9 + 3*11 = 58. The result has the rows of a and the columns of b,
  // 2 by 2.
  ASSERT_TRUE(taMath_float::mat_mult(&c, &a, &b));
  EXPECT_EQ(c.dim(0), 2);
  EXPECT_EQ(c.dim(1), 2);
  EXPECT_EQ(Flat(c), (std::vector<float>{58, 64, 139, 154}));

  float_Matrix t;
  ASSERT_TRUE(taMath_float::mat_transpose(&t, &a));
  EXPECT_EQ(t.dim(0), 2);
  EXPECT_EQ(t.dim(1), 3);
  EXPECT_EQ(Flat(t), (std::vector<float>{1, 4, 2, 5, 3, 6}));
  // in place, and the destination may be a source
  ASSERT_TRUE(taMath_float::mat_transpose(&t, &t));
  EXPECT_EQ(Flat(t), Flat(a));
  // a is a source and the destination, and shrinks from 3 by 2 to 2 by 2. Its old values must all
  // be used before they are overwritten, or the later sums come out wrong.
  ASSERT_TRUE(taMath_float::mat_mult(&a, &a, &b));
  EXPECT_EQ(Flat(a), (std::vector<float>{58, 64, 139, 154}));

  // points as rows rotated by T * R^T: R = 90 degrees about z, taken from a quaternion
  taQuaternion q;
  q.FromAxisAngle(0, 0, 1, taMath_float::pi / 2);
  float_Matrix r, rt, pts, out;
  r.SetGeom(2, 3, 3);
  // ToRotMatrix writes nine floats row by row, which is also how a 3 by 3 matrix lies in el.
  q.ToRotMatrix(r.el);
  ASSERT_TRUE(taMath_float::mat_transpose(&rt, &r));
  Fill(pts, {1, 0, 0, 0, 2, 0}, 3, 2);
  ASSERT_TRUE(taMath_float::mat_mult(&out, &pts, &rt));
  // (1,0,0) turns to (0,1,0), and (0,2,0) to (-2,0,0). Multiplying by r instead of rt would turn
  // the points the other way.
  const float want[] = {0, 1, 0, -2, 0, 0};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(out.el[i], want[i], 1e-6) << i;

  taMsgCapture cap;
  float_Matrix keep;
  Fill(keep, {1, 2}, 2, 1);
  EXPECT_FALSE(taMath_float::mat_mult(&keep, &b, &b));   // 2 columns, 3 rows
  EXPECT_TRUE(cap.Contains("mat_mult"));
  // A refused product leaves the destination as it was.
  EXPECT_EQ(Flat(keep), (std::vector<float>{1, 2}));
  double_Matrix v3;
  v3.SetGeom(3, 2, 2, 2);
  EXPECT_FALSE(taMath_double::mat_transpose(&v3, &v3));
  EXPECT_TRUE(cap.Contains("needs a 2-d matrix, got [2,2,2]"));
}

TEST(MathMatrix, FrameAggregateTakesEachCellOverTheRows) {
  // a column of cells [2] over 3 rows: (1, 10), (2, 20), (6, 60)
  float_Matrix col, dst;
  // The last dimension counts the table rows, the ones before it shape a cell. Each cell position
  // is aggregated over the rows by itself, and the result loses the last dimension.
  Fill(col, {1, 10, 2, 20, 6, 60}, 2, 3);
  struct Case { Aggregate::Operator op; float c0, c1; } cases[] = {
      {Aggregate::MEAN, 3, 30}, {Aggregate::MAX, 6, 60}, {Aggregate::SUM, 9, 90},
      {Aggregate::LAST, 6, 60}, {Aggregate::N, 3, 3}, {Aggregate::MEDIAN, 2, 20},
  };
  // dst is reused, so each operator must overwrite what the one before left. N gives 3 for both
  // cells, as it counts rows whatever their values.
  for (const Case& c : cases) {
    Aggregate agg;
    agg.op = c.op;
    SCOPED_TRACE(agg.GetAggName().chars());
    ASSERT_TRUE(taMath_float::mat_frame_aggregate(&dst, &col, agg));
    ASSERT_EQ(dst.dims(), 1);
    ASSERT_EQ(dst.size, 2);
    EXPECT_FLOAT_EQ(dst.el[0], c.c0);
    EXPECT_FLOAT_EQ(dst.el[1], c.c1);
  }
  // a scalar column [rows] aggregates to one value; doubles alike
  double_Matrix dcol, ddst;
  dcol.SetGeom(1, 4);
  for (int i = 0; i < 4; ++i) dcol.el[i] = 0.25 * (i + 1);
  Aggregate var;
  var.op = Aggregate::VAR;
  ASSERT_TRUE(taMath_double::mat_frame_aggregate(&ddst, &dcol, var));
  ASSERT_EQ(ddst.size, 1);
  // Divides by the number of rows, 4; dividing by 3 would give about 0.104.
  EXPECT_DOUBLE_EQ(ddst.el[0], 0.078125);   // mean 0.625; (0.140625 + 0.015625) * 2 / 4
  // no rows: the cell geometry with each value aggregated over nothing
  float_Matrix empty;
  // Zero rows of 2 by 2 cells. dst still holds two values of the last operator, so it must grow to
  // 4, and the maximum of nothing is 0.
  empty.SetGeom(3, 2, 2, 0);
  Aggregate mx;
  mx.op = Aggregate::MAX;
  ASSERT_TRUE(taMath_float::mat_frame_aggregate(&dst, &empty, mx));
  EXPECT_EQ(dst.size, 4);
  EXPECT_EQ(Flat(dst), (std::vector<float>{0, 0, 0, 0}));
}

TEST(MathMatrix, Kernel2dGaussIsCentredAndUnnormalised) {
  float_Matrix k;
  // The centre lies at half of size - 1, between the two rows for an even size. The exponent is
  // dx^2 / (2 * 1^2) + dy^2 / (2 * 2^2), hence the division by 8 for y below.
  taMath_float::vec_kern2d_gauss(&k, 3, 2, 1.0f, 2.0f);   // centre (1, 0.5)
  ASSERT_EQ(k.dim(0), 3);
  ASSERT_EQ(k.dim(1), 2);
  EXPECT_NEAR(k.FastEl2d(0, 0), std::exp(-(0.5 + 0.25 / 8)), 1e-6);   // dx -1, dy -0.5
  EXPECT_NEAR(k.FastEl2d(1, 0), std::exp(-0.25 / 8), 1e-6);
  EXPECT_FLOAT_EQ(k.FastEl2d(2, 1), k.FastEl2d(0, 0));   // symmetric about the centre
  // No cell lies on the centre itself, so the peak is exp(-0.25/8), about 0.97, until it is scaled
  // to 1 here. Both cells of the middle column share it.
  taMath_float::vec_norm_max(&k, 1);
  EXPECT_FLOAT_EQ(k.FastEl2d(1, 1), 1);
  // sigma 0 keeps only the centre column
  taMath_float::vec_kern2d_gauss(&k, 3, 1, 0.0f, 1.0f);
  EXPECT_EQ(Flat(k), (std::vector<float>{0, 1, 0}));
}

TEST(MathMatrix, FftRealOfAnyLength) {
  complex_float_Matrix out;
  float_Matrix in;
  Fill(in, {1, 2, 3, 4}, 4, 1);
  ASSERT_TRUE(taMath_float::fft_real(&out, &in));
  ASSERT_EQ(out.ComplexCount(), 4);
  // Real and imaginary parts alternate in el, so 4 complex values fill 8 floats. X1 = 1 - 2i - 3 +
  // 4i = -2 + 2i, and X3 is its mirror image with the sign of the imaginary part turned.
  const float want4[] = {10, 0, -2, 2, -2, 0, -2, -2};
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(out.el[i], want4[i], 1e-5) << i;
  in.SetGeom(1, 3);
  in.el[0] = 1; in.el[1] = 2; in.el[2] = 3;
  ASSERT_TRUE(taMath_float::fft_real(&out, &in));
  const float h = std::sqrt(3.0f) / 2;   // X1 = 1 + 2 e^(-2 pi i / 3) + 3 e^(-4 pi i / 3)
  const float want3[] = {6, 0, -1.5f, h, -1.5f, -h};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(out.el[i], want3[i], 1e-5) << i;

  // long windows of odd and even length against the defining sum
  for (int n : {400, 1103}) {
    SCOPED_TRACE(n);
    in.SetGeom(1, n);
    for (int j = 0; j < n; ++j) in.el[j] = (float)std::sin(0.37 * j) + (j % 7) * 0.1f;
    ASSERT_TRUE(taMath_float::fft_real(&out, &in));
    ASSERT_EQ(out.ComplexCount(), n);
    double worst = 0;
    for (int k : {0, 1, 17, n / 2, n - 1}) {
      std::complex<double> s = 0;
      // Taking j * k modulo n drops whole turns, which keeps the angle small and the reference sum
      // exact enough.
      for (int j = 0; j < n; ++j) s += (double)in.el[j] * std::polar(1.0, -2 * M_PI * ((long long)j * k % n) / n);
      worst = std::max(worst, std::abs(s - std::complex<double>(out.Real(k), out.Imag(k))));
    }
    // An absolute bound over the tested bins. Bin 0 is the plain sum, about 330 for n = 1103, so
    // in single precision some error has to be allowed.
    EXPECT_LT(worst, 1e-3);
  }
  // An empty input counts as success and must also empty out, which still holds the 1103 values of
  // the last window.
  in.SetGeom(1, 0);
  ASSERT_TRUE(taMath_float::fft_real(&out, &in));
  EXPECT_EQ(out.ComplexCount(), 0);
}

TEST(MathMatrix, DctIsTheOrthonormalTypeTwo) {
  float_Matrix m;
  Fill(m, {1, 1}, 2, 1);
  ASSERT_TRUE(taMath_float::dct(&m));
  EXPECT_NEAR(m.el[0], std::sqrt(2.0f), 1e-6);   // sqrt(1/2) * 2
  EXPECT_NEAR(m.el[1], 0, 1e-6);                 // cos(pi/4) + cos(3 pi/4)
  Fill(m, {1, -1}, 2, 1);
  ASSERT_TRUE(taMath_float::dct(&m));
  EXPECT_NEAR(m.el[0], 0, 1e-6);
  EXPECT_NEAR(m.el[1], std::sqrt(2.0f), 1e-6);
  // orthonormal: the energy stays, and a constant has only coefficient 0
  Fill(m, {0.5f, -2, 3, 0.25f, 1}, 5, 1);
  // Taken before the call, because dct overwrites its input.
  float e0 = taMath_float::vec_ss_len(&m);
  ASSERT_TRUE(taMath_float::dct(&m));
  EXPECT_NEAR(taMath_float::vec_ss_len(&m), e0, 1e-4);
  Fill(m, {2, 2, 2}, 3, 1);
  ASSERT_TRUE(taMath_float::dct(&m));
  // Coefficient 0 is sqrt(1/3) * (2 + 2 + 2) = 2 * sqrt(3), about 3.46.
  EXPECT_NEAR(m.el[0], 2 * std::sqrt(3.0f), 1e-5);
  EXPECT_NEAR(m.el[1], 0, 1e-6);
  EXPECT_NEAR(m.el[2], 0, 1e-6);
}
