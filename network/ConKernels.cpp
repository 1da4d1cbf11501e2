#include "ConKernels.h"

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
