#pragma once
// BpKernels: the dense loops of backpropagation over a group's value arrays (weights, weight
// changes, previous changes), built for AVX2 and for plain x86-64 like the network's own
// connection kernels. Each element goes through exactly the operations of the per-connection
// rule, in the same order and without fused multiply-add, so the results are those of the
// per-connection code bit for bit.

class BpKernels {
 public:
  // the update rule for every i < n, dwt already decayed:
  //   pdw = dc * dwt + mom * pdw;  wt += wc * pdw;  dwt = 0
  // (after lrate: dc = lrate, wc = 1; before: dc = 1, wc = lrate; normalised: dc = 1 - mom,
  // wc = lrate; a factor of 1 is exact, so each form equals its own rule)
  static void Update(float dc, float mom, float wc, float* wt, float* dwt, float* pdw, int n);
  // dwt[i] += d * act[i] and acc[i] += d * wt[i] for i < n: a receiver's weight changes and
  // its share of its senders' error, in one pass over the row
  static void DwtAndBack(float d, const float* act, float* dwt, const float* wt, float* acc, int n);
};
