#include "NetinFix.h"

#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define FIX_KERNEL __attribute__((target_clones("avx2", "default")))
#else
#define FIX_KERNEL
#endif

namespace {

constexpr double kMagic = 6755399441055744.0;   // 1.5 * 2^52

inline int64_t Fix(float p) {
  p = p > NetinFix::kClamp ? NetinFix::kClamp : (p < -NetinFix::kClamp ? -NetinFix::kClamp : p);
  const double y = (double)p * NetinFix::kOne + kMagic;
  int64_t b, m;
  std::memcpy(&b, &y, sizeof b);
  constexpr double mg = kMagic;
  std::memcpy(&m, &mg, sizeof m);
  return b - m;
}

}  // namespace

int64_t NetinFix::ToFix(float x) { return Fix(x); }

FIX_KERNEL void NetinFix::Axpy(int64_t* __restrict row, const float* __restrict w, float d, int n) {
  for (int i = 0; i < n; ++i) row[i] += Fix(w[i] * d);
}

FIX_KERNEL void NetinFix::AxpyIdx(int64_t* __restrict row, const float* __restrict w, float d,
                                  const int* __restrict idx, int n) {
  for (int i = 0; i < n; ++i) row[idx[i]] += Fix(w[i] * d);
}

FIX_KERNEL void NetinFix::AxpyIdxScaled(int64_t* __restrict row, const float* __restrict w,
                                        const float* __restrict sc, float d, const int* __restrict idx, int n) {
  for (int i = 0; i < n; ++i) row[idx[i]] += Fix(w[i] * (d * sc[i]));
}
