// Image operations: the worked cases of geometry, borders, fills, conversions and
// composition, and the refusals of inputs outside the image model.
#include <gtest/gtest.h>

#include "MTRnd.h"
#include "taImageProc.h"
#include "taMsgSink.h"
#include "ZscScript.h"
#include "ZscStandaloneHost.h"

#include <cmath>
#include <set>

namespace {
// Builds a w x h greyscale matrix by calling f once for each pixel, with x as the first index. f
// is a plain function pointer, so a lambda passed here must not capture anything.
float_Matrix Grey(int w, int h, float (*f)(int, int)) {
  float_Matrix m;
  m.SetGeom(2, w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) m.FastEl2d(x, y) = f(x, y);
  return m;
}
// Colour sits in the third dimension, so this is four w x h planes, each filled with one value;
// plane 3 holds the alpha.
float_Matrix Rgba(int w, int h, float r, float g, float b, float a) {
  float_Matrix m;
  m.SetGeom(3, w, h, 4);
  taImageProc::RenderFill(m, r, g, b, a);
  return m;
}
// Gives each pixel of an image up to 10 x 10 its own value, for example 0.32 at (3, 2), so a read
// from the wrong pixel shows up as a wrong number.
float Ramp(int x, int y) { return 0.1f * x + 0.01f * y; }
}  // namespace

TEST(ImageOps, BorderColour) {
  // All four pixels of a 2 x 2 image lie on its border, with values 0, 1, 2 and 3; their mean is 6
  // / 4 = 1.5.
  float_Matrix m = Grey(2, 2, [](int x, int y) { return (float)(x + 2 * y); });
  float g = -1;
  ASSERT_TRUE(taImageProc::GetBorderColor_float_grey(m, g));
  EXPECT_FLOAT_EQ(g, 1.5f);
  ASSERT_TRUE(taImageProc::GetBorderColor_float_grey(m, g, true));
  EXPECT_FLOAT_EQ(g, 2.0f);   // 8 values 0,0,1,1,2,2,3,3: the fifth smallest
  // Alpha starts at 0, so the 1 checked below must have been written by the call: an image with
  // three colours reports itself as opaque.
  float r, gg, b, a = 0;
  float_Matrix rgb;
  rgb.SetGeom(3, 3, 3, 3);
  ASSERT_TRUE(taImageProc::GetBorderColor_float_rgb(rgb, r, gg, b, a));
  EXPECT_FLOAT_EQ(a, 1.0f);
  float_Matrix rgba = Rgba(3, 3, 0.1f, 0.2f, 0.3f, 0.4f);
  ASSERT_TRUE(taImageProc::GetBorderColor_float_rgb(rgba, r, gg, b, a));
  EXPECT_FLOAT_EQ(a, 0.4f);
  taMsgCapture cap;
  // m is the 2-D grey image from above, which the colour form refuses because it has no colour
  // dimension.
  EXPECT_FALSE(taImageProc::GetBorderColor_float_rgb(m, r, gg, b, a));
  EXPECT_TRUE(cap.Contains("image must have 3 dims: x, y, color"));

  float_Matrix ramp = Grey(6, 5, Ramp);
  const float_Matrix before = ramp;
  ASSERT_TRUE(taImageProc::RenderBorder_float(ramp));
  float v;
  // After the ring is painted in one colour, the border colour of the result is that same colour,
  // so it can be read back here and compared with each ring pixel.
  taImageProc::GetBorderColor_float_grey(ramp, v);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 6; ++x) {
      const bool ring = x == 0 || y == 0 || x == 5 || y == 4;
      EXPECT_FLOAT_EQ(ramp.FastEl2d(x, y), ring ? v : before.FastEl2d(x, y));
    }
}

