#pragma once
// GlottalPulseTable: the glottal source of the speech synthesizer, a wavetable oscillator of
// one period (512 entries) of the glottal airflow -- a rise (3x^2 - 2x^3) and fall (1 - x^2)
// pulse, or a sine -- read with linear interpolation at twice the tube sample rate through a
// maximally flat low-pass filter (beta 0.2, gamma 0.1, cutoff 1e-8), every second output
// kept. The pulse's fall shortens from fall_max to fall_min percent of the period as the
// glottal amplitude rises from 0 to 1 (updateTable).
//
// Settings outside the table are clamped, with a warning: rise and fall percentages to
// 0 .. 100 with rise + fall_max at most 100 (the fall would run past the table), fall_min at
// most fall_max; frequencies to 0 .. just below twice the tube rate (one sub-step must stay
// inside one period). Plain class, owned by the vocal tract.

#include "MaxFlatLowpass.h"

#include <array>

class GlottalPulseTable {
 public:
  static constexpr int kSize = 512;

  GlottalPulseTable(bool sine, float tube_rate, float rise, float fall_min, float fall_max);
  // rewrites the fall for a glottal amplitude in 0 .. 1 (pulse waveform only)
  void updateTable(float amplitude);
  // the next output sample at the tube rate for a fundamental frequency in Hz
  float getSample(float frequency);
  void reset();

  int rise_end = 0;
  int fall_end = 0;
  float fall_length = 0.0f;
  float fall_delta = 0.0f;
  float step = 0.0f;
  float position = 0.0f;
  std::array<float, kSize> table{};
  MaxFlatLowpass lowpass;

 private:
  float max_freq_ = 0.0f;
  bool freq_warned_ = false;
};
