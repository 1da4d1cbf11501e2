// Image filters and noise: the Gaussian kernel, the box blur and its edges, the attention
// fall-off, blob and bubble counts and placement with seeded draws, and the refusals.
#include <gtest/gtest.h>

#include "MTRnd.h"
#include "int_Matrix.h"
#include "taImageProc.h"
#include "taMath_float.h"
#include "taMsgSink.h"

#include <cmath>
#include <vector>

namespace {
float_Matrix Img(int w, int h, float v, int c = 0) {
  float_Matrix m;
  if (c) m.SetGeom(3, w, h, c);
  else m.SetGeom(2, w, h);
  m.InitVals(v);
  return m;
}
int Changed(const float_Matrix& a, const float_Matrix& b) {
  int n = 0;
  for (int i = 0; i < a.size; ++i) n += a.el[i] != b.el[i];
  return n;
}
}  // namespace

TEST(ImageNoise, GaussianKernel) {
  float_Matrix k;
  k.SetGeom(2, 5, 5);
  ASSERT_TRUE(taImageProc::SetGaussianKernel(&k, 1.0f));
  double sum = 0;
  for (int i = 0; i < k.size; ++i) sum += k.el[i];
  EXPECT_NEAR(sum, 1.0, 1e-6);
  EXPECT_FLOAT_EQ(k.FastEl2d(2, 2) / k.FastEl2d(3, 2), std::exp(0.5f));   // exp(-d2 / 2 sigma^2)
  EXPECT_FLOAT_EQ(k.FastEl2d(0, 1), k.FastEl2d(4, 3));
  k.SetGeom(2, 4, 4);
  ASSERT_TRUE(taImageProc::SetGaussianKernel(&k, 1.0f));
  int idx;
  taMath_float::vec_max(k.el, k.size, idx);
  EXPECT_EQ(idx, 1 + 4 * 1);   // an even kernel runs -1..2: its peak is at (1, 1)

  taMsgCapture cap;
  EXPECT_FALSE(taImageProc::SetGaussianKernel(nullptr, 1.0f));
  float_Matrix thin;
  thin.SetGeom(2, 5, 2);
  EXPECT_FALSE(taImageProc::SetGaussianKernel(&thin, 1.0f));
  EXPECT_EQ(cap.errors(), 2);
}

TEST(ImageNoise, BlurOfUniformDeltaAndCorner) {
  float_Matrix u = Img(7, 5, 0.3f);
  ASSERT_TRUE(taImageProc::Blur(u, 3));
  for (int i = 0; i < u.size; ++i) ASSERT_NEAR(u.el[i], 0.3f, 1e-6) << i;   // edges included
  float_Matrix d = Img(7, 5, 0.0f);
  d.FastEl2d(3, 2) = 9.0f;
  ASSERT_TRUE(taImageProc::Blur(d, 3));
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x)
      EXPECT_NEAR(d.FastEl2d(x, y), std::abs(x - 3) <= 1 && std::abs(y - 2) <= 1 ? 1.0f : 0.0f, 1e-6) << x << "," << y;
  float_Matrix c = Img(7, 5, 0.0f);
  c.FastEl2d(0, 0) = 4.0f;
  ASSERT_TRUE(taImageProc::Blur(c, 3));
  EXPECT_NEAR(c.FastEl2d(0, 0), 1.0f, 1e-6);   // mean of the 2 x 2 pixels the window covers

  taMsgCapture cap;
  float_Matrix before = Img(7, 5, 0.5f);
  float_Matrix m = before;
  EXPECT_FALSE(taImageProc::Blur(m, 2));
  EXPECT_TRUE(cap.Contains("minimum window size is 3"));
  float_Matrix rgb = Img(7, 5, 0.5f, 3);
  EXPECT_FALSE(taImageProc::Blur(rgb, 3));
  EXPECT_TRUE(cap.Contains("image must be greyscale"));
  EXPECT_EQ(Changed(m, before), 0);
}

// every pixel, inside or at an edge, is the same sum as the plain window loop (same bits),
// for odd and even windows
TEST(ImageNoise, BlurEqualsThePlainWindowSum) {
  for (int ks : {3, 4, 5}) {
    SCOPED_TRACE(ks);
    float_Matrix img = Img(41, 9, 0.0f);   // wide enough for the blocks of 16 and 4
    for (int i = 0; i < img.size; ++i) img.el[i] = float((i * 7919) % 97) / 96.0f;
    const float_Matrix src = img;
    ASSERT_TRUE(taImageProc::Blur(img, ks));
    const int hk = (ks - 1) / 2;
    const float wt = 1.0f / float(ks * ks);
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < 41; ++x) {
        float total = 0.0f, outside = 0.0f;
        for (int ky = -hk; ky < ks - hk; ++ky)
          for (int kx = -hk; kx < ks - hk; ++kx) {
            const int xx = x + kx, yy = y + ky;
            if (xx < 0 || xx >= 41 || yy < 0 || yy >= 9) outside += wt;
            else total += wt * src.FastEl2d(xx, yy);
          }
        if (outside > 0.0f && outside < 1.0f) total = float(double(total) / (1.0 - double(outside)));
        ASSERT_EQ(img.FastEl2d(x, y), total) << x << "," << y;
      }
  }
}

