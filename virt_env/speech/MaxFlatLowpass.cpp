/*
 * Designs symmetric filter taps once in the constructor and then convolves a circular history with
 * them. The design turns beta and gamma into a rational num / den, samples the wanted response at
 * den frequencies, transforms it with a cosine sum and mirrors the result. filter and reset share
 * history_ and pos_; an early return in the constructor leaves n_taps_ at 0, which filter tests
 * first.
 */
#include "MaxFlatLowpass.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kTwoPi = 6.28318530717958647692;

// the rational num / den nearest v with den in order .. min(2 order, 200); order becomes
// den - 1
void RationalApprox(double v, int& order, int& num, int& den) {
  if (order <= 0) {
    num = den = 0;
    order = -1;
    return;
  }
  const int omax = std::min(2 * order, 200);
  const double f = std::fabs(v - std::trunc(v));
  double best = 1.0;
  int q_best = 0;
  den = order;
  for (int d = order; d <= omax; ++d) {
    const double p = d * f;
    const int q = (int)std::trunc(p + 0.5);
    const double e = std::fabs((p - q) / d);
    if (e < best) {
      best = e;
      den = d;
      q_best = q;
    }
  }
  num = (int)std::trunc(std::fabs(v)) * den + q_best;
  if (v < 0) num = -num;
  order = den - 1;
  // A fraction that rounds to 1 would put num above order; (omax - 1) / omax makes them equal, and
  // the constructor then skips its series.
  if (num == den) {
    den = omax;
    num = omax - 1;
    order = omax - 1;
  }
}

}  // namespace

MaxFlatLowpass::MaxFlatLowpass(float beta, float gamma, float cutoff) {
  if (beta <= 0.0f || beta >= 0.5f || gamma <= 0.0f || gamma >= std::min(2.0f * beta, 1.0f - 2.0f * beta)) return;
  int nt = (int)(1.0 / (4.0 * (double)gamma * gamma));
  if (nt > 160) return;
  const float ac = (float)((1.0 + std::cos(kTwoPi * beta)) / 2.0);
  int num = 0, den = 0;
  // For beta 0.2 and gamma 0.1, nt enters as 24, ac is about 0.6545 and 17/26 is chosen, giving np
  // 26 and n 51.
  RationalApprox(ac, nt, num, den);
  if (den < 1) return;
  const int np = den, n = 2 * np - 1;
  if (num == 0) num = 1;
  // arrays from 1, as the design is written
  std::vector<float> c(np + 1), a(np + 1), coef(np + 1);
  c[1] = a[1] = 1.0f;
  for (int i = 2; i <= np; ++i) {
    c[i] = (float)std::cos(kTwoPi * (double)(i - 1) / (double)n);
    const float x = (float)((1.0 - c[i]) / 2.0);
    float s = 1.0f;
    if (num != nt) {
      float y = x;
      for (int j = 1; j <= nt - num; ++j) {
        float z = y;
        for (int jj = 1; jj <= num - 1; ++jj) z = (float)(z * (1.0 + (double)j / (double)jj));
        y *= x;
        s += z;
      }
    }
    const float omx = 1.0f - x;
    a[i] = num == 2 ? s * omx * omx : (float)(s * std::pow((double)omx, (double)num));
  }
  for (int i = 1; i <= np; ++i) {
    double sum = a[1] / 2.0;
    for (int j = 2; j <= np; ++j) {
      int m = (int)(((long long)(i - 1) * (j - 1)) % n);
      // Cosine symmetry folds m back into the np stored values: with n 51, index 40 reads the same
      // cosine as 11.
      if (m > nt) m = n - m;
      sum += (double)c[m + 1] * a[j];
    }
    coef[i] = (float)(sum * 2.0 / n);
  }
  int k = np;
  while (k >= 1 && std::fabs(coef[k]) < cutoff) --k;
  if (k < 1) k = np;   // none reaches the cutoff: keep them all
  n_taps_ = 2 * k - 1;
  coefs_.reserve(n_taps_);
  for (int i = k; i >= 2; --i) coefs_.push_back(coef[i]);
  for (int i = 1; i <= k; ++i) coefs_.push_back(coef[i]);
  history_.assign(n_taps_, 0.0f);
  pos_ = 0;
}

float MaxFlatLowpass::filter(float input, bool need_output) {
  if (n_taps_ == 0) return 0.0f;
  history_[pos_] = input;
  float sum = 0.0f;
  if (need_output) {
    for (int t = 0; t < n_taps_; ++t) {
      sum += history_[pos_] * coefs_[t];
      if (++pos_ == n_taps_) pos_ = 0;
    }
  }
  // A summing pass has walked pos_ full circle to the newest slot, so in both cases one step back
  // lands on the oldest, overwritten next.
  if (--pos_ < 0) pos_ = n_taps_ - 1;
  return sum;
}

void MaxFlatLowpass::reset() {
  std::fill(history_.begin(), history_.end(), 0.0f);
  pos_ = 0;
}
