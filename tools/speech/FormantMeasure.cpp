/*
 * Estimates the resonance peaks of a stretch of samples by linear prediction. The stretch is
 * low-passed, decimated, pre-emphasised and windowed, then a 12th-order all-pole model is fitted
 * to its autocorrelation. Peaks of the model's envelope are returned in Hz, lowest first, at most
 * max_n of them. An empty result means unusable input or no peak.
 */
#include "FormantMeasure.h"

#include <algorithm>
#include <cmath>
#include <complex>

std::vector<double> FormantMeasure::Measure(const std::vector<float>& samples, double rate, int start, int len,
                                            int max_n) {
  std::vector<double> out;
  if (start < 0 || len < 256 || start + len > (int)samples.size() || rate <= 0) return out;
  // low-pass (windowed sinc at 0.45 of the new Nyquist) and decimate to about 11 kHz
  const int dec = std::max(1, (int)std::lround(rate / 11025.0));
  // At 44100 Hz, dec is 4, fs 11025 and fc 0.1125.
  const double fs = rate / dec, fc = 0.45 * fs / rate;   // cycles per input sample
  const int half = 8 * dec;
  std::vector<double> h(2 * half + 1);
  double hs = 0;
  for (int i = -half; i <= half; ++i) {
    const double x = 2 * M_PI * fc * i;
    const double sinc = i == 0 ? 2 * fc : std::sin(x) / (M_PI * i);
    const double w = 0.54 + 0.46 * std::cos(M_PI * i / half);
    h[i + half] = sinc * w;
    hs += h[i + half];
  }
  // Unit sum keeps the gain at zero frequency at 1.
  for (double& v : h) v /= hs;
  std::vector<double> x;
  // Starting and stopping half a filter inside the stretch keeps every read within it.
  for (int n = start + half; n + half < start + len; n += dec) {
    double s = 0;
    for (int i = -half; i <= half; ++i) s += h[i + half] * samples[n + i];
    x.push_back(s);
  }
  const int N = (int)x.size();
  if (N < 64) return out;
  // pre-emphasis and window
  std::vector<double> y(N);
  for (int n = N - 1; n > 0; --n) y[n] = x[n] - 0.97 * x[n - 1];
  y[0] = x[0];
  for (int n = 0; n < N; ++n) y[n] *= 0.54 - 0.46 * std::cos(2 * M_PI * n / (N - 1));
  // autocorrelation and Levinson-Durbin
  const int p = 12;
  std::vector<double> r(p + 1, 0.0), a(p + 1, 0.0), tmp(p + 1);
  for (int k = 0; k <= p; ++k)
    for (int n = k; n < N; ++n) r[k] += y[n] * y[n - k];
  // Silence would divide by zero below; the negated test also catches NaN.
  if (!(r[0] > 0)) return out;
  r[0] *= 1.0 + 1e-9;
  a[0] = 1;
  double err = r[0];
  for (int i = 1; i <= p; ++i) {
    double acc = r[i];
    for (int j = 1; j < i; ++j) acc += a[j] * r[i - j];
    const double k = -acc / err;
    // The update pairs a[j] with a[i - j], so both must come from the previous order.
    tmp = a;
    for (int j = 1; j < i; ++j) a[j] = tmp[j] + k * tmp[i - j];
    a[i] = k;
    err *= 1 - k * k;
    if (!(err > 0)) break;
  }
  // envelope 1 / |A|^2 on a fine grid, its peaks from 90 Hz up
  const int G = 2048;
  std::vector<double> env(G + 1);
  for (int g = 0; g <= G; ++g) {
    const double w = M_PI * g / G;
    std::complex<double> A = 0;
    for (int j = 0; j <= p; ++j) A += a[j] * std::polar(1.0, -w * j);
    env[g] = 1.0 / std::norm(A);
  }
  for (int g = 1; g < G && (int)out.size() < max_n; ++g) {
    const double hz = fs / 2 * g / G;
    if (hz < 90) continue;
    if (env[g] > env[g - 1] && env[g] >= env[g + 1]) {
      // A parabola through the three log values places the peak between grid points: 0, 2, 1 gives
      // d = 1/6.
      const double l = std::log(env[g - 1]), c = std::log(env[g]), rr = std::log(env[g + 1]);
      const double den = l - 2 * c + rr;
      const double d = den != 0 ? 0.5 * (l - rr) / den : 0.0;
      out.push_back(fs / 2 * (g + d) / G);
    }
  }
  return out;
}