TEST(ImageOps, TranslateByEdgeMode) {
  float_Matrix in = Grey(6, 3, Ramp), out;
  // A shift of +2 moves the picture to the right, so column x reads column x - 2. Adding 6 - 2 = 4
  // before the modulo keeps the index positive: column 0 reads column 4.
  ASSERT_TRUE(taImageProc::TranslateImagePix_float(out, in, 2, 0, taImageProc::WRAP));
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_FLOAT_EQ(out.FastEl2d(x, y), in.FastEl2d((x + 4) % 6, y));
  // BORDER repeats the edge pixel: columns 0 and 1 would read columns -2 and -1, and both get
  // column 0.
  taImageProc::TranslateImagePix_float(out, in, 2, 0, taImageProc::BORDER);
  EXPECT_FLOAT_EQ(out.FastEl2d(0, 1), in.FastEl2d(0, 1));
  EXPECT_FLOAT_EQ(out.FastEl2d(1, 1), in.FastEl2d(0, 1));
  EXPECT_FLOAT_EQ(out.FastEl2d(3, 1), in.FastEl2d(1, 1));
  // The marker value shows which pixels CLIP leaves alone. Columns 0 and 1 have no source after a
  // shift of 2, so they keep what the output held before the call.
  out.InitVals(-7.0f);
  taImageProc::TranslateImagePix_float(out, in, 2, 0, taImageProc::CLIP);
  EXPECT_FLOAT_EQ(out.FastEl2d(1, 2), -7.0f);
  EXPECT_FLOAT_EQ(out.FastEl2d(2, 2), in.FastEl2d(0, 2));
  float_Matrix w10 = Grey(10, 2, Ramp);
  // Here the shift is a fraction of half the image size, not a pixel count: 1.0 on a width of 10
  // moves 5 pixels, which brings column 0 to column 5.
  taImageProc::TranslateImage_float(out, w10, 1.0f, 0.0f, taImageProc::WRAP);
  EXPECT_FLOAT_EQ(out.FastEl2d(5, 0), w10.FastEl2d(0, 0));
}

// pixel i has its centre at i + 0.5: the nearer pixel weighs more, a centre reads one pixel
TEST(ImageOps, WeightedPixels) {
  // c is the coordinate; p0 is the pixel it falls in and p1 the neighbour on its nearer side, with
  // weights w0 and w1 that sum to 1.
  struct Case { float c; int p0, p1; float w0, w1; };
  const Case cases[] = {{3.2f, 3, 2, 0.7f, 0.3f}, {3.7f, 3, 4, 0.8f, 0.2f}, {3.0f, 3, 2, 0.5f, 0.5f},
                        {3.5f, 3, 3, 0.5f, 0.5f}, {-0.3f, 0, 0, 0.8f, 0.2f}, {9.8f, 9, 9, 0.7f, 0.3f}};
  for (const Case& c : cases) {
    int p[2];
    float w[2];
    // Worked case 3.2: pixel 3 has its centre at 3.5, 0.3 away, and so weighs 0.7, and pixel 2
    // gets the other 0.3. At -0.3 and 9.8 both indices clamp to the edge pixel while the weights
    // stay as computed, so their sum is still 1.
    taImageProc::GetWeightedPixels_float(c.c, 10, p, w);
    EXPECT_EQ(p[0], c.p0) << c.c;
    EXPECT_EQ(p[1], c.p1) << c.c;
    EXPECT_NEAR(w[0], c.w0, 1e-5) << c.c;
    EXPECT_NEAR(w[1], c.w1, 1e-5) << c.c;
  }
}

// No turn and half a turn move whole pixels: the image comes back unshifted and unblurred, or
// mirrored through its centre; a small turn of a flat image stays flat under every edge mode.
TEST(ImageOps, RotationKeepsPixelsWhole) {
  // The sides differ, so a mix-up of width and height in the centre of rotation would show.
  float_Matrix in = Grey(5, 4, Ramp), out;
  ASSERT_TRUE(taImageProc::RotateImage_float(out, in, 0.0f));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_NEAR(out.FastEl2d(x, y), in.FastEl2d(x, y), 1e-6) << x << "," << y;
  // Angles are in whole turns, so 0.5 is 180 degrees and 0.25 below is 90.
  ASSERT_TRUE(taImageProc::RotateImage_float(out, in, 0.5f));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_NEAR(out.FastEl2d(x, y), in.FastEl2d(4 - x, 3 - y), 1e-5) << x << "," << y;
  // a quarter turn of a square image, counter-clockwise with y up: out(x, y) = in(y, w-1-x)
  float_Matrix sq = Grey(4, 4, Ramp);
  ASSERT_TRUE(taImageProc::RotateImage_float(out, sq, 0.25f));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_NEAR(out.FastEl2d(x, y), sq.FastEl2d(y, 3 - x), 1e-5) << x << "," << y;
  float_Matrix flat = Grey(7, 7, [](int, int) { return 0.4f; });
  for (auto e : {taImageProc::CLIP, taImageProc::BORDER, taImageProc::WRAP}) {
    // A corner pixel's centre is 3 * sqrt(2) = 4.24 from the middle. Turned by 0.137 (about 49
    // degrees) it lands some 4.2 along one axis, beyond the half width of 3.5, so the edge mode
    // does come into play.
    taImageProc::RotateImage_float(out, flat, 0.137f, e);
    for (int i = 0; i < out.size; ++i) ASSERT_NEAR(out.el[i], 0.4f, 1e-6);
  }
}

