// taImageProc: filters and noise (Gaussian kernel, box blur, attention fall-off, occluding
// blobs, bubble masks). Random positions come from the calling thread's generator, x first.
#include "MTRnd.h"
#include "int_Matrix.h"
#include "taImageProc.h"
#include "taMath_float.h"
#include "taMisc.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {
// Four floats in one 16-byte register; the compiler applies + and * to each lane separately, with
// no carry between lanes.
typedef float v4f __attribute__((vector_size(16)));
// These helpers give 0 for a dimension the matrix lacks, so the checks below can call them before
// the geometry is known to be good; C_ counts anything that is not 3-D as one channel.
inline int W_(const float_Matrix& m) { return m.dims() > 0 ? m.dim(0) : 0; }
inline int H_(const float_Matrix& m) { return m.dims() > 1 ? m.dim(1) : 0; }
inline int C_(const float_Matrix& m) { return m.dims() == 3 ? m.dim(2) : 1; }

// a draw in 0..n-1 (0 for n below 1)
inline int Draw(int n) { return n < 1 ? 0 : int(MTRnd::GetRnd(-1)->genrand_int32() % uint32_t(n)); }

// Returns false so that a caller can report and leave in a single return statement.
bool Refuse(const char* op, const taString& why) {
  taMisc::Error(taString("taImageProc::") + op, why);
  return false;
}
}  // namespace

// Fills the leading n x n part, n being the first dimension, then divides it by its own sum so the
// weights add up to 1. Columns beyond n in the second dimension are neither written nor counted.
bool taImageProc::SetGaussianKernel(float_Matrix* kernel, float sigma) {
  if (!kernel) return Refuse("SetGaussianKernel", "the kernel is NULL -- make the matrix (n x n) before passing it");
  const int n = W_(*kernel);
  if (n < 1 || kernel->dims() < 2 || H_(*kernel) < n)
    return Refuse("SetGaussianKernel", "the kernel must be a matrix of at least n x n for its width n -- has geometry " +
                                           kernel->geom.ToString());
  // Offset of the first cell from the peak: n = 5 gives -2..2, while n = 4 gives -1..2, so an even
  // kernel peaks at index 1 and leans to the high side.
  const int o = -((n - 1) / 2);
  const float den = (sigma + sigma) * sigma;
  double sum = 0.0;
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      // With n = 3 and sigma = 1 the centre is 1, the sides exp(-0.5) = 0.607 and the corners
      // exp(-1) = 0.368; they sum to about 4.90, so the centre ends near 0.204.
      const int d2 = (o + i) * (o + i) + (o + j) * (o + j);
      const float v = std::exp(-float(d2) / den);
      kernel->FastEl2d(i, j) = v;
      sum += v;
    }
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) kernel->FastEl2d(i, j) = float(kernel->FastEl2d(i, j) / sum);
  return true;
}

