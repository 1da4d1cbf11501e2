/*
 * Element-wise loops for the weight update and the backward pass; the arrays of one call must not
 * overlap, as __restrict promises.
 */
#include "BpKernels.h"

// One copy per instruction set, chosen at load time (see ConKernels.cpp).
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define BP_KERNEL __attribute__((target_clones("avx2", "default")))
#else
#define BP_KERNEL
#endif

BP_KERNEL void BpKernels::Update(float dc, float mom, float wc, float* __restrict wt, float* __restrict dwt,
                                 float* __restrict pdw, int n) {
  for (int i = 0; i < n; ++i) {
    // With dc 0.1, mom 0.9, dwt 2 and pdw 1, p is 0.2 + 0.9 = 1.1.
    const float p = dc * dwt[i] + mom * pdw[i];
    pdw[i] = p;
    wt[i] += wc * p;
    dwt[i] = 0.0f;
  }
}

BP_KERNEL void BpKernels::DwtAndBack(float d, const float* __restrict act, float* __restrict dwt,
                                     const float* __restrict wt, float* __restrict acc, int n) {
  for (int i = 0; i < n; ++i) {
    dwt[i] += d * act[i];
    acc[i] += d * wt[i];
  }
}