TEST(ImageOps, ScaleSizesKernelAndLimits) {
  float_Matrix in = Grey(10, 10, [](int, int) { return 1.0f; }), out;
  // The output size is not just the input size times the scale: 10 becomes 6 at 0.5, and 18 at
  // 2.0.
  ASSERT_TRUE(taImageProc::ScaleImage_float(out, in, 0.5f));
  EXPECT_EQ(out.dim(0), 6);
  EXPECT_EQ(out.dim(1), 6);
  ASSERT_TRUE(taImageProc::ScaleImage_float(out, in, 2.0f));
  EXPECT_EQ(out.dim(0), 18);
  EXPECT_NEAR(out.FastEl2d(0, 0), 1.0f, 1e-6);   // BORDER: taps clamp, weights sum 1
  float_Matrix clip;
  // The input is all ones, so an output pixel shows how much kernel weight reached it. Under CLIP
  // the taps outside the image add nothing, and the corner falls below the 1 that BORDER gives.
  taImageProc::ScaleImage_float(clip, in, 2.0f, taImageProc::CLIP);
  EXPECT_LT(clip.FastEl2d(0, 0), 0.99f);
  float_Matrix k;
  // The return value is the index of the kernel's centre along each axis, so 2 means a 5 x 5
  // kernel. An element is the product of its two axis weights over the squared axis sum: 0.5 * 1 /
  // 16 at (0, 2).
  EXPECT_EQ(taImageProc::MakeWindowKernel(k, 1.5f), 2);
  EXPECT_NEAR(k.FastEl2d(0, 2), 0.5f / 16.0f, 1e-6);   // axis weights 0.5 1 1 1 0.5, sum 4
  // The size stays 5 x 5 at 1.0, but the outer ring drops to zero and the middle 3 x 3 shares the
  // weight, 1/9 each.
  EXPECT_EQ(taImageProc::MakeWindowKernel(k, 1.0f), 2);
  EXPECT_FLOAT_EQ(k.FastEl2d(0, 0), 0.0f);
  EXPECT_NEAR(k.FastEl2d(2, 2), 1.0f / 9.0f, 1e-6);
  taMsgCapture cap;
  // A refused scale must leave the earlier result in place, so its width is compared with this
  // copy.
  const float_Matrix kept = out;
  EXPECT_FALSE(taImageProc::ScaleImage_float(out, in, 0.009f));
  EXPECT_EQ(cap.Last(), "Can't scale below .01.");
  EXPECT_FALSE(taImageProc::ScaleImage_float(out, in, 100.5f));
  EXPECT_EQ(cap.Last(), "Can't scale above 100.");
  EXPECT_EQ(out.dim(0), kept.dim(0));
  // The lower limit itself is accepted; only values below it are refused.
  EXPECT_TRUE(taImageProc::ScaleImage_float(out, in, 0.01f));
}

TEST(ImageOps, CropOrigins) {
  float_Matrix in = Grey(10, 10, Ramp), out;
  // Without the random flag the crop is centred: its origin is (10 - 4) / 2 = 3 on both axes.
  ASSERT_TRUE(taImageProc::CropImage_float(out, in, 4, 4));
  EXPECT_FLOAT_EQ(out.FastEl2d(0, 0), in.FastEl2d(3, 3));
  // A size of -1 stands for the full side of the input.
  taImageProc::CropImage_float(out, in, -1, -1);
  EXPECT_EQ(out.dim(0), 10);
  EXPECT_FLOAT_EQ(out.FastEl2d(9, 9), in.FastEl2d(9, 9));
  // A random crop as large as the input has a single possible origin, 0, and so returns the image
  // unchanged.
  taImageProc::CropImage_float(out, in, 10, 10, taImageProc::BORDER, true);
  EXPECT_FLOAT_EQ(out.FastEl2d(0, 0), in.FastEl2d(0, 0));
  // a random 8-wide crop of 10 may start at 0, 1 or 2: the last origin is drawn too
  MTRnd::GetRnd(-1)->seed(5);
  std::set<int> seen;
  for (int i = 0; i < 200; ++i) {
    taImageProc::CropImage_float(out, in, 8, 10, taImageProc::BORDER, true);
    // The height is not cropped, so y starts at 0 and the first pixel holds 0.1 times the x
    // origin; times 10 and rounded, it is the origin itself.
    seen.insert((int)std::lround(out.FastEl2d(0, 0) * 10.0f));
  }
  EXPECT_EQ(seen, (std::set<int>{0, 1, 2}));
}