// Works in two passes over a separate buffer: fast loops for pixels whose whole window lies in the
// image, then a slower path for the rest. The image is overwritten only at the end, since
// neighbouring pixels still need the original values.
bool taImageProc::Blur(float_Matrix& img, int kernel_size) {
  if (!CheckImage(img, "Blur")) return false;
  if (img.dims() > 2) return Refuse("Blur", "image must be greyscale");
  if (kernel_size < 3) return Refuse("Blur", "minimum window size is 3");
  // The window spans offsets -hk to ks - hk - 1, so an even size reaches one pixel further right
  // and up: ks = 4 covers -1..2.
  const int w = W_(img), h = H_(img), ks = kernel_size, hk = (ks - 1) / 2;
  const float wt = 1.0f / float(ks * ks);
  // scratch kept per thread: no allocation per image once a size has been seen
  thread_local std::vector<float> out_buf;
  out_buf.resize(std::size_t(w) * h);
  float* out = out_buf.data();
  // pixels whose window lies inside: no edge tests, the taps in the same order as the edge
  // path (so the same sums)
  const int x0 = hk, x1 = w - (ks - hk) + 1, y0 = hk, y1 = h - (ks - hk) + 1;   // [x0, x1) inside
  // For w = 10 and ks = 3 the interior is x = 1..8. A window wider than the image leaves x1 <= x0,
  // and the edge path then computes every pixel.
  if (x1 > x0) {
    for (int y = std::max(y0, 0); y < y1; ++y) {
      float* __restrict o = out + std::size_t(y) * w;
      // The first tap of the window belonging to x = 0; adding x and ky rows gives the start of
      // each window row for the current pixel.
      const float* base = img.el + std::size_t(y - hk) * w - hk;
      int x = x0;
      // four pixels per register, their sums kept over all taps, each lane the same
      // sequence of multiply-then-add as one pixel alone
      const v4f wtv = {wt, wt, wt, wt};
      // sixteen pixels at a time in four independent sums, so the additions overlap
      for (; x + 16 <= x1; x += 16) {
        v4f a0 = {0.0f, 0.0f, 0.0f, 0.0f}, a1 = a0, a2 = a0, a3 = a0;
        for (int ky = 0; ky < ks; ++ky) {
          const float* row = base + std::size_t(ky) * w + x;
          for (int kx = 0; kx < ks; ++kx) {
            v4f v0, v1, v2, v3;
            // Copied with memcpy because row + kx is generally not aligned to 16 bytes, which a
            // direct vector access would require.
            std::memcpy(&v0, row + kx, sizeof(v0));
            std::memcpy(&v1, row + kx + 4, sizeof(v1));
            std::memcpy(&v2, row + kx + 8, sizeof(v2));
            std::memcpy(&v3, row + kx + 12, sizeof(v3));
            a0 += wtv * v0;
            a1 += wtv * v1;
            a2 += wtv * v2;
            a3 += wtv * v3;
          }
        }
        std::memcpy(o + x, &a0, sizeof(a0));
        std::memcpy(o + x + 4, &a1, sizeof(a1));
        std::memcpy(o + x + 8, &a2, sizeof(a2));
        std::memcpy(o + x + 12, &a3, sizeof(a3));
      }
      // Takes what the wide loop left, and the scalar loop takes the last few: 30 interior pixels
      // go as 16, then three groups of 4, then 2 singles.
      for (; x + 4 <= x1; x += 4) {
        v4f acc = {0.0f, 0.0f, 0.0f, 0.0f};
        for (int ky = 0; ky < ks; ++ky) {
          const float* row = base + std::size_t(ky) * w + x;
          for (int kx = 0; kx < ks; ++kx) {
            v4f v;
            std::memcpy(&v, row + kx, sizeof(v));
            acc += wtv * v;
          }
        }
        std::memcpy(o + x, &acc, sizeof(acc));
      }
      for (; x < x1; ++x) {
        float acc = 0.0f;
        for (int ky = 0; ky < ks; ++ky) {
          const float* row = base + std::size_t(ky) * w + x;
          for (int kx = 0; kx < ks; ++kx) acc += wt * row[kx];
        }
        o[x] = acc;
      }
    }
  }
  for (int y = 0; y < h; ++y) {
    const bool row_inside = y >= y0 && y < y1 && x1 > x0;
    for (int x = 0; x < w; ++x) {
      // Jumps to the last interior pixel; the loop's own increment then lands on x1, the first
      // pixel of the right edge.
      if (row_inside && x == x0) {   // the interior is done above
        x = x1 - 1;
        continue;
      }
      // the taps inside, in row order, without a test per tap; the outside weight is the
      // same sequence of additions as a per-tap test would make
      const int kx_lo = std::max(-hk, -x), kx_hi = std::min(ks - hk, w - x);
      const int ky_lo = std::max(-hk, -y), ky_hi = std::min(ks - hk, h - y);
      float total = 0.0f, outside = 0.0f;
      // In a corner with ks = 3 the clipped ranges are 2 x 2, so n_in is 4 and the remaining 5 of
      // the 9 taps count as outside.
      const int n_in = std::max(0, kx_hi - kx_lo) * std::max(0, ky_hi - ky_lo);
      for (int ky = ky_lo; ky < ky_hi; ++ky) {
        const float* row = img.el + std::size_t(y + ky) * w + x;
        for (int kx = kx_lo; kx < kx_hi; ++kx) total += wt * row[kx];
      }
      for (int i = ks * ks - n_in; i > 0; --i) outside += wt;
      // Dividing by the weight that fell inside turns the partial sum into a mean: in that corner,
      // four taps of weight 1/9 are divided by 4/9. The bounds skip full windows and prevent a
      // division by zero.
      if (outside > 0.0f && outside < 1.0f) total = float(double(total) / (1.0 - double(outside)));
      out[std::size_t(y) * w + x] = total;
    }
  }
  std::copy(out, out + std::size_t(w) * h, img.el);
  return true;
}

