#pragma once
// ConKernels: the dense loops every connection spec runs over a group's value arrays. They
// read per-unit values from the network's flat arrays (Network::act_flat, indexed by flat
// index) rather than through the unit objects, and they are built twice, for AVX2 and for
// plain x86-64, with the right one chosen when the library loads.
//
// Sums use NLanes partial sums, one per lane, reduced in a fixed tree, and the remainder
// goes into the first lanes: the result depends only on the values and their order, never
// on the instruction set or on which task computes it. No fused multiply-add, for the
// same reason. DotWith is the same sum over values fetched by a callable, so a group that
// cannot use the arrays (a pointing group, or a call outside a network pass) rounds
// exactly as the dense kernel does.

class ConKernels {
 public:
  static constexpr int NLanes = 32;
  // groups shorter than this are summed serially (the lanes would cost more than the sum)
  static constexpr int NSerial = 16;

  // sum of w[i] * x[i] over i < n
  static float Dot(const float* w, const float* x, int n);
  // out[r] = Dot(rows[r], x, n) for r < n_rows, bit for bit: a gemv over rows that share one
  // run of senders, several rows at a time so that each load of x serves all of them
  static void DotRows(const float* const* rows, const float* x, int n, int n_rows, float* out);
  // sum of w[i] * x[idx[i]] over i < n
  static float DotIdx(const float* w, const float* x, const int* idx, int n);
  // y[i] += a * x[i] over i < n
  static void Axpy(float a, const float* x, float* y, int n);
  // y[idx[i]] += a * x[i] over i < n (sender-based: x are the weights)
  static void AxpyIdx(float a, const float* x, float* y, const int* idx, int n);
  // y[i] += a * x[idx[i]] over i < n
  static void AxpyGather(float a, const float* x, const int* idx, float* y, int n);
  // idx[0] when idx[i] == idx[0] + i for every i < n, else -1 (n == 0: 0)
  static int ContigStart(const int* idx, int n);

  // the same sum as Dot, with x[i] = get(i)
  template <class Get>
  static float DotWith(const float* w, int n, Get&& get) {
    if (n < NSerial) {
      float s = 0.0f;
      for (int i = 0; i < n; ++i) s += w[i] * get(i);
      return s;
    }
    float acc[NLanes] = {};
    int i = 0;
    for (; i + NLanes <= n; i += NLanes)
      for (int k = 0; k < NLanes; ++k) acc[k] += w[i + k] * get(i + k);
    for (int k = 0; i < n; ++i, ++k) acc[k] += w[i] * get(i);
    return Reduce(acc);
  }
  // the same sum with both factors fetched
  template <class GetW, class GetX>
  static float DotWith2(int n, GetW&& getw, GetX&& getx) {
    if (n < NSerial) {
      float s = 0.0f;
      for (int i = 0; i < n; ++i) s += getw(i) * getx(i);
      return s;
    }
    float acc[NLanes] = {};
    int i = 0;
    for (; i + NLanes <= n; i += NLanes)
      for (int k = 0; k < NLanes; ++k) acc[k] += getw(i + k) * getx(i + k);
    for (int k = 0; i < n; ++i, ++k) acc[k] += getw(i) * getx(i);
    return Reduce(acc);
  }

  static float Reduce(float* acc) {
    for (int h = NLanes / 2; h >= 1; h /= 2)
      for (int k = 0; k < h; ++k) acc[k] += acc[k + h];
    return acc[0];
  }
};