TEST(ImageOps, TransformAndWindowSampling) {
  float_Matrix in = Grey(8, 8, Ramp), out;
  // The copy must be taken before the call, which also writes to its input. With the ring rendered
  // on it, it is the result expected when nothing is moved, turned or scaled.
  float_Matrix orig = in;
  ASSERT_TRUE(taImageProc::TransformImage_float(out, in));
  taImageProc::RenderBorder_float(orig);
  for (int i = 0; i < orig.size; ++i) EXPECT_FLOAT_EQ(out.el[i], orig.el[i]);
  EXPECT_FLOAT_EQ(in.el[0], orig.el[0]);   // the input's ring was rendered too
  taMsgCapture cap;
  EXPECT_FALSE(taImageProc::TransformImage_float(out, in, 0, 0, 0, 200.0f));
  EXPECT_EQ(cap.Last(), "Can't scale above 100.");

  // The pattern jumps about on purpose: a symmetric blur leaves a straight ramp unchanged inside
  // the image, so a ramp would hide wrong kernel weights there.
  float_Matrix img = Grey(8, 6, [](int x, int y) { return (float)((x * 5 + y * 3) % 7); });
  // A window of the image's own size, centred, unturned and at scale 1, still smooths: each pixel
  // becomes a 1-2-1 average along both axes.
  ASSERT_TRUE(taImageProc::SampleImageWindow_float(out, img, 8, 6, 0.5f, 0.5f, 0.0f, 1.0f, taImageProc::WRAP));
  const float k[3] = {0.25f, 0.5f, 0.25f};
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) {
      float s = 0;
      for (int j = -1; j <= 1; ++j)
        for (int i = -1; i <= 1; ++i) s += k[i + 1] * k[j + 1] * img.FastEl2d((x + i + 8) % 8, (y + j + 6) % 6);
      EXPECT_NEAR(out.FastEl2d(x, y), s, 1e-5) << x << "," << y;
    }
  float_Matrix flat = Grey(9, 9, [](int, int) { return 0.3f; });
  // With a turn and a scale there is no simple formula per pixel, but weights that sum to 1 must
  // return a flat image as it was.
  ASSERT_TRUE(taImageProc::SampleImageWindow_float(out, flat, 5, 5, 0.5f, 0.5f, 0.1f, 1.5f));
  for (int i = 0; i < out.size; ++i) EXPECT_NEAR(out.el[i], 0.3f, 1e-5);
}

