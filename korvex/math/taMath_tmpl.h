#pragma once
// The vector algorithms behind taMath_float and taMath_double, written once for both
// element types over a pointer and a count. Empty vectors give 0 (and index -1).

#include "Aggregate.h"
#include "MatrixGeom.h"
#include "SimpleMathSpec.h"
#include "taMath.h"
#include "taMisc.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

namespace ta_math_t {

template <class T> T sum(const T* v, int n) { T s = 0; for (int i = 0; i < n; ++i) s += v[i]; return s; }
template <class T> T prod(const T* v, int n) {
  if (n <= 0) return 0;
  T s = 1; for (int i = 0; i < n; ++i) s *= v[i]; return s;
}
template <class T> T mean(const T* v, int n) { return n > 0 ? sum(v, n) / (T)n : 0; }
template <class T> T ss_mean(const T* v, int n) {
  T m = mean(v, n), s = 0;
  for (int i = 0; i < n; ++i) { T d = v[i] - m; s += d * d; }
  return s;
}
template <class T> T var(const T* v, int n) { return n > 0 ? ss_mean(v, n) / (T)n : 0; }
template <class T> T std_dev(const T* v, int n) { return std::sqrt(var(v, n)); }
template <class T> T sem(const T* v, int n) { return n > 0 ? std_dev(v, n) / std::sqrt((T)n) : 0; }
template <class T> T ss_len(const T* v, int n) { T s = 0; for (int i = 0; i < n; ++i) s += v[i] * v[i]; return s; }
template <class T> T abs_sum(const T* v, int n) { T s = 0; for (int i = 0; i < n; ++i) s += std::fabs(v[i]); return s; }

// F(a, b) is true when a should replace the best so far b
template <class T, class F> T best(const T* v, int n, int& idx, F better) {
  idx = -1;
  if (n <= 0) return 0;
  idx = 0;
  for (int i = 1; i < n; ++i) if (better(v[i], v[idx])) idx = i;
  return v[idx];
}
template <class T> T max(const T* v, int n, int& idx) { return best(v, n, idx, [](T a, T b) { return a > b; }); }
template <class T> T min(const T* v, int n, int& idx) { return best(v, n, idx, [](T a, T b) { return a < b; }); }
template <class T> T abs_max(const T* v, int n, int& idx) {
  best(v, n, idx, [](T a, T b) { return std::fabs(a) > std::fabs(b); });
  return idx < 0 ? 0 : std::fabs(v[idx]);
}
template <class T> T abs_min(const T* v, int n, int& idx) {
  best(v, n, idx, [](T a, T b) { return std::fabs(a) < std::fabs(b); });
  return idx < 0 ? 0 : std::fabs(v[idx]);
}

// the value at proportion p of the sorted values (p = 0.5: the median, mean of the middle
// two for an even count)
template <class T> T quantile(const T* v, int n, double p) {
  if (n <= 0) return 0;
  std::vector<T> s(v, v + n);
  std::sort(s.begin(), s.end());
  if (p == 0.5 && n % 2 == 0) return (s[n / 2 - 1] + s[n / 2]) / (T)2;
  int i = (int)std::lround(std::clamp(p, 0.0, 1.0) * (n - 1));
  return s[i];
}
template <class T> T median(const T* v, int n) { return quantile(v, n, 0.5); }
template <class T> T mode(const T* v, int n) {
  if (n <= 0) return 0;
  std::vector<T> s(v, v + n);
  std::sort(s.begin(), s.end());
  T best_v = s[0];
  int best_n = 0;
  for (int i = 0; i < n;) {
    int j = i;
    while (j < n && s[j] == s[i]) ++j;
    if (j - i > best_n) { best_n = j - i; best_v = s[i]; }
    i = j;
  }
  return best_v;
}
template <class T> int count(const T* v, int n, const Relation& rel) {
  int c = 0;
  for (int i = 0; i < n; ++i) if (rel.Evaluate((double)v[i])) ++c;
  return c;
}
// the k-th largest (descending) or k-th smallest value; k is clipped into 1..n
template <class T> T kwta(const T* v, int n, int k, bool descending) {
  if (n <= 0) return 0;
  k = std::clamp(k, 1, n);
  std::vector<T> s(v, v + n);
  if (descending) std::nth_element(s.begin(), s.begin() + (k - 1), s.end(), [](T a, T b) { return a > b; });
  else std::nth_element(s.begin(), s.begin() + (k - 1), s.end());
  return s[k - 1];
}

// --- distances; differences within tolerance count as 0. With norm: SUM_SQUARES and HAMMING
// are divided by n, EUCLIDIAN becomes the root mean square, INNER_PROD becomes the cosine,
// CROSS_ENTROPY is divided by n.
template <class T> T sum_squares(const T* a, const T* b, int n, bool norm, T tol) {
  T s = 0;
  for (int i = 0; i < n; ++i) { T d = a[i] - b[i]; if (std::fabs(d) > tol) s += d * d; }
  return (norm && n > 0) ? s / (T)n : s;
}
template <class T> T euc_dist(const T* a, const T* b, int n, bool norm, T tol) {
  return std::sqrt(sum_squares(a, b, n, norm, tol));
}
template <class T> T hamming(const T* a, const T* b, int n, bool norm, T tol) {
  T s = 0;
  for (int i = 0; i < n; ++i) { T d = std::fabs(a[i] - b[i]); if (d > tol) s += d; }
  return (norm && n > 0) ? s / (T)n : s;
}
template <class T> T covar(const T* a, const T* b, int n) {
  if (n <= 0) return 0;
  T ma = mean(a, n), mb = mean(b, n), s = 0;
  for (int i = 0; i < n; ++i) s += (a[i] - ma) * (b[i] - mb);
  return s / (T)n;
}
template <class T> T correl(const T* a, const T* b, int n) {
  if (n <= 0) return 0;
  T ma = mean(a, n), mb = mean(b, n), s = 0, sa = 0, sb = 0;
  for (int i = 0; i < n; ++i) {
    T da = a[i] - ma, db = b[i] - mb;
    s += da * db; sa += da * da; sb += db * db;
  }
  T den = std::sqrt(sa * sb);
  return den > 0 ? s / den : 0;
}
template <class T> T inner_prod(const T* a, const T* b, int n, bool norm) {
  T s = 0;
  for (int i = 0; i < n; ++i) s += a[i] * b[i];
  if (!norm) return s;
  T den = std::sqrt(ss_len(a, n) * ss_len(b, n));
  return den > 0 ? s / den : 0;
}
template <class T> T cross_entropy(const T* a, const T* b, int n, bool norm) {
  const T eps = (T)1e-6;
  T s = 0;
  for (int i = 0; i < n; ++i) {
    T p = std::clamp(a[i], eps, (T)1 - eps), t = b[i];
    if (t > 0) s += t * std::log(t / p);
    if (t < 1) s += (1 - t) * std::log((1 - t) / (1 - p));
  }
  return (norm && n > 0) ? s / (T)n : s;
}
template <class T> T dist(const T* a, const T* b, int n, taMath::DistMetric m, bool norm, T tol) {
  switch (m) {
    case taMath::SUM_SQUARES: return sum_squares(a, b, n, norm, tol);
    case taMath::EUCLIDIAN: return euc_dist(a, b, n, norm, tol);
    case taMath::HAMMING: return hamming(a, b, n, norm, tol);
    case taMath::COVAR: return covar(a, b, n);
    case taMath::CORREL: return correl(a, b, n);
    case taMath::INNER_PROD: return inner_prod(a, b, n, norm);
    case taMath::CROSS_ENTROPY: return cross_entropy(a, b, n, norm);
  }
  return 0;
}

// --- in-place transforms; each returns whether it changed the vector's scale
template <class T> bool norm_len(T* v, int n, T len) {
  T l = std::sqrt(ss_len(v, n));
  if (!(l > 0)) return false;
  T f = len / l;
  for (int i = 0; i < n; ++i) v[i] *= f;
  return true;
}
// shifts so that the smallest value is at least min, then scales so that the values sum to sum
template <class T> bool norm_sum(T* v, int n, T s, T mn) {
  if (n <= 0) return false;
  int idx;
  T cur_min = min(v, n, idx);
  if (cur_min < mn) for (int i = 0; i < n; ++i) v[i] += mn - cur_min;
  T tot = sum(v, n);
  if (tot == 0) return false;
  T f = s / tot;
  for (int i = 0; i < n; ++i) v[i] *= f;
  return true;
}
template <class T> bool norm_max(T* v, int n, T mx) {
  int idx;
  T cur = max(v, n, idx);
  if (!(cur != 0)) return false;
  T f = mx / cur;
  for (int i = 0; i < n; ++i) v[i] *= f;
  return true;
}
template <class T> bool norm_abs_max(T* v, int n, T mx) {
  int idx;
  T cur = abs_max(v, n, idx);
  if (!(cur > 0)) return false;
  T f = mx / cur;
  for (int i = 0; i < n; ++i) v[i] *= f;
  return true;
}
// values >= thr become high, the others low
template <class T> void threshold(T* v, int n, T thr, T low, T high) {
  for (int i = 0; i < n; ++i) v[i] = v[i] >= thr ? high : low;
}
template <class T> void threshold_low(T* v, int n, T thr, T low) {
  for (int i = 0; i < n; ++i) if (v[i] < thr) v[i] = low;
}
template <class T> void threshold_high(T* v, int n, T thr, T high) {
  for (int i = 0; i < n; ++i) if (v[i] > thr) v[i] = high;
}
template <class T> void simple_math(T* v, int n, const SimpleMathSpec& sm) {
  for (int i = 0; i < n; ++i) v[i] = (T)sm.Evaluate(v[i]);
}

template <class T> T aggregate(const T* v, int n, const Aggregate& agg) {
  int idx;
  switch (agg.op) {
    case Aggregate::GROUP:
    case Aggregate::FIRST: return n > 0 ? v[0] : 0;
    case Aggregate::LAST: return n > 0 ? v[n - 1] : 0;
    case Aggregate::FIND_FIRST:
      for (int i = 0; i < n; ++i) if (agg.rel.Evaluate((double)v[i])) return (T)i;
      return -1;
    case Aggregate::FIND_LAST:
      for (int i = n - 1; i >= 0; --i) if (agg.rel.Evaluate((double)v[i])) return (T)i;
      return -1;
    case Aggregate::MIN: return min(v, n, idx);
    case Aggregate::MAX: return max(v, n, idx);
    case Aggregate::ABS_MIN: return abs_min(v, n, idx);
    case Aggregate::ABS_MAX: return abs_max(v, n, idx);
    case Aggregate::SUM: return sum(v, n);
    case Aggregate::PROD: return prod(v, n);
    case Aggregate::MEAN: return mean(v, n);
    case Aggregate::VAR: return var(v, n);
    case Aggregate::SS: return ss_mean(v, n);
    case Aggregate::STDEV: return std_dev(v, n);
    case Aggregate::SEM: return sem(v, n);
    case Aggregate::N: return (T)n;
    case Aggregate::COUNT: return (T)count(v, n, agg.rel);
    case Aggregate::MEDIAN: return median(v, n);
    case Aggregate::MODE: return mode(v, n);
    case Aggregate::QUANTILE: return quantile(v, n, agg.prop);
    case Aggregate::ABS_SUM: return abs_sum(v, n);
    case Aggregate::NONE: return 0;
  }
  return 0;
}

// --- matrices of element type T (M is float_Matrix or double_Matrix). A 2-d matrix is
// [cols][rows]: d0 is the column (fastest), d1 the row, so the flat values are the rows.

// dst = a * b; false (reported) unless both are 2-d with a's columns = b's rows
template <class M> bool mat_mult(M* dst, const M* a, const M* b, const char* who) {
  if (!dst || !a || !b) {
    taMisc::Error(who, "needs three matrices");
    return false;
  }
  if (a->dims() != 2 || b->dims() != 2 || a->dim(0) != b->dim(1)) {
    taMisc::Error(who, "needs two 2-d matrices with the columns of the first equal to the rows of the second, got",
                  a->geom.ToString(), "and", b->geom.ToString());
    return false;
  }
  const int n = a->dim(1), m = b->dim(0), k_n = a->dim(0);
  // dst may be a or b: work in a scratch copy
  std::vector<typename M::ElType> r((size_t)n * m, 0);
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < k_n; ++k) {
      const auto aik = a->el[i * k_n + k];
      for (int j = 0; j < m; ++j) r[(size_t)i * m + j] += aik * b->el[k * m + j];
    }
  if (!dst->SetGeom(2, m, n)) return false;
  std::copy(r.begin(), r.end(), dst->el);
  return true;
}

