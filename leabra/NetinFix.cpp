#include "NetinFix.h"

#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define NETIN_FIX_AVX2 1
#endif

namespace {

constexpr double kMagic = 6755399441055744.0;   // 1.5 * 2^52: adding it rounds to an integer

int64_t MagicBits() {
  int64_t m;
  std::memcpy(&m, &kMagic, sizeof m);
  return m;
}
const int64_t kMagicBits = MagicBits();

// the scalar form of the vector kernel, bit for bit: max/min as maxps/minps order them (a NaN
// product becomes the lower clamp), the product by 2^32 exact, one rounding in the addition
inline int64_t Fix(float p) {
  p = p > -NetinFix::kClamp ? p : -NetinFix::kClamp;
  p = p < NetinFix::kClamp ? p : NetinFix::kClamp;
  const double y = (double)p * NetinFix::kOne + kMagic;
  int64_t b;
  std::memcpy(&b, &y, sizeof b);
  return b - kMagicBits;
}

#ifdef NETIN_FIX_AVX2
const bool kHasAvx2 = __builtin_cpu_supports("avx2");

// The weights stream from memory, one sender's row after another: a software prefetch well
// ahead of the loads (one per cache line, into the next sender's row near the end of this one,
// which a projection's block keeps next in memory) holds the stream near the bandwidth of
// the machine, where the hardware prefetcher alone gets about two thirds of it.
constexpr int kPrefetchAhead = 1536;   // floats

__attribute__((target("avx2"))) inline void Axpy8(int64_t* __restrict row, const float* __restrict w, __m256 vd,
                                                  __m256 lo, __m256 hi, __m256d magic, __m256i mbits) {
  __m256 p = _mm256_mul_ps(_mm256_loadu_ps(w), vd);
  p = _mm256_min_ps(_mm256_max_ps(p, lo), hi);
  const __m256d p0 = _mm256_add_pd(_mm256_cvtps_pd(_mm256_castps256_ps128(p)), magic);
  const __m256d p1 = _mm256_add_pd(_mm256_cvtps_pd(_mm256_extractf128_ps(p, 1)), magic);
  const __m256i q0 = _mm256_sub_epi64(_mm256_castpd_si256(p0), mbits);
  const __m256i q1 = _mm256_sub_epi64(_mm256_castpd_si256(p1), mbits);
  __m256i* r = reinterpret_cast<__m256i*>(row);
  _mm256_storeu_si256(r, _mm256_add_epi64(_mm256_loadu_si256(r), q0));
  _mm256_storeu_si256(r + 1, _mm256_add_epi64(_mm256_loadu_si256(r + 1), q1));
}

// the scale 2^32 is folded into d: a power-of-two factor rounds the product the same way, so
// w * (d * 2^32) is exactly 2^32 times the float w * d of the scalar form
__attribute__((target("avx2"))) void AxpyAvx2(int64_t* __restrict row, const float* __restrict w, float d, int n) {
  const float one = (float)NetinFix::kOne;
  const __m256 vd = _mm256_set1_ps(d * one);
  const __m256 lo = _mm256_set1_ps(-NetinFix::kClamp * one), hi = _mm256_set1_ps(NetinFix::kClamp * one);
  const __m256d magic = _mm256_set1_pd(kMagic);
  const __m256i mbits = _mm256_set1_epi64x(kMagicBits);
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    _mm_prefetch(reinterpret_cast<const char*>(w + i + kPrefetchAhead), _MM_HINT_T0);
    Axpy8(row + i, w + i, vd, lo, hi, magic, mbits);
    Axpy8(row + i + 8, w + i + 8, vd, lo, hi, magic, mbits);
  }
  for (; i + 8 <= n; i += 8) Axpy8(row + i, w + i, vd, lo, hi, magic, mbits);
  for (; i < n; ++i) row[i] += Fix(w[i] * d);
}
#endif

}  // namespace

int64_t NetinFix::ToFix(float x) { return Fix(x); }

void NetinFix::Axpy(int64_t* __restrict row, const float* __restrict w, float d, int n) {
#ifdef NETIN_FIX_AVX2
  if (kHasAvx2) return AxpyAvx2(row, w, d, n);
#endif
  for (int i = 0; i < n; ++i) row[i] += Fix(w[i] * d);
}

void NetinFix::AxpyIdx(int64_t* __restrict row, const float* __restrict w, float d, const int* __restrict idx,
                       int n) {
  for (int i = 0; i < n; ++i) row[idx[i]] += Fix(w[i] * d);
}

void NetinFix::AxpyIdxScaled(int64_t* __restrict row, const float* __restrict w, const float* __restrict sc,
                             float d, const int* __restrict idx, int n) {
  for (int i = 0; i < n; ++i) row[idx[i]] += Fix(w[i] * (d * sc[i]));
}
