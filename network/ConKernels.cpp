#include "ConKernels.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define CON_ROWS_AVX2 1
#endif

// One copy per instruction set, chosen at load time through the dynamic linker's indirect
// functions: the binary runs on any x86-64 and uses AVX2 where the processor has it.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define CON_KERNEL __attribute__((target_clones("avx2", "default")))
#else
#define CON_KERNEL
#endif

CON_KERNEL float ConKernels::Dot(const float* __restrict w, const float* __restrict x, int n) {
  if (n < NSerial) {
    float s = 0.0f;
    for (int i = 0; i < n; ++i) s += w[i] * x[i];
    return s;
  }
  float acc[NLanes] = {};
  int i = 0;
  for (; i + NLanes <= n; i += NLanes)
    for (int k = 0; k < NLanes; ++k) acc[k] += w[i + k] * x[i + k];
  for (int k = 0; i < n; ++i, ++k) acc[k] += w[i] * x[i];
  return Reduce(acc);
}

CON_KERNEL float ConKernels::DotIdx(const float* __restrict w, const float* __restrict x,
                                    const int* __restrict idx, int n) {
  if (n < NSerial) {
    float s = 0.0f;
    for (int i = 0; i < n; ++i) s += w[i] * x[idx[i]];
    return s;
  }
  float acc[NLanes] = {};
  int i = 0;
  for (; i + NLanes <= n; i += NLanes)
    for (int k = 0; k < NLanes; ++k) acc[k] += w[i + k] * x[idx[i + k]];
  for (int k = 0; i < n; ++i, ++k) acc[k] += w[i] * x[idx[i]];
  return Reduce(acc);
}

CON_KERNEL void ConKernels::Axpy(float a, const float* __restrict x, float* __restrict y, int n) {
  for (int i = 0; i < n; ++i) y[i] += a * x[i];
}

CON_KERNEL void ConKernels::AxpyIdx(float a, const float* __restrict x, float* __restrict y,
                                    const int* __restrict idx, int n) {
  for (int i = 0; i < n; ++i) y[idx[i]] += a * x[i];
}

CON_KERNEL void ConKernels::AxpyGather(float a, const float* __restrict x, const int* __restrict idx,
                                       float* __restrict y, int n) {
  for (int i = 0; i < n; ++i) y[i] += a * x[idx[i]];
}

int ConKernels::ContigStart(const int* idx, int n) {
  if (n <= 0) return 0;
  const int st = idx[0];
  for (int i = 1; i < n; ++i)
    if (idx[i] != st + i) return -1;
  return st;
}

#ifdef CON_ROWS_AVX2
namespace {

const bool kRowsAvx2 = __builtin_cpu_supports("avx2");
constexpr int kRowsOneByOne = 512;
// A long row streams from memory: a software prefetch this far ahead of the loads (into the
// next row near the end of this one, which a projection's block keeps next in memory) holds
// the stream near the machine's bandwidth, where the hardware prefetcher alone gets about two
// thirds of it on rows of 8K weights.
constexpr int kRowPrefetch = 1536;   // floats

// Dot's reduction tree on its 32 lanes held as four vectors: lanes k and k + 16, then k and
// k + 8, then the halves of the vector, then pairs, then the last two
__attribute__((target("avx2"))) inline float ReduceLanes(__m256 a0, __m256 a1, __m256 a2, __m256 a3) {
  a0 = _mm256_add_ps(a0, a2);
  a1 = _mm256_add_ps(a1, a3);
  a0 = _mm256_add_ps(a0, a1);
  __m128 v = _mm_add_ps(_mm256_castps256_ps128(a0), _mm256_extractf128_ps(a0, 1));
  v = _mm_add_ps(v, _mm_movehl_ps(v, v));
  v = _mm_add_ss(v, _mm_shuffle_ps(v, v, 1));
  return _mm_cvtss_f32(v);
}

// R rows at once: lane k of a row's four accumulators holds acc[k] of Dot and the remainder
// goes into the first lanes as there (the other lanes add -0, which changes no value), so the
// bits are Dot's
template <int R>
__attribute__((target("avx2"))) void DotRowsAvx2(const float* const* rows, const float* __restrict x, int n,
                                                 float* out) {
  __m256 a[R][4];
  for (int r = 0; r < R; ++r)
    for (int j = 0; j < 4; ++j) a[r][j] = _mm256_setzero_ps();
  int i = 0;
  for (; i + ConKernels::NLanes <= n; i += ConKernels::NLanes) {
    if (R == 1) {
      _mm_prefetch(reinterpret_cast<const char*>(rows[0] + i + kRowPrefetch), _MM_HINT_T0);
      _mm_prefetch(reinterpret_cast<const char*>(rows[0] + i + kRowPrefetch + 16), _MM_HINT_T0);
    }
    for (int j = 0; j < 4; ++j) {
      const __m256 xv = _mm256_loadu_ps(x + i + 8 * j);
      for (int r = 0; r < R; ++r)
        a[r][j] = _mm256_add_ps(a[r][j], _mm256_mul_ps(_mm256_loadu_ps(rows[r] + i + 8 * j), xv));
    }
  }
  for (int r = 0; r < R; ++r) {
    if (i < n) {
      alignas(32) float t[ConKernels::NLanes];
      for (int k = 0; k < ConKernels::NLanes; ++k) t[k] = -0.0f;
      const float* w = rows[r];
      for (int k = 0, m = i; m < n; ++m, ++k) t[k] = w[m] * x[m];
      for (int j = 0; j < 4; ++j) a[r][j] = _mm256_add_ps(a[r][j], _mm256_load_ps(t + 8 * j));
    }
    out[r] = ReduceLanes(a[r][0], a[r][1], a[r][2], a[r][3]);
  }
}

}  // namespace
#endif

void ConKernels::DotRows(const float* const* rows, const float* x, int n, int n_rows, float* out) {
  int r = 0;
#ifdef CON_ROWS_AVX2
  if (kRowsAvx2 && n >= NSerial) {
    // long rows stream from cache or memory best one after another, short ones are bound by
    // the arithmetic and share their loads of x
    if (n >= kRowsOneByOne) {
      for (; r < n_rows; ++r) DotRowsAvx2<1>(rows + r, x, n, out + r);
      return;
    }
    for (; r + 3 <= n_rows; r += 3) DotRowsAvx2<3>(rows + r, x, n, out + r);
    if (n_rows - r == 2) DotRowsAvx2<2>(rows + r, x, n, out + r);
    else if (n_rows - r == 1) DotRowsAvx2<1>(rows + r, x, n, out + r);
    return;
  }
#endif
  for (; r < n_rows; ++r) out[r] = Dot(rows[r], x, n);
}
