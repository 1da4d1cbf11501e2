#pragma once
// NoiseGenerator: the synthesizer's own reproducible noise, s = frac(377 s) from the seed
// 0.7892347, output s - 0.5 (in -0.5 .. 0.5). Plain class of the vocal tract.

#include <cmath>

class NoiseGenerator {
 public:
  float next() {
    seed_ = seed_ * 377.0f;
    seed_ = seed_ - std::trunc(seed_);
    return seed_ - 0.5f;
  }
  void reset() { seed_ = kSeed; }

 private:
  static constexpr float kSeed = 0.7892347f;
  float seed_ = kSeed;
};