TEST(ImageOps, FadeAndOccluder) {
  // The frame is 0 and the inside 1, so after the fade each pixel reads directly as the weight of
  // its original value.
  float_Matrix m = Grey(20, 20, [](int x, int y) { return (x == 0 || y == 0 || x == 19 || y == 19) ? 0.0f : 1.0f; });
  ASSERT_TRUE(taImageProc::FadeEdgesToBorder_float(m, 8));
  for (int i = 1; i <= 8; ++i) {
    // The weight is i / (8 + 1), so it runs from 1/9 next to the frame to 8/9 at the last faded
    // pixel and reaches neither 0 nor 1 inside the band.
    EXPECT_NEAR(m.FastEl2d(i, 10), i / 9.0f, 1e-6) << i;
    EXPECT_NEAR(m.FastEl2d(10, 19 - i), i / 9.0f, 1e-6) << i;
  }
  // Pixel 9 is the first one past the band of 8 and keeps its full value.
  EXPECT_FLOAT_EQ(m.FastEl2d(9, 10), 1.0f);
  // When the border has the same colour as the inside, fading toward it must change nothing.
  float_Matrix u = Grey(20, 20, [](int, int) { return 0.5f; });
  taImageProc::FadeEdgesToBorder_float(u, 8);
  for (int i = 0; i < u.size; ++i) EXPECT_NEAR(u.el[i], 0.5f, 1e-6);
  float_Matrix r = Grey(5, 5, Ramp), r0 = r;
  taImageProc::FadeEdgesToBorder_float(r, 0);
  for (int i = 0; i < r.size; ++i) EXPECT_FLOAT_EQ(r.el[i], r0.el[i]);

  // Only pixel (0, 0) is 0. An occluder painted 0 therefore takes its colour from that one pixel;
  // a mean over the border would come out close to 1.
  float_Matrix o = Grey(100, 100, [](int x, int y) { return x == 0 && y == 0 ? 0.0f : 1.0f; });
  ASSERT_TRUE(taImageProc::RenderOccluderBorderColor_float(o, 0.25f, 0.25f, 0.75f, 0.75f));
  // Corners are fractions of the size, and the far edge is exclusive: 0.25 to 0.75 of 100 covers
  // pixels 25 to 74, so 24 and 75 stay as they were.
  EXPECT_FLOAT_EQ(o.FastEl2d(25, 25), 0.0f);
  EXPECT_FLOAT_EQ(o.FastEl2d(74, 74), 0.0f);
  EXPECT_FLOAT_EQ(o.FastEl2d(75, 50), 1.0f);
  EXPECT_FLOAT_EQ(o.FastEl2d(24, 50), 1.0f);
  // corners beyond the image stop at its edges
  ASSERT_TRUE(taImageProc::RenderOccluderBorderColor_float(o, -1.0f, -1.0f, 3.0f, 3.0f));
  for (int i = 0; i < o.size; ++i) ASSERT_FLOAT_EQ(o.el[i], 0.0f);
}

TEST(ImageOps, ConversionsAndFlip) {
  // Grey is the mean over all planes, alpha included: (1 + 0 + 0 + 1) / 4 = 0.5 here, but 1/3 for
  // the same red without an alpha plane.
  float_Matrix rgba = Rgba(2, 2, 1, 0, 0, 1), grey;
  ASSERT_TRUE(taImageProc::RGBToGrey(grey, rgba));
  EXPECT_FLOAT_EQ(grey.FastEl2d(1, 1), 0.5f);
  float_Matrix rgb;
  rgb.SetGeom(3, 2, 2, 3);
  taImageProc::RenderFill(rgb, 1, 0, 0, 1);
  taImageProc::RGBToGrey(grey, rgb);
  EXPECT_FLOAT_EQ(grey.FastEl2d(0, 0), 1.0f / 3.0f);
  float_Matrix g2 = Grey(3, 2, Ramp), back;
  // The last argument asks for an alpha plane, which is filled with 1; the grey value is copied to
  // the colour planes.
  ASSERT_TRUE(taImageProc::GreyToRGB(back, g2, true));
  ASSERT_EQ(back.dim(2), 4);
  EXPECT_FLOAT_EQ(back.FastEl3d(2, 1, 1), g2.FastEl2d(2, 1));
  EXPECT_FLOAT_EQ(back.FastEl3d(2, 1, 3), 1.0f);

  float_Matrix col;
  col.SetGeom(3, 3, 4, 3);
  // Each element gets a different value, so a flip that mixed up columns or colour planes would be
  // caught. Row 0 must swap with row 3, and a second flip must restore the image.
  for (int i = 0; i < col.size; ++i) col.el[i] = 0.01f * i;
  const float_Matrix col0 = col;
  taImageProc::FlipY(col);
  EXPECT_FLOAT_EQ(col.FastEl3d(1, 0, 2), col0.FastEl3d(1, 3, 2));
  taImageProc::FlipY(col);
  for (int i = 0; i < col.size; ++i) EXPECT_FLOAT_EQ(col.el[i], col0.el[i]);
  float_Matrix gf = Grey(3, 3, Ramp);
  ASSERT_TRUE(taImageProc::FlipY(gf));   // a greyscale image flips as one plane
  EXPECT_FLOAT_EQ(gf.FastEl2d(2, 0), Ramp(2, 2));
  EXPECT_FLOAT_EQ(gf.FastEl2d(1, 1), Ramp(1, 1));
}

