// V1 simple filtering: zero response to uniform images, edge orientation and polarity,
// adaptation, filter sets, motion history, failures that stop the stage, and outputs that
// are the same bits for any thread count.
#include <gtest/gtest.h>

#include "DataCol.h"
#include "DataTable.h"
#include "V1RegionSpec.h"
#include "taMsgSink.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {
// Builds a w x h matrix with x as the first dimension, so flat index i is pixel (i % w, i / w).
// Tests that read a table cell by flat index rely on this.
float_Matrix Image(int w, int h, float (*f)(int, int)) {
  float_Matrix m;
  m.SetGeom(2, w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) m.FastEl2d(x, y) = f(x, y);
  return m;
}
// UpdateAfterEdit has already run for the default parameters when the spec is returned. A test
// that then changes filter settings has to call it again before FilterImage, so that what is
// derived from them follows.
std::unique_ptr<V1RegionSpec> Small(int size = 32) {
  auto sp = std::make_unique<V1RegionSpec>();
  sp->input_size.retina_size.SetXY(size, size);
  sp->UpdateAfterEdit();
  return sp;
}
// The step lies between columns 15 and 16. EdgeRev is 1 - Edge at each pixel, which the polarity
// test depends on.
float Edge(int x, int) { return x < 16 ? 0.0f : 1.0f; }
float EdgeRev(int x, int) { return x < 16 ? 1.0f : 0.0f; }
// the largest simple response and where it is
struct Peak { float v = -1; int ang = -1, row = -1, x = -1; };
// Scans the columns x0 to x1 - 1, clamped to the grid, of an output laid out [angle][row][x][y].
// The comparison is strict, so among equal values the first in scan order (y, then x, row, angle)
// is kept. An empty window leaves v and the indices at -1.
Peak MaxOf(const float_Matrix& o, int x0 = 0, int x1 = 1 << 20) {
  Peak p;
  for (int y = 0; y < o.dim(3); ++y)
    for (int x = std::max(x0, 0); x < std::min(x1, o.dim(2)); ++x)
      for (int r = 0; r < o.dim(1); ++r)
        for (int i = 0; i < o.dim(0); ++i)
          if (o.FastEl4d(i, r, x, y) > p.v) { p.v = o.FastEl4d(i, r, x, y); p.ang = i; p.row = r; p.x = x; }
  return p;
}
}  // namespace

TEST(V1Simple, UniformImageUnderWrapGivesZero) {
  auto sp = Small();
  // Three frames are filtered below so that the motion history is full and the motion outputs are
  // computed from real frames too.
  sp->motion_frames = 3;
  sp->UpdateAfterEdit();
  float_Matrix img = Image(32, 32, [](int, int) { return 0.6f; });
  for (int k = 0; k < 3; ++k) ASSERT_TRUE(sp->FilterImage(&img));
  // With wrapped edges no position loses taps, so the positive and negative weights of a kernel
  // cancel everywhere. The tolerance is there because the float sum of cancelling terms need not
  // be exactly 0.
  for (const float_Matrix* m : {&sp->v1s_raw_r, &sp->v1s_out_r, &sp->v1pi_out_r, &sp->v1m_out_r, &sp->v1m_maxout_r})
    for (int i = 0; i < m->size; ++i) ASSERT_NEAR(m->el[i], 0.0f, 1e-5) << m->name;
}

TEST(V1Simple, VerticalEdgeAnswersAtAngle2AndContrastSwapsPolarity) {
  auto sp = Small();
  // Without k-WTA the output is the rectified kernel sum itself, so responses to the two contrasts
  // can be compared value by value.
  sp->v1s_kwta.on = false;
  sp->UpdateAfterEdit();
  // under WRAP the step at x = 16 is the only edge away from the image's own seam at x = 0
  float_Matrix a = Image(32, 32, Edge), b = Image(32, 32, EdgeRev);
  ASSERT_TRUE(sp->FilterImage(&a));
  // The 8-tap kernel at x covers columns x - 4 to x + 3. For x from 8 to 24 that is columns 4 to
  // 27, so the window sees the step at 16 but not the wrapped seam between columns 31 and 0.
  const Peak pa = MaxOf(sp->v1s_out_r, 8, 25);
  EXPECT_EQ(pa.ang, 2);
  EXPECT_NEAR(pa.x, 16, 2);
  // angle 0 (length axis along x) gives nothing along the edge away from its ends
  for (int r = 0; r < 2; ++r) EXPECT_NEAR(sp->v1s_out_r.FastEl4d(0, r, 16, 16), 0.0f, 1e-5);
  // A copy, because the next FilterImage writes its result into the same v1s_out_r.
  float_Matrix keep = sp->v1s_out_r;
  ASSERT_TRUE(sp->FilterImage(&b));
  const Peak pb = MaxOf(sp->v1s_out_r, 8, 25);
  EXPECT_EQ(pb.ang, 2);
  // Row 0 holds the positive part of the kernel sum and row 1 the negated negative part. The
  // kernel sums to about 0 and b is 1 - a, so a sum of 0.4 for a becomes -0.4 for b and moves to
  // the other row.
  EXPECT_EQ(pb.row, 1 - pa.row);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x)
      EXPECT_NEAR(sp->v1s_out_r.FastEl4d(2, 1 - pa.row, x, y), keep.FastEl4d(2, pa.row, x, y), 1e-5);
}

