/*
 * Builds one period of the source waveform, reshapes the pulse's fall on request and reads samples
 * from it. The constructor fixes rise_end, fall_end and fall_delta, which bound the span
 * updateTable may rewrite; the rise is computed just once. Each getSample call advances the shared
 * position by two half-steps and passes both interpolated values through lowpass, so reset clears
 * both.
 */
#include "GlottalPulseTable.h"
#include "taMisc.h"

#include <algorithm>
#include <cmath>

GlottalPulseTable::GlottalPulseTable(bool sine, float tube_rate, float rise, float fall_min, float fall_max)
    : lowpass(0.2f, 0.1f, 1e-8f) {
  const float r0 = rise, fmin0 = fall_min, fmax0 = fall_max;
  rise = std::min(100.0f, std::max(0.0f, rise));
  // Each limit uses the value clamped before it, so the order matters: rise 40 with fall_max 70
  // leaves 60, and fall_min is then held to 60.
  fall_max = std::min(100.0f - rise, std::max(0.0f, fall_max));
  fall_min = std::min(fall_max, std::max(0.0f, fall_min));
  if (!sine && (rise != r0 || fall_max != fmax0 || fall_min != fmin0))
    taMisc::Warning("GlottalPulseTable: glottal pulse rise " + taString(r0) + " and fall " + taString(fmin0) + " .. " +
                        taString(fmax0) + " percent do not fit one period -- using rise " + taString(rise) +
                        " and fall " + taString(fall_min) + " .. " + taString(fall_max));
  rise_end = (int)std::rint(rise / 100.0 * kSize);
  fall_end = (int)std::rint((rise + fall_max) / 100.0 * kSize);
  fall_end = std::min(fall_end, kSize);
  fall_length = (float)(fall_end - rise_end);
  // With rise 40 and fall 24 to 32, rise_end is 205, fall_end 369 and fall_delta 41, so full
  // amplitude ends the fall at entry 328.
  fall_delta = (float)std::rint((fall_max - fall_min) / 100.0 * kSize);
  step = tube_rate > 0 ? (float)kSize / tube_rate : 0.0f;
  max_freq_ = tube_rate > 0 ? std::nextafter(2.0f * tube_rate, 0.0f) : 0.0f;
  if (sine) {
    for (int i = 0; i < kSize; ++i) table[i] = (float)std::sin(6.28318530717958647692 * i / kSize);
    return;
  }
  for (int i = 0; i < rise_end; ++i) {
    const float x = (float)i / (float)rise_end;
    table[i] = 3.0f * x * x - 2.0f * x * x * x;
  }
  for (int i = rise_end; i < fall_end; ++i) {
    const float k = (float)(i - rise_end) / fall_length;
    table[i] = 1.0f - k * k;
  }
  for (int i = fall_end; i < kSize; ++i) table[i] = 0.0f;
}

void GlottalPulseTable::updateTable(float amplitude) {
  const float a = std::min(1.0f, std::max(0.0f, amplitude));
  const float new_end = (float)fall_end - std::rintf(a * fall_delta);
  // If the fall has shrunk to nothing this divides by zero, but e then equals rise_end and the
  // loop using inc makes no pass.
  const float inc = 1.0f / (new_end - (float)rise_end);
  const int e = std::max(rise_end, std::min(fall_end, (int)new_end));
  float x = 0.0f;
  for (int i = rise_end; i < e; ++i) {
    table[i] = 1.0f - x * x;
    x += inc;
  }
  for (int i = e; i < fall_end; ++i) table[i] = 0.0f;
}

float GlottalPulseTable::getSample(float frequency) {
  // Negating the range test sends NaN here too, since a comparison with NaN is false.
  if (!(frequency >= 0.0f && frequency <= max_freq_)) {
    const float f = std::isnan(frequency) || frequency < 0.0f ? 0.0f : max_freq_;
    if (!freq_warned_) {
      taMisc::Warning("GlottalPulseTable: a glottal frequency of", taString(frequency),
                      "Hz is outside the oscillator's range -- using", taString(f), "Hz");
      freq_warned_ = true;
    }
    frequency = f;
  }
  float out = 0.0f;
  for (int k = 0; k < 2; ++k) {
    position += (frequency * 0.5f) * step;
    if (position > 511.0f) position -= 512.0f;
    // a position of 511.x steps back to -0.x: it reads from entry 0
    int i = (int)position;
    if (i < 0 || i > 511) i = 0;
    int j = i + 1;
    if (j > 511) j -= 512;
    const float v = table[i] + (position - (float)i) * (table[j] - table[i]);
    out = lowpass.filter(v, k == 1);
  }
  return out;
}

void GlottalPulseTable::reset() {
  position = 0.0f;
  lowpass.reset();
}
