#pragma once
// Helpers of the speech tests: the share of a stretch of sound's power in a band.

#include "complex_float_Matrix.h"
#include "taMath_float.h"

#include <cmath>
#include <vector>

// share of the power of samples [st, st + n) at 44.1 kHz between lo and hi Hz (Hann window)
inline double BandShare(const std::vector<float>& o, int st, int n, double lo, double hi) {
  float_Matrix w;
  w.SetGeom(1, n);
  for (int i = 0; i < n; ++i) w.el[i] = o[st + i] * (0.5f - 0.5f * std::cos(2 * (float)M_PI * i / n));
  complex_float_Matrix spec;
  taMath_float::fft_real(&spec, &w);
  double in = 0, all = 0;
  for (int k = 1; k < n / 2; ++k) {
    const double hz = k * 44100.0 / n, p = (double)spec.Real(k) * spec.Real(k) + (double)spec.Imag(k) * spec.Imag(k);
    all += p;
    if (hz >= lo && hz <= hi) in += p;
  }
  return all > 0 ? in / all : 0;
}