TEST(V1Simple, AdaptationOverRepeatedFrames) {
  auto sp = Small();
  sp->v1s_kwta.on = false;
  sp->v1s_adapt.on = true;
  sp->UpdateAfterEdit();
  float_Matrix img = Image(32, 32, Edge);
  ASSERT_TRUE(sp->FilterImage(&img));
  // Both matrices are copied after the first frame, since the second frame updates them in place.
  const float_Matrix first = sp->v1s_out_r;
  const float_Matrix ad1 = sp->v1s_adapt_r;
  ASSERT_TRUE(sp->FilterImage(&img));
  int checked = 0;
  for (int i = 0; i < first.size; ++i) {
    // Near-zero responses would pass the scaled comparisons below whatever the factors were, so
    // they are skipped, and the count after the loop makes sure that enough real responses were
    // compared.
    if (first.el[i] <= 0.01f) continue;
    ++checked;
    // With R the first response, the first frame leaves an adaptation of 0.3 R, and the second
    // output is R - 0.3 R = 0.7 R. The adaptation then grows by a smaller step, 0.27 R, to 0.57 R.
    EXPECT_NEAR(sp->v1s_out_r.el[i], 0.7f * first.el[i], 1e-5);
    EXPECT_NEAR(ad1.el[i], 0.3f * first.el[i], 1e-6);
    EXPECT_NEAR(sp->v1s_adapt_r.el[i], 0.57f * first.el[i], 1e-5);
  }
  EXPECT_GT(checked, 10);
}

TEST(V1Simple, SecondSetAddsRowsAndPolarityInvarianceAveragesSets) {
  auto sp = Small();
  sp->v1s_kwta.on = false;
  sp->v1s_specs_2.on = true;
  // A quarter turn of phase (pi / 2) against the first set, so the two sets respond differently to
  // the same wave.
  sp->v1s_specs_2.phase_off = 1.5708f;
  sp->UpdateAfterEdit();
  float_Matrix img = Image(32, 32, [](int x, int y) { return 0.5f + 0.5f * std::sin(0.4f * x + 0.2f * y); });
  ASSERT_TRUE(sp->FilterImage(&img));
  ASSERT_EQ(sp->v1s_out_r.dim(1), 4);
  const float_Matrix& o = sp->v1s_out_r;
  for (int y = 0; y < 32; y += 5)
    for (int x = 0; x < 32; x += 3)
      for (int i = 0; i < 4; ++i) {
        // Rows 0 and 1 are the polarities of the first set, rows 2 and 3 those of the second. One
        // of each pair is 0, so the maximum is the magnitude of the response. Rows of 0.6, 0, 0,
        // 0.2 give 0.5 * (0.6 + 0.2) = 0.4.
        const float m0 = std::max(o.FastEl4d(i, 0, x, y), o.FastEl4d(i, 1, x, y));
        const float m1 = std::max(o.FastEl4d(i, 2, x, y), o.FastEl4d(i, 3, x, y));
        EXPECT_NEAR(sp->v1pi_out_r.FastEl4d(i, 0, x, y), 0.5f * (m0 + m1), 1e-5);
      }
}

