#pragma once
// TubeResampler: converts the tube model's sample stream (its rate follows from the tract
// length) to the sound buffer's rate by band-limited interpolation: a Kaiser-windowed sinc
// of 13 zero crossings (beta 5.658, cutoff 11/13 of the input Nyquist frequency) tabulated
// at 256 points per crossing with linear interpolation, convolved with a ring of 1024 input
// samples; up- and down-sampling take their own loops. Output samples are appended to a
// vector the owner keeps; peak is the largest absolute output since the last reset.
//
// Input reaches the output in blocks (fill_size at a time); flush() pushes the zeros that
// let every sample pushed so far through, so the end of an utterance is not lost.
// Plain class, owned by the vocal tract (which also owns `out`).

#include <cstdint>
#include <vector>

class TubeResampler {
 public:
  static constexpr int kZeroCrossings = 13;
  static constexpr int kPointsPerCrossing = 256;
  static constexpr int kResponseLength = kZeroCrossings * kPointsPerCrossing;   // 3328
  static constexpr int kRingSize = 1024;

  TubeResampler(int in_rate, float out_rate, std::vector<float>& out);
  void setupConversion(int in_rate, float out_rate);
  void buildKaiserFilter();
  void push(float sample);
  void drain();
  // lets every sample pushed so far reach the output
  void flush();
  void reset();

  float ratio = 0.0f;
  int fill_pos = 0;
  int empty_pos = 0;
  int pad = 0;
  int fill_size = 0;
  uint32_t time_step = 0;
  int filter_step = 0;
  uint32_t phase_step = 0;
  uint32_t time_reg = 0;
  int fill_count = 0;
  float peak = 0.0f;
  int n_out = 0;
  std::vector<float> impulse;
  std::vector<float> impulse_delta;
  std::vector<float> ring;
  std::vector<float>& out;
};