TEST(ImageOps, ReplaceColorAndContrast) {
  float_Matrix g;
  g.SetGeom(2, 3, 1);
  const float vals[3] = {0.505f, 0.52f, 0.49f};
  g.InitFromArray(vals, 3);
  // The arguments are the colour to match, its replacement and the tolerance; a grey image uses
  // the first value of each colour. 0.505 and 0.49 count as matches within 0.01, and 0.52 does
  // not.
  taImageProc::ReplaceColor(g, 0.5f, 0, 0, 0, 1.0f, 0, 0, 0, 0.01f);
  EXPECT_FLOAT_EQ(g.el[0], 1.0f);
  EXPECT_FLOAT_EQ(g.el[1], 0.52f);
  EXPECT_FLOAT_EQ(g.el[2], 1.0f);
  g.InitFromArray(vals, 3);
  // The final flag inverts the choice: matching pixels stay and the others are replaced. The
  // values are reloaded first because the call above changed them in place.
  taImageProc::ReplaceColor(g, 0.5f, 0, 0, 0, 1.0f, 0, 0, 0, 0.01f, true);
  EXPECT_FLOAT_EQ(g.el[0], 0.505f);
  EXPECT_FLOAT_EQ(g.el[1], 1.0f);

  float_Matrix c;
  c.SetGeom(2, 2, 1);
  c.el[0] = 1.0f;
  c.el[1] = 0.0f;
  // Each value moves toward the background by the contrast factor: 0.5 + (1 - 0.5) * 0.5 = 0.75,
  // and 0 becomes 0.25.
  ASSERT_TRUE(taImageProc::AdjustContrast(c, 0.5f, 0.5f));
  EXPECT_FLOAT_EQ(c.el[0], 0.75f);
  EXPECT_FLOAT_EQ(c.el[1], 0.25f);
  taMsgCapture cap;
  EXPECT_FALSE(taImageProc::AdjustContrast(c, 0.5f, 1.5f));
  EXPECT_FALSE(taImageProc::AdjustContrast(c, 0.5f, -0.5f));
  EXPECT_EQ(cap.Last(), "bg_color must be between 0 and 1");
  EXPECT_FLOAT_EQ(c.el[0], 0.75f);
  float_Matrix framed = Grey(5, 5, [](int x, int y) { return (x == 0 || y == 0 || x == 4 || y == 4) ? 0.0f : 0.8f; });
  // With no background given, the border colour serves, here 0: the frame stays put and 0.8
  // doubles to 1.6. The result is not clamped to 1.
  taImageProc::AdjustContrast(framed, 2.0f);
  EXPECT_FLOAT_EQ(framed.FastEl2d(0, 0), 0.0f);
  EXPECT_FLOAT_EQ(framed.FastEl2d(2, 2), 1.6f);
}