TEST(ImageNoise, AttentionFilterKeepsTheEllipse) {
  float_Matrix m = Img(20, 20, 0.5f);
  ASSERT_TRUE(taImageProc::AttentionFilter(m, 1.0f));
  // inside the inscribed circle: rescaled from 0.5 to 1; corners darker
  EXPECT_FLOAT_EQ(m.FastEl2d(10, 10), 1.0f);
  EXPECT_FLOAT_EQ(m.FastEl2d(0, 10), 1.0f);
  EXPECT_FLOAT_EQ(m.FastEl2d(0, 0), 0.5f);   // d^2 = 200, r^2 = 100
  float_Matrix dim = Img(20, 20, 0.005f);
  ASSERT_TRUE(taImageProc::AttentionFilter(dim, 1.0f));
  EXPECT_FLOAT_EQ(dim.FastEl2d(10, 10), 0.005f);   // not rescaled
  taMsgCapture cap;
  float_Matrix line = Img(1, 9, 1.0f);
  EXPECT_FALSE(taImageProc::AttentionFilter(line, 1.0f));
  EXPECT_TRUE(cap.Contains("at least 2 x 2"));
}

TEST(ImageNoise, BlobCountsAndBorderColour) {
  // 100 x 100 with defaults: l = 15, grid 7 x 7: 61 blobs at 0.5, 246 at 1, none at 0
  struct Case { float pct; int blobs; };
  for (const Case& c : {Case{0.0f, 0}, Case{0.5f, 61}, Case{1.0f, 246}}) {
    SCOPED_TRACE(c.pct);
    float_Matrix img = Img(100, 100, 0.2f);
    for (int x = 0; x < 100; ++x) img.FastEl2d(x, 50) = 0.9f;   // inside, off the border
    float_Matrix before = img;
    MTRnd::GetRnd(-1)->seed(17);
    ASSERT_TRUE(taImageProc::BlobBlurOcclude(img, c.pct));
    // each blob draws x then y: the generator has advanced by two draws per blob
    MTRnd ref(17);
    for (int i = 0; i < 2 * c.blobs; ++i) ref.genrand_int32();
    EXPECT_EQ(MTRnd::GetRnd(-1)->genrand_int32(), ref.genrand_int32());
    if (c.blobs == 0) EXPECT_EQ(Changed(img, before), 0);
    else EXPECT_GT(Changed(img, before), 0);
    for (int i = 0; i < img.size; ++i) ASSERT_GE(img.el[i], 0.2f - 1e-5f);   // blended toward the border 0.2
  }
  taMsgCapture cap;
  float_Matrix tiny = Img(10, 10, 0.0f);
  EXPECT_FALSE(taImageProc::BlobBlurOcclude(tiny, 0.5f, 0.01f, 0.01f));
  EXPECT_TRUE(cap.Contains("no size"));
}

TEST(ImageNoise, BubbleMaskShowsTheImageThroughBubbles) {
  // no bubbles: all background (the border colour, per plane)
  float_Matrix rgb = Img(12, 10, 0.0f, 3);
  for (int c = 0; c < 3; ++c)
    for (int y = 1; y < 9; ++y)
      for (int x = 1; x < 11; ++x) rgb.FastEl3d(x, y, c) = 0.9f;
  int_Matrix coords;
  ASSERT_TRUE(taImageProc::BubbleMask(rgb, 0, 0.05f, nullptr, &coords));
  EXPECT_EQ(coords.dim(0), 2);
  EXPECT_EQ(coords.dim(1), 0);
  for (int i = 0; i < rgb.size; ++i) ASSERT_FLOAT_EQ(rgb.el[i], 0.0f) << i;   // every plane masked

  // one wide bubble: the pixel at its centre keeps the image, in every plane; the centres
  // may fall on the last column and row
  float_Matrix fg = Img(12, 10, 0.25f);
  MTRnd::GetRnd(-1)->seed(3);
  std::vector<int> xs, ys;
  float_Matrix img = Img(12, 10, 0.8f, 3);
  ASSERT_TRUE(taImageProc::BubbleMask(img, 200, 0.02f, &fg, &coords));
  ASSERT_EQ(coords.dim(1), 200);
  bool last_col = false, last_row = false;
  for (int b = 0; b < 200; ++b) {
    last_col |= coords.FastEl2d(0, b) == 11;
    last_row |= coords.FastEl2d(1, b) == 9;
  }
  EXPECT_TRUE(last_col);
  EXPECT_TRUE(last_row);
  const int bx = coords.FastEl2d(0, 0), by = coords.FastEl2d(1, 0);
  for (int c = 0; c < 3; ++c) EXPECT_FLOAT_EQ(img.FastEl3d(bx, by, c), 0.8f) << c;

  float_Matrix col = Img(1, 6, 0.5f);
  ASSERT_TRUE(taImageProc::BubbleMask(col, 5, 0.05f, nullptr, &coords));
  for (int b = 0; b < 5; ++b) EXPECT_EQ(coords.FastEl2d(0, b), 0);
  taMsgCapture cap;
  float_Matrix small = Img(4, 4, 0.0f);
  EXPECT_FALSE(taImageProc::BubbleMask(img, 3, 0.05f, &small));
  EXPECT_TRUE(cap.Contains("foreground"));
}