template <class M> bool mat_transpose(M* dst, const M* src, const char* who) {
  if (!dst || !src) {
    taMisc::Error(who, "needs two matrices");
    return false;
  }
  if (src->dims() != 2) {
    taMisc::Error(who, "needs a 2-d matrix, got", src->geom.ToString());
    return false;
  }
  const int cols = src->dim(0), rows = src->dim(1);
  std::vector<typename M::ElType> r(src->el, src->el + src->size);
  if (!dst->SetGeom(2, rows, cols)) return false;
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < cols; ++j) dst->el[j * rows + i] = r[(size_t)i * cols + j];
  return true;
}

// dst[cell] = the aggregate of src[cell, frame] over the frames (the outermost dimension)
template <class M> bool mat_frame_aggregate(M* dst, const M* src, const Aggregate& agg, const char* who) {
  if (!dst || !src || src->dims() < 1) {
    taMisc::Error(who, "needs a destination and a source matrix with at least one dimension");
    return false;
  }
  if (dst == src) {
    taMisc::Error(who, "the destination cannot be the source");
    return false;
  }
  const int frames = src->Frames(), fsz = src->FrameSize();
  MatrixGeom g;
  if (src->dims() == 1) g.SetGeom(1, 1);
  else for (int d = 0; d < src->dims() - 1; ++d) g.AddDim(src->dim(d));
  if (!dst->SetGeomN(g)) return false;
  std::vector<typename M::ElType> col((size_t)frames);
  for (int c = 0; c < fsz; ++c) {
    for (int f = 0; f < frames; ++f) col[f] = src->el[(size_t)f * fsz + c];
    dst->el[c] = aggregate(col.data(), frames, agg);
  }
  return true;
}