// Measures distance in coordinates stretched so that the shorter side counts as much as the longer
// one, which makes the circle test an ellipse in pixels. Each channel is attenuated and rescaled
// on its own, so the ratios between channels can change.
bool taImageProc::AttentionFilter(float_Matrix& mat, float radius_pct) {
  if (!CheckImage(mat, "AttentionFilter")) return false;
  const int w = W_(mat), h = H_(mat);
  // a half size of 0 would divide by zero in the stretch
  if (w < 2 || h < 2) return Refuse("AttentionFilter", "the matrix must be at least 2 x 2 -- has geometry " + mat.geom.ToString());
  const int hx = w / 2, hy = h / 2;
  // For 200 x 100 the half sizes are 100 and 50, giving sx = 1 and sy = 2. With radius_pct 0.5, r2
  // is 2500; a pixel 40 rows from the centre has d2 = 6400 and is scaled by 0.39.
  const float m = float(std::max(hx, hy)), sx = m / float(hx), sy = m / float(hy);
  const float r2 = (m * radius_pct) * (m * radius_pct);
  for (int c = 0; c < C_(mat); ++c) {
    float* p = mat.el + std::size_t(c) * w * h;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const float dx = float(x - hx) * sx, dy = float(y - hy) * sy;
        const float d2 = dx * dx + dy * dy;
        // The factor is 1 at the ellipse itself, so there is no visible step, and d2 cannot be 0
        // here because it exceeds r2.
        if (d2 > r2) p[y * w + x] *= r2 / d2;
      }
    int idx;
    // Nearly black planes are left alone; stretching them to 1 would only magnify residue.
    if (taMath_float::vec_max(p, w * h, idx) > 0.01f) taMath_float::vec_norm_max(p, w * h, 1.0f);
  }
  return true;
}

