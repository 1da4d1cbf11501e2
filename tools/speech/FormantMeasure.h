#pragma once
// FormantMeasure: the first formants of a steady stretch of sound, by linear prediction: the
// stretch is low-passed and decimated to about 11 kHz, pre-emphasised, Hamming-windowed, and
// an order-12 predictor (autocorrelation, Levinson-Durbin) gives a spectral envelope whose
// peaks, from the lowest up, are the formants (refined by a parabola through the peak).
// Used by the vowel fitting tool and by the tests of the synthesizer; needs no ear.

#include <vector>

class FormantMeasure {
 public:
  // formants (Hz, ascending) of samples[start .. start + len) at rate; at most max_n
  static std::vector<double> Measure(const std::vector<float>& samples, double rate, int start, int len,
                                     int max_n = 3);
};