// the discrete Fourier transform X_k = sum_j x_j e^(-2 pi i j k / n) of any length n:
// radix 2 for powers of two, Bluestein's chirp through a power-of-two transform otherwise
inline void fft_pow2(std::vector<std::complex<double>>& a, bool inverse) {
  const size_t n = a.size();
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (size_t len = 2; len <= n; len <<= 1) {
    const double ang = (inverse ? 2.0 : -2.0) * 3.14159265358979323846 / (double)len;
    for (size_t i = 0; i < n; i += len)
      for (size_t k = 0; k < len / 2; ++k) {
        const std::complex<double> w = std::polar(1.0, ang * (double)k);
        const std::complex<double> u = a[i + k], v = a[i + k + len / 2] * w;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
      }
  }
  if (inverse)
    for (auto& x : a) x /= (double)n;
}

inline void dft_any(std::vector<std::complex<double>>& x) {
  const size_t n = x.size();
  if (n <= 1) return;
  if ((n & (n - 1)) == 0) {
    fft_pow2(x, false);
    return;
  }
  size_t m = 1;
  while (m < 2 * n - 1) m <<= 1;
  // chirp w_k = e^(-i pi k^2 / n); k^2 taken mod 2n keeps the angle exact for long inputs
  std::vector<std::complex<double>> w(n), a(m), b(m);
  for (size_t k = 0; k < n; ++k) {
    const unsigned long long k2 = ((unsigned long long)k * k) % (2ull * n);
    w[k] = std::polar(1.0, -3.14159265358979323846 * (double)k2 / (double)n);
  }
  for (size_t k = 0; k < n; ++k) a[k] = x[k] * w[k];
  b[0] = std::conj(w[0]);
  for (size_t k = 1; k < n; ++k) b[k] = b[m - k] = std::conj(w[k]);
  fft_pow2(a, false);
  fft_pow2(b, false);
  for (size_t i = 0; i < m; ++i) a[i] *= b[i];
  fft_pow2(a, true);
  for (size_t k = 0; k < n; ++k) x[k] = a[k] * w[k];
}

}  // namespace ta_math_t