TEST(V1Simple, MotionHistoryUsesTheFramesItHolds) {
  DataTable dt;
  auto sp = Small();
  sp->name = "V1";
  sp->data_table = &dt;
  sp->image_save = VisRegionSpecBase::SAVE_DATA;
  sp->motion_frames = 3;
  sp->UpdateAfterEdit();
  float_Matrix img = Image(32, 32, Edge);
  ASSERT_TRUE(sp->FilterImage(&img, nullptr, true));
  EXPECT_EQ(sp->v1m_circ_r.length, 1);
  // motion_only writes nothing into the table (the column is Init's, blank)
  DataCol* col = dt.FindColName("V1_image_r");
  ASSERT_TRUE(col != nullptr);
  // Flat index 20 is pixel x = 20, y = 0, where Edge is 1. A 0 here therefore means that the image
  // was not written, and the same cell must read 1 after the full calls at the end.
  EXPECT_EQ(col->GetValAsMatrix(-1)->SafeElAsDouble_Flat(20), 0.0);
  // The history is a ring, so a logical frame has to be mapped by CircIdx to its physical slot.
  // Each slot is a block of n consecutive floats in the layout of v1s_out_r.
  const int fr = sp->v1m_circ_r.CircIdx(0);
  const int n = sp->v1s_out_r.size;
  for (int i = 0; i < n; i += 97) EXPECT_EQ(sp->v1m_hist_r.el[fr * n + i], sp->v1s_out_r.el[i]);
  ASSERT_TRUE(sp->FilterImage(&img));
  EXPECT_EQ(sp->v1m_circ_r.length, 2);
  for (int i = 0; i < sp->v1m_maxout_r.size; ++i)
    ASSERT_LE(sp->v1m_maxout_r.el[i], sp->v1pi_out_r.el[i] + 1e-6f);
  // This makes five frames in all, while the length stays at motion_frames = 3 because the oldest
  // frames are overwritten.
  for (int k = 0; k < 3; ++k) sp->FilterImage(&img);
  EXPECT_EQ(sp->v1m_circ_r.length, 3);
  EXPECT_EQ(col->GetValAsMatrix(-1)->SafeElAsDouble_Flat(20), 1.0);
}

TEST(V1Simple, StagesRunWithoutATableAndRefuseWhatTheyCannotDo) {
  auto sp = Small();
  float_Matrix img = Image(32, 32, Edge);
  sp->save_mode = VisRegionSpecBase::NONE_SAVE;
  // The task list is emptied after UpdateAfterEdit, so FilterImage has to fill it again by itself.
  sp->threads.RemoveAll();
  ASSERT_TRUE(sp->FilterImage(&img));   // tasks are made before the stages
  EXPECT_GT(MaxOf(sp->v1s_out_r).v, 0.0f);
  taMsgCapture cap;
  sp->v1s_specs_2.on = true;
  // The first set keeps its size of 8, so 6 is a mismatch. The capture is already open before
  // UpdateAfterEdit, so it holds the message whichever of the two calls reports it.
  sp->v1s_specs_2.size = 6;
  sp->UpdateAfterEdit();
  EXPECT_FALSE(sp->FilterImage(&img));
  EXPECT_TRUE(cap.Contains("v1s_specs_2 must have the same n_angles, size and spacing"));
}

TEST(V1Simple, SameBitsForAnyThreadCount) {
  float_Matrix col;
  col.SetGeom(3, 32, 32, 3);
  for (int c = 0; c < 3; ++c)
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x)
        col.FastEl3d(x, y, c) = 0.5f + 0.5f * std::sin(0.3f * x * (c + 1) + 0.17f * y * (3 - c));
  for (int variant = 0; variant < 4; ++variant) {
    // Variants 0 to 3 are monochrome adapting, colour adapting, monochrome and colour.
    const bool color = variant & 1, adapt = variant < 2;
    SCOPED_TRACE(testing::Message() << (color ? "colour" : "monochrome") << (adapt ? " adapting" : ""));
    std::vector<float> ref_s, ref_pi, ref_m;
    // One thread has to come first, because its results are the reference for the other counts.
    for (int n : {1, 2, 4, 8}) {
      auto sp = Small();
      sp->threads.n_threads = n;
      sp->motion_frames = 3;
      sp->v1s_adapt.on = adapt;
      if (color) sp->region.color = VisRegionParams::COLOR;
      sp->UpdateAfterEdit();
      // Adaptation and motion history carry over from frame to frame, so a difference in an early
      // frame can still show in the outputs compared after the third.
      for (int k = 0; k < 3; ++k) {
        float_Matrix img = col;
        ASSERT_TRUE(sp->FilterImage(&img));
      }
      std::vector<float> s(sp->v1s_out_r.el, sp->v1s_out_r.el + sp->v1s_out_r.size);
      std::vector<float> pi(sp->v1pi_out_r.el, sp->v1pi_out_r.el + sp->v1pi_out_r.size);
      std::vector<float> m(sp->v1m_out_r.el, sp->v1m_out_r.el + sp->v1m_out_r.size);
      if (n == 1) { ref_s = s; ref_pi = pi; ref_m = m; continue; }
      EXPECT_TRUE(s == ref_s) << n << " threads";
      EXPECT_TRUE(pi == ref_pi) << n << " threads";
      EXPECT_TRUE(m == ref_m) << n << " threads";
    }
    EXPECT_GT(*std::max_element(ref_s.begin(), ref_s.end()), 0.0f);
  }
}