TEST(ImageOps, Composition) {
  float_Matrix img2;
  img2.SetGeom(3, 3, 3, 3);
  taImageProc::RenderFill(img2, 0.2f, 0.4f, 0.6f, 0);
  float_Matrix a1 = Rgba(3, 3, 0.9f, 0.9f, 0.9f, 1.0f);
  // img1 is the front layer and also receives the result. Its alpha picks the mix: 1 keeps img1, 0
  // lets img2 through, and the alpha plane itself keeps its value.
  ASSERT_TRUE(taImageProc::CompositeImages(a1, img2));
  EXPECT_FLOAT_EQ(a1.FastEl3d(1, 1, 1), 0.9f);
  float_Matrix a0 = Rgba(3, 3, 0.9f, 0.9f, 0.9f, 0.0f);
  taImageProc::CompositeImages(a0, img2);
  EXPECT_FLOAT_EQ(a0.FastEl3d(1, 1, 2), 0.6f);
  EXPECT_FLOAT_EQ(a0.FastEl3d(1, 1, 3), 0.0f);

  float_Matrix big = Rgba(10, 10, 0, 0, 0, 1), small = Rgba(4, 4, 1, 1, 1, 1);
  // Here the roles are reversed: img2 is drawn onto img1. At offset 8 only 2 of its 4 columns and
  // rows fit into 10, so 2 x 2 = 4 pixels change and the rest is cut off.
  ASSERT_TRUE(taImageProc::CompositePartialImages(big, 8, 8, small));
  int changed = 0;
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) changed += big.FastEl3d(x, y, 0) > 0.5f;
  EXPECT_EQ(changed, 4);
  EXPECT_FLOAT_EQ(big.FastEl3d(9, 9, 0), 1.0f);

  // centring offsets: composite uses int(w1/2) - w2*0.5, overlay float halves
  float_Matrix c5 = Rgba(5, 5, 0, 0, 0, 1), c2 = Rgba(2, 2, 1, 1, 1, 1), c1 = Rgba(1, 1, 1, 1, 1, 1);
  // The offset is int(5 / 2) - 2 * 0.5 = 1, so the square covers pixels 1 and 2, and (3, 3) stays
  // black.
  taImageProc::CompositeAndCenterImage(c5, c2);
  EXPECT_FLOAT_EQ(c5.FastEl3d(1, 1, 0), 1.0f);
  EXPECT_FLOAT_EQ(c5.FastEl3d(3, 3, 0), 0.0f);
  c5 = Rgba(5, 5, 0, 0, 0, 1);
  // For a single pixel the offset is 2 - 0.5 = 1.5, cut to 1, so it lands at (1, 1) and not in the
  // middle.
  taImageProc::CompositeAndCenterImage(c5, c1);
  EXPECT_FLOAT_EQ(c5.FastEl3d(1, 1, 0), 1.0f);
  c5 = Rgba(5, 5, 0, 0, 0, 1);
  // Overlay halves the sizes as floats: 2.5 - 1 = 1.5, cut to 1, the same place as above. The
  // single pixel below gets 2.5 - 0.5 = 2, the true middle, which is where the two functions
  // differ.
  ASSERT_TRUE(taImageProc::OverlayImages(c5, c2));
  EXPECT_FLOAT_EQ(c5.FastEl3d(1, 1, 0), 1.0f);
  c5 = Rgba(5, 5, 0, 0, 0, 1);
  taImageProc::OverlayImages(c5, c1);
  EXPECT_FLOAT_EQ(c5.FastEl3d(2, 2, 0), 1.0f);
  EXPECT_FLOAT_EQ(c5.FastEl3d(1, 1, 0), 0.0f);
}