// Builds one blob shape as a table, then stamps it at n random centres, blending each channel
// towards the chosen colour. Blobs may overlap, so pct_occlude sets the number of blobs and not an
// exact covered area.
bool taImageProc::BlobBlurOcclude(float_Matrix& img, float pct_occlude, float circ_radius, float gauss_sig,
                                  EdgeMode edge, bool use_border_clr) {
  if (!CheckImage(img, "BlobBlurOcclude")) return false;
  const int w = W_(img), h = H_(img), nc = C_(img);
  const float rad = float(w) * circ_radius, sg = float(w) * gauss_sig;
  // Half the blob's width: the flat radius plus two sigmas of falloff, each cut to whole pixels.
  // With w = 100 and the defaults this is 5 + 10 = 15. It must be at least 1 because the blob
  // count divides by it.
  const int l = int(rad) + int(2.0f * sg);
  if (l < 1)
    return Refuse("BlobBlurOcclude", "the blobs have no size (radius " + taString(rad) + " and sigma " + taString(sg) +
                                         " pixels) -- raise circ_radius or gauss_sig");
  const int k = 2 * l;
  const int gx = w / l + 1, gy = h / l + 1;
  // For a 100 x 100 image with l = 15 the grid is 7 x 7; pct_occlude 0.5 gives 61 blobs, and
  // exactly 1.0 gives 123 doubled to 246.
  int n = int(pct_occlude * 2.5f * float(gx) * float(gy) + 0.5f);
  if (pct_occlude == 1.0f) n *= 2;
  std::vector<float> K(std::size_t(k) * k), A(std::size_t(k) * k);
  // k is even, so the shape's centre falls between two pixels, at 14.5 for k = 30.
  const float ctr = float(k - 1) * 0.5f;
  float kmax = 0.0f, ksum = 0.0f;
  for (int j = 0; j < k; ++j)
    for (int i = 0; i < k; ++i) {
      const float d = taMath_float::hypot(float(i) - ctr, float(j) - ctr);
      const float v = d <= rad ? 1.0f : std::exp(-0.5f * ((d - rad) / sg) * ((d - rad) / sg));
      K[j * k + i] = v;
      kmax = std::max(kmax, v);
      ksum += v;
    }
  for (std::size_t i = 0; i < K.size(); ++i) {
    // Two scalings of the same shape: A sums to 1 and serves as averaging weights, K peaks at 1
    // and serves as blending opacity.
    A[i] = ksum > 0.0f ? K[i] / ksum : 0.0f;
    K[i] = kmax > 0.0f ? K[i] / kmax : 0.0f;
  }
  float border[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  // Read once before any blob is drawn, so blobs that cover the border cannot shift the colour of
  // later ones.
  if (use_border_clr) {
    if (img.dims() == 3) GetBorderColor_float_rgb(img, border[0], border[1], border[2], border[3]);
    else GetBorderColor_float_grey(img, border[0]);
  }
  auto at = [&](int x, int y, int c) -> float& { return img.el[(std::size_t(c) * h + y) * w + x]; };
  // a blob pixel's place: wrapped under WRAP; else clamped (reading) or skipped (false)
  auto place = [&](int& x, int& y, bool clamp) {
    if (edge == WRAP) {
      // The remainder of a negative number is negative in C++, hence the second step: x = -3 with
      // w = 100 becomes 97.
      x = ((x % w) + w) % w;
      y = ((y % h) + h) % h;
      return true;
    }
    if (clamp) {
      x = std::clamp(x, 0, w - 1);
      y = std::clamp(y, 0, h - 1);
      return true;
    }
    return x >= 0 && x < w && y >= 0 && y < h;
  };
  for (int b = 0; b < n; ++b) {
    // Drawn in separate statements to fix the order x, then y; as arguments of one call their
    // order would be unspecified and the sequence of positions could differ.
    const int bx = Draw(w);
    const int by = Draw(h);
    for (int c = 0; c < nc; ++c) {
      float clr = c < 4 ? border[c] : 0.0f;
      // The average is completed for this channel before the blob is blended in, and it sees the
      // blobs already drawn, so results depend on their order.
      if (!use_border_clr) {
        clr = 0.0f;
        for (int j = 0; j < k; ++j)
          for (int i = 0; i < k; ++i) {
            int x = bx + i - l, y = by + j - l;
            place(x, y, true);
            clr += A[j * k + i] * at(x, y, c);
          }
      }
      for (int j = 0; j < k; ++j)
        for (int i = 0; i < k; ++i) {
          int x = bx + i - l, y = by + j - l;
          // Outside WRAP, the part of a blob beyond the image is cut off rather than piled up on
          // the edge pixels.
          if (!place(x, y, false)) continue;
          const float kv = K[j * k + i];
          float& p = at(x, y, c);
          p = (1.0f - kv) * p + kv * clr;
        }
    }
  }
  return true;
}

// Builds a single mask from all bubbles first, then blends every channel with it, so all channels
// open at the same places. With no bubbles the mask stays 0 and the result is the background
// alone.
bool taImageProc::BubbleMask(float_Matrix& img, int n_bubbles, float bubble_sig, float_Matrix* foreground,
                             int_Matrix* bubble_coords) {
  if (!CheckImage(img, "BubbleMask")) return false;
  const int w = W_(img), h = H_(img), nc = C_(img);
  if (n_bubbles < 0) return Refuse("BubbleMask", "n_bubbles must not be negative");
  if (foreground && (W_(*foreground) < w || H_(*foreground) < h))
    return Refuse("BubbleMask", "the foreground must be at least the size of the image -- has geometry " +
                                    foreground->geom.ToString());
  std::vector<float> mask(std::size_t(w) * h, 0.0f), scratch(std::size_t(w) * h);
  if (bubble_coords) bubble_coords->SetGeom(2, 2, n_bubbles);
  const float s = float(w) * bubble_sig, s2 = s * s;
  for (int b = 0; b < n_bubbles; ++b) {
    // every column and row may hold a bubble
    const int xb = Draw(w);
    const int yb = Draw(h);
    if (bubble_coords) {
      bubble_coords->FastEl2d(0, b) = xb;
      bubble_coords->FastEl2d(1, b) = yb;
    }
    float mx = 0.0f;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const float d2 = float((x - xb) * (x - xb) + (y - yb) * (y - yb));
        const float v = std::exp(-0.5f * d2 / s2);
        scratch[y * w + x] = v;
        mx = std::max(mx, v);
      }
    // Taking the maximum instead of a sum keeps the mask within 0..1 where bubbles overlap: 0.6
    // and 0.3 give 0.6.
    for (std::size_t i = 0; i < mask.size(); ++i) mask[i] = std::max(mask[i], mx > 0.0f ? scratch[i] / mx : 0.0f);
  }
  taMath_float::vec_threshold_low(mask.data(), int(mask.size()), 1e-8f, 0.0f);
  float border[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  // The border colour must be read before the loop below starts overwriting the image.
  if (!foreground) {
    if (img.dims() == 3) GetBorderColor_float_rgb(img, border[0], border[1], border[2], border[3]);
    else GetBorderColor_float_grey(img, border[0]);
  }
  // every plane is masked, over the foreground's plane of the same colour (its first when it
  // has fewer) or the border colour of that plane
  for (int c = 0; c < nc; ++c) {
    float* p = img.el + std::size_t(c) * w * h;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        float bg;
        if (foreground) bg = foreground->SafeEl(x, y, c < C_(*foreground) ? c : 0);
        else bg = c < 4 ? border[c] : 0.0f;
        const float m = mask[y * w + x];
        // Mask 1 keeps the pixel and 0 shows the background; with m = 0.25, a pixel of 0.8 over
        // black becomes 0.2.
        p[y * w + x] = (1.0f - m) * bg + m * p[y * w + x];
      }
  }
  return true;
}