// Every position gets the bits of the plain kernel sum (all taps, kernel rows outer), whatever
// the edge mode, spacing, border and number of angles, and also where the image holds an
// infinity (the taps outside the kernel's circle then matter: 0 times infinity is NaN).
TEST(V1Simple, ConvolutionEqualsTheKernelSumAtEveryKindOfPosition) {
  struct Case {
    const char* name;
    VisRegionParams::EdgeMode em;
    int spacing, border, angles;
    bool inf;
  };
  const Case cases[] = {
      {"wrap", VisRegionParams::WRAP, 1, 0, 4, false},   {"clip", VisRegionParams::CLIP, 1, 0, 4, false},
      {"clip border 3", VisRegionParams::CLIP, 1, 3, 4, false},
      {"wrap spacing 2", VisRegionParams::WRAP, 2, 0, 4, false},
      {"clip spacing 3 border 2", VisRegionParams::CLIP, 3, 2, 4, false},
      {"wrap 8 angles", VisRegionParams::WRAP, 1, 0, 8, false},
      {"wrap infinity", VisRegionParams::WRAP, 1, 0, 4, true},
      {"clip infinity", VisRegionParams::CLIP, 1, 0, 4, true},
  };
  // NaN is unequal to itself, so a plain == would reject positions where both sides are rightly
  // NaN.
  auto same = [](float a, float b) { return (std::isnan(a) && std::isnan(b)) || a == b; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto sp = Small(40);
    sp->v1s_kwta.on = false;
    sp->region.edge_mode = c.em;
    sp->v1s_specs.spacing = c.spacing;
    sp->v1s_specs.n_angles = c.angles;
    sp->input_size.border.SetXY(c.border, c.border);
    sp->input_size.UpdateAfterEdit();
    sp->UpdateAfterEdit();
    float_Matrix img = Image(40, 40, [](int x, int y) { return 0.5f + 0.5f * std::sin(0.37f * x - 0.23f * y * y); });
    // a corner pixel of the kernel at grid position (20, 20) only: outside its circle
    if (c.inf) img.FastEl2d(16 + 0 + c.border, 16 + 0 + c.border) = INFINITY;
    ASSERT_TRUE(sp->FilterImage(&img));
    const float_Matrix& k = sp->v1s_gabor_filters;
    // Grid position x covers image columns st + spacing * x to that plus 7. With border 2 and
    // spacing 3, st is -2: position 0 covers -2 to 5 and position 1 covers 1 to 8.
    const int Sx = sp->v1s_img_geom.x, Sy = sp->v1s_img_geom.y, st = c.border - 4;
    ASSERT_GT(Sx, 8);
    int nan_seen = 0;
    for (int y = 0; y < Sy; ++y)
      for (int x = 0; x < Sx; ++x)
        for (int i = 0; i < c.angles; ++i) {
          float sum = 0.0f;
          for (int fy = 0; fy < 8; ++fy)
            for (int fx = 0; fx < 8; ++fx) {
              int ix = st + c.spacing * x + fx, iy = st + c.spacing * y + fy;
              // CLIP drops a tap outside the image, while WRAP takes it from the opposite side:
              // column -4 becomes 36 and 41 becomes 1.
              if (ix < 0 || ix >= 40 || iy < 0 || iy >= 40) {
                if (c.em == VisRegionParams::CLIP) continue;
                ix = (ix + 40) % 40;
                iy = (iy + 40) % 40;
              }
              // Float addition depends on its order, and the comparison below is exact, so
              // swapping the fx and fy loops could change the last bits.
              sum += k.FastEl3d(fx, fy, i) * img.FastEl2d(ix, iy);
            }
          sum *= 2.0f;
          nan_seen += std::isnan(sum);
          const float on = sp->v1s_out_r.FastEl4d(i, 0, x, y), off = sp->v1s_out_r.FastEl4d(i, 1, x, y);
          // A NaN sum fails sum >= 0, so the expected on value is 0 and the NaN goes to the off
          // row.
          ASSERT_TRUE(same(on, sum >= 0 ? sum : 0.0f)) << x << "," << y << " angle " << i << ": " << on << " vs " << sum;
          ASSERT_TRUE(same(off, sum >= 0 ? 0.0f : -sum)) << x << "," << y << " angle " << i;
        }
    if (c.inf) { EXPECT_GT(nan_seen, 0); }
  }
}

