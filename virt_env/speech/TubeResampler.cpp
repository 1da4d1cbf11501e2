/*
 * Turns samples at one rate into samples at another by sliding a tabulated filter over a circular
 * store. push() fills the ring and calls drain() once a block is complete; drain() walks empty_pos
 * towards the write position and appends results to out. setupConversion() has to run before the
 * first push, since it builds the tables and sets the steps and the margin pad that both sides
 * rely on. The position between two input samples lives in time_reg as a 16-bit fraction.
 */
#include "TubeResampler.h"

#include <algorithm>
#include <cmath>

namespace {

// Sums the power series until a term no longer matters next to the sum; v = 0 ends after one pass
// with 1.
float BesselI0(float v) {
  float sum = 1.0f, term = 1.0f;
  int n = 1;
  do {
    const float t = (v / 2.0f) / (float)n;
    ++n;
    term *= t * t;
    sum += term;
  } while (term >= sum * 1e-21f);
  return sum;
}

inline int Down(int i) { return i == 0 ? TubeResampler::kRingSize - 1 : i - 1; }
inline int Up(int i) { return i == TubeResampler::kRingSize - 1 ? 0 : i + 1; }

}  // namespace

TubeResampler::TubeResampler(int in_rate, float out_rate, std::vector<float>& o)
    : impulse(kResponseLength, 0.0f), impulse_delta(kResponseLength, 0.0f), ring(kRingSize, 0.0f), out(o) {
  setupConversion(in_rate, out_rate);
}

// Stores one half of the symmetric response, so drain() runs over it twice, once for each side of
// the output point.
void TubeResampler::buildKaiserFilter() {
  const float cutoff = 11.0f / 13.0f;
  impulse[0] = cutoff;
  for (int i = 1; i < kResponseLength; ++i) {
    const float x = (float)i * 0.012271847f;   // pi / 256
    impulse[i] = std::sin(x * cutoff) / x;
  }
  const float beta = 5.658f, i0b = BesselI0(beta);
  for (int i = 0; i < kResponseLength; ++i) {
    const float r = (float)i / (float)kResponseLength;
    impulse[i] *= BesselI0(beta * std::sqrt(1.0f - r * r)) / i0b;
  }
  for (int i = 0; i < kResponseLength - 1; ++i) impulse_delta[i] = impulse[i + 1] - impulse[i];
  // The entry after the last counts as zero, so interpolation fades out there instead of reading
  // past the table.
  impulse_delta[kResponseLength - 1] = -impulse[kResponseLength - 1];
}

void TubeResampler::setupConversion(int in_rate, float out_rate) {
  buildKaiserFilter();
  // a rate of 0 or less would divide by zero: the converter then passes samples 1 to 1
  ratio = in_rate > 0 && out_rate > 0 ? out_rate / (float)in_rate : 1.0f;
  // Input advance per output in 1/65536 sample: a ratio of 2 gives 32768, two outputs for each
  // input.
  time_step = (uint32_t)std::rint(65536.0 / (double)ratio);
  const double eff = 65536.0 / (double)time_step;
  if (ratio >= 1.0f) {
    filter_step = kPointsPerCrossing;
    pad = kZeroCrossings;
  } else {
    // Down-sampling widens the filter: ratio 0.5 gives 32768, or 128 table entries per input, so a
    // side spans 26 inputs and pad becomes 27.
    phase_step = (uint32_t)std::rint((double)ratio * 65536.0);
    pad = (int)(kZeroCrossings / eff) + 1;
  }
  std::fill(ring.begin(), ring.end(), 0.0f);
  // Two margins stay out of the block, so a drain still finds its older and newer neighbours: pad
  // 13 leaves 998.
  fill_size = kRingSize - 2 * pad;
  fill_pos = pad;
}

void TubeResampler::push(float sample) {
  ring[fill_pos] = sample;
  fill_pos = Up(fill_pos);
  if (++fill_count >= fill_size) {
    drain();
    fill_count = 0;
  }
}

void TubeResampler::drain() {
  // Stops pad samples short of the write position, because the right side reads that far ahead.
  int end = fill_pos - pad;
  if (end < 0) end += kRingSize;
  if (end < empty_pos) end += kRingSize;
  const float* imp = impulse.data();
  const float* dlt = impulse_delta.data();
  while (empty_pos < end) {
    float s = 0.0f;
    if (ratio >= 1.0f) {
      float w = (float)(time_reg & 255) / 256.0f;
      int idx = empty_pos;
      for (uint32_t t = (time_reg >> 8) & 255; t < (uint32_t)kResponseLength; t += (uint32_t)filter_step) {
        s += ring[idx] * (imp[t] + dlt[t] * w);
        idx = Down(idx);
      }
      // The complement turns the distance to the left sample into that to the right one: 0x4000
      // becomes 0xBFFF, entry 191 plus 255/256.
      time_reg = ~time_reg;
      w = (float)(time_reg & 255) / 256.0f;
      idx = Up(empty_pos);
      for (uint32_t t = (time_reg >> 8) & 255; t < (uint32_t)kResponseLength; t += (uint32_t)filter_step) {
        s += ring[idx] * (imp[t] + dlt[t] * w);
        idx = Up(idx);
      }
      time_reg = ~time_reg;
    } else {
      uint32_t p = (uint32_t)std::rint((float)(time_reg & 65535) * ratio);
      int idx = empty_pos;
      while ((p >> 8) < (uint32_t)kResponseLength) {
        s += ring[idx] * (imp[p >> 8] + dlt[p >> 8] * (float)(p & 255) / 256.0f);
        idx = Down(idx);
        p += phase_step;
      }
      p = (uint32_t)std::rint((float)((~time_reg) & 65535) * ratio);
      idx = Up(empty_pos);
      while ((p >> 8) < (uint32_t)kResponseLength) {
        s += ring[idx] * (imp[p >> 8] + dlt[p >> 8] * (float)(p & 255) / 256.0f);
        idx = Up(idx);
        p += phase_step;
      }
    }
    if (std::fabs(s) > peak) peak = std::fabs(s);
    ++n_out;
    out.push_back(s);
    time_reg += time_step;
    // The bits above 16 are whole input samples to move on; end wraps along with empty_pos so that
    // the loop test still holds.
    empty_pos += (int)(time_reg >> 16);
    if (empty_pos >= kRingSize) {
      empty_pos -= kRingSize;
      end -= kRingSize;
    }
    time_reg &= 0xFFFF;
  }
}

void TubeResampler::flush() {
  // pad zeros put the last real sample at the drain's end (pushed as input, so the ring
  // drains on the way when it is full)
  for (int i = 0; i < pad; ++i) push(0.0f);
  drain();
  fill_count = 0;
}

void TubeResampler::reset() {
  empty_pos = 0;
  time_reg = 0;
  fill_count = 0;
  peak = 0.0f;
  n_out = 0;
  // The first outputs reach back before the first pushed sample, so old contents would leak into
  // them. The tables, the ratio and out are kept.
  std::fill(ring.begin(), ring.end(), 0.0f);
  fill_pos = pad;
  fill_size = kRingSize - 2 * pad;
}
