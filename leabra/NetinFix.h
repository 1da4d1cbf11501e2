#pragma once
// NetinFix: sender-based net input in 64-bit fixed point (2^-32 resolution). Each
// contribution weight * delta is rounded once to a fixed-point integer; integer addition is
// associative, so a receiver's total is the same whatever split of the senders over tasks and
// rows added it up, and the rows are converted to float once, when they are summed.
//
// The conversion adds a magic constant in double precision (round to nearest even), which
// vectorises; it is exact for |contribution| < 2^19, and contributions are clamped to
// +-2^18 first (a Leabra net-input delta is a weight times a scaled activation change).

#include <cstdint>

namespace NetinFix {

constexpr double kOne = 4294967296.0;                 // 2^32: fixed-point units per 1.0
constexpr double kInvOne = 1.0 / 4294967296.0;
constexpr float kClamp = 262144.0f;                   // 2^18

inline float ToFloat(int64_t v) { return (float)((double)v * kInvOne); }
int64_t ToFix(float x);

// row[st + i] += fix(w[i] * d) for i < n (receivers one contiguous run)
void Axpy(int64_t* __restrict row, const float* __restrict w, float d, int n);
// row[idx[i]] += fix(w[i] * d)
void AxpyIdx(int64_t* __restrict row, const float* __restrict w, float d, const int* __restrict idx, int n);
// row[idx[i]] += fix(w[i] * (d * sc[i])): a scale per receiver
void AxpyIdxScaled(int64_t* __restrict row, const float* __restrict w, const float* __restrict sc, float d,
                   const int* __restrict idx, int n);

}  // namespace NetinFix