// The default simple stage of a 96 x 96 image (k-WTA with neighbour inhibition, its settle
// large enough to be spread over the pool) gives the same bits on 1, 2 and 4 threads.
TEST(V1Simple, KwtaSpreadOverThePoolSameBitsForAnyThreadCount) {
  float_Matrix img = Image(96, 96, [](int x, int y) {
    return 0.5f + 0.5f * std::sin(0.23f * x + 0.11f * y) * std::cos(0.05f * x * y * 0.1f);
  });
  std::vector<float> ref_out, ref_gci;
  for (int n : {1, 2, 4}) {
    auto sp = Small(96);
    sp->threads.n_threads = n;
    sp->UpdateAfterEdit();
    ASSERT_TRUE(sp->FilterImage(&img));
    std::vector<float> out(sp->v1s_out_r.el, sp->v1s_out_r.el + sp->v1s_out_r.size);
    // The inhibition matrix is compared as well, so a difference in the settle shows even where
    // the outputs happen to agree.
    std::vector<float> gci(sp->v1s_gci.el, sp->v1s_gci.el + sp->v1s_gci.size);
    if (n == 1) {
      ref_out = out;
      ref_gci = gci;
      EXPECT_GT(*std::max_element(out.begin(), out.end()), 0.1f);
      continue;
    }
    // memcmp compares bytes, so even 0.0 against -0.0 would count as a difference.
    EXPECT_TRUE(std::memcmp(out.data(), ref_out.data(), out.size() * sizeof(float)) == 0) << n << " threads";
    EXPECT_TRUE(std::memcmp(gci.data(), ref_gci.data(), gci.size() * sizeof(float)) == 0) << n << " threads";
  }
}

// Neighbour inhibition equals the plain stencil maximum at every position, row and angle:
// interior positions (8 features at a time) and border ones, wrapped or clipped.
TEST(V1Simple, NeighbourInhibitionEqualsThePlainStencilMaximum) {
  struct Case {
    const char* name;
    VisRegionParams::EdgeMode em;
    int angles;
    bool colour;
  };
  const Case cases[] = {{"wrap", VisRegionParams::WRAP, 4, false},
                        {"clip", VisRegionParams::CLIP, 4, false},
                        {"wrap 8 angles", VisRegionParams::WRAP, 8, false},
                        {"clip colour", VisRegionParams::CLIP, 4, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto sp = Small(24);
    sp->region.edge_mode = c.em;
    sp->v1s_specs.n_angles = c.angles;
    sp->v1s_neigh_inhib.inhib_d = 2;
    if (c.colour) sp->region.color = VisRegionParams::COLOR;
    sp->UpdateAfterEdit();
    float_Matrix img;
    // The first argument is the number of dimensions, so the trailing 3 counts only for the colour
    // image.
    img.SetGeom(c.colour ? 3 : 2, 24, 24, 3);
    for (int i = 0; i < img.size; ++i) img.el[i] = 0.5f + 0.5f * std::sin(0.7f * (float)i + 0.01f * (float)(i * i % 97));
    ASSERT_TRUE(sp->FilterImage(&img));
    const float_Matrix &raw = sp->v1s_raw_r, &nim = sp->v1s_nimax;
    const int A = raw.dim(0), P = raw.dim(1), S = raw.dim(2), D = sp->v1s_neigh_inhib.inhib_d;
    ASSERT_EQ(P, c.colour ? 6 : 2);
    const float ig = sp->v1s_neigh_inhib.inhib_g;
    for (int y = 0; y < S; ++y)
      for (int x = 0; x < S; ++x)
        for (int r = 0; r < P; ++r)
          for (int i = 0; i < A; ++i) {
            float mx = 0.0f;
            for (int k = 0; k < 2 * D + 1; ++k) {
              // The stencil has 2 * D + 1 = 5 points along a line, and the middle one, k = 2, is
              // the position itself, which must not inhibit itself.
              if (k == D) continue;
              int nx = x + sp->v1s_ni_stencils.FastEl3d(0, k, i), ny = y + sp->v1s_ni_stencils.FastEl3d(1, k, i);
              if (nx < 0 || nx >= S || ny < 0 || ny >= S) {
                if (c.em == VisRegionParams::CLIP) continue;
                nx = (nx + S) % S;
                ny = (ny + S) % S;
              }
              // Inhibition comes from the same angle and row at the neighbouring positions. As mx
              // starts at 0, a position whose neighbours are all clipped or silent gets 0.
              mx = std::max(mx, ig * raw.FastEl4d(i, r, nx, ny));
            }
            ASSERT_EQ(nim.FastEl4d(i, r, x, y), mx) << x << "," << y << " row " << r << " angle " << i;
          }
  }
}