TEST(ImageOps, RefusalsNameTheProblem) {
  struct Case { const char* what; bool (*op)(); const char* msg; };
  // These are static so that the lambdas can use them without a capture; a capturing lambda would
  // not convert to the function pointer in Case.
  static float_Matrix big, small, grey, grey2, five, four_d, rgb_small;
  big = Rgba(10, 10, 0, 0, 0, 1);
  small = Rgba(4, 4, 1, 1, 1, 1);
  grey.SetGeom(2, 4, 4);
  grey2.SetGeom(2, 12, 12);
  five.SetGeom(3, 4, 4, 5);
  four_d.SetGeom(4, 2, 2, 2, 2);
  rgb_small.SetGeom(3, 4, 4, 3);
  const Case cases[] = {
      {"img1 smaller than img2", [] { return taImageProc::CompositePartialImages(small, 0, 0, big); },
       "img1 must be at least the size of img2"},
      {"negative offset", [] { return taImageProc::CompositePartialImages(big, -1, 2, small); },
       "offsets x and y must not be negative"},
      {"img2 without alpha", [] { return taImageProc::CompositePartialImages(big, 1, 1, rgb_small); },
       "img2 must be rgba format"},
      {"img1 grey", [] { return taImageProc::CompositeImages(grey, grey); },
       "img1 must be rgba format -- is only 2d greyscale"},
      {"img1 rgb", [] { return taImageProc::CompositeImages(rgb_small, rgb_small); },
       "img1 must be rgba format -- does not have 4 colors in outer dimension"},
      {"sizes differ", [] { return taImageProc::CompositeImages(big, small); }, "img1 must be same size as img2"},
      {"overlay dims", [] { return taImageProc::OverlayImages(big, grey); },
       "img1 and img2 must either both be grayscale or both be color"},
      {"overlay larger", [] { return taImageProc::OverlayImages(grey, grey2); },
       "img1 must be same size as or larger than img2"},
      {"overlay fewer colours", [] { return taImageProc::OverlayImages(big, rgb_small); },
       "img2 must have as many colors as img1"},
      {"five channels", [] { return taImageProc::FlipY(five); }, "taImageProc::FlipY"},
      {"four dims", [] { return taImageProc::RenderBorder_float(four_d); }, "taImageProc::RenderBorder_float"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new capture for each case ensures that the message found belongs to this call and not to
    // an earlier one.
    taMsgCapture cap;
    const float_Matrix big0 = big;
    EXPECT_FALSE(c.op());
    EXPECT_TRUE(cap.Contains(c.msg)) << cap.Last();
    // big takes part in several of the cases, so this also proves that a refusal happens before
    // any pixel is written.
    for (int i = 0; i < big.size; ++i) ASSERT_EQ(big.el[i], big0.el[i]);
  }
}

// a program reads the border colour into its variables, as the C++ calls give it
TEST(ImageOps, BorderColourFromAScript) {
  // before the host, so that they outlive its references
  float_Matrix grey_m(Grey(2, 2, [](int x, int y) { return (float)(x + 2 * y); }));
  float_Matrix rgba_m(Rgba(3, 3, 0.1f, 0.2f, 0.3f, 0.4f));
  float_Matrix flat_m;
  float_Matrix* grey = &grey_m;
  float_Matrix* rgba = &rgba_m;
  float_Matrix* flat = &flat_m;
  // A 1-D matrix is neither a grey nor a colour image, so the general border call has to refuse
  // it.
  flat->SetGeom(1, 4);
  ZscStandaloneHost host;
  host.SetScriptName("border.zsc");
  // Each matrix is passed by pointer under the name that the script text uses, with its type, so
  // the script works on the C++ object itself.
  host.AddVar("grey", float_Matrix::StatTypeDef(), Variant((taBase*)grey));
  host.AddVar("rgba", float_Matrix::StatTypeDef(), Variant((taBase*)rgba));
  host.AddVar("flat", float_Matrix::StatTypeDef(), Variant((taBase*)flat));
  // text is the program, want its return value as a string, and errors the number of errors it
  // should report.
  struct Case {
    const char* text;
    const char* want;
    int errors;
  } cases[] = {
      {"float g = -1; bool ok = taImageProc::GetBorderColor_float_grey(grey, g); return String(ok) + \" \" + g;", "true 1.5", 0},
      {"float g = -1; taImageProc::GetBorderColor_float_grey(grey, g, true); return g;", "2", 0},
      {"float r; float g; float b; float a; taImageProc::GetBorderColor_float_rgb(rgba, r, g, b, a); return String(r) + \" \" + g + \" \" + b + \" \" + a;",
       "0.1 0.2 0.3 0.4", 0},
      {"float r; float g; float b; float a = 0; taImageProc::GetBorderColor_float(grey, r, g, b, a); return String(r) + \" \" + g + \" \" + b + \" \" + a;",
       "1.5 1.5 1.5 1", 0},
      // the wrong shape is refused and leaves the variables as they were
      {"float g = -1; bool ok = taImageProc::GetBorderColor_float_grey(rgba, g); return String(ok) + \" \" + g;", "false -1", 1},
      {"float r = -1; float g; float b; float a; bool ok = taImageProc::GetBorderColor_float(flat, r, g, b, a); return String(ok) + \" \" + r;",
       "false -1", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ZscScript script;
    taMsgCapture cap;
    ASSERT_TRUE(script.Compile(c.text, &host)) << cap.Last();
    // A refused image does not stop the program: the call reports an error and returns false, and
    // the run still ends with RUN_OK, even in the cases that expect one error.
    ASSERT_EQ(script.Run(), ZscScript::RUN_OK) << cap.Last();
    EXPECT_EQ(script.return_value().toString(), taString(c.want));
    EXPECT_EQ(cap.errors(), c.errors) << cap.Last();
  }
  // A null image, or a constant where the call needs a variable to write to, gets through the
  // compiler. Each one ends the run with a single error, unlike the refusals above.
  for (const char* bad : {"float g; taImageProc::GetBorderColor_float_grey(NULL, g);", "taImageProc::GetBorderColor_float_grey(grey, 0.5);"}) {
    SCOPED_TRACE(bad);
    ZscScript script;
    taMsgCapture cap;
    ASSERT_TRUE(script.Compile(bad, &host)) << cap.Last();
    EXPECT_EQ(script.Run(), ZscScript::RUN_ERROR);
    EXPECT_EQ(cap.errors(), 1) << cap.Last();
  }
}
