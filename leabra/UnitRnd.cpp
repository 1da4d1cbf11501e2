/*
 * Hashes the seed, unit index, step and draw number into 64 bits and shapes them into uniform or
 * normal values, with no stored state.
 */
#include "UnitRnd.h"

#include <cmath>

namespace {

// splitmix64's finaliser: a bijective mix with full avalanche
inline uint64_t Mix(uint64_t z) {
  z += 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

inline uint64_t Key(uint64_t seed, int flat_idx, uint64_t step, uint32_t k) {
  uint64_t h = Mix(seed);
  // The index fills the low 32 bits and k the high 32. The cast through uint32_t stops a negative
  // index from sign-extending into k's half.
  h = Mix(h ^ (uint64_t)(uint32_t)flat_idx ^ ((uint64_t)k << 32));
  return Mix(h ^ step);
}

}  // namespace

double UnitRnd::Uniform(uint64_t seed, int flat_idx, uint64_t step, uint32_t k) {
  // Dropping 11 bits leaves 53, which a double holds exactly; dividing by 2^53 keeps the result
  // below 1.
  return (double)(Key(seed, flat_idx, step, k) >> 11) * (1.0 / 9007199254740992.0);
}

double UnitRnd::Gauss(uint64_t seed, int flat_idx, uint64_t step) {
  const double u1 = 1.0 - Uniform(seed, flat_idx, step, 0);   // (0, 1]: log is finite
  const double u2 = Uniform(seed, flat_idx, step, 1);
  return std::sqrt(-2.0 * std::log(u1)) * std::cos(6.283185307179586 * u2);
}

double UnitRnd::Gen(const Random& spec, uint64_t seed, int flat_idx, uint64_t step) {
  switch (spec.type) {
    case Random::NONE: return spec.mean;
    // Here var is the half-width: mean .5 and var .2 give [.3, .7). For GAUSSIAN it multiplies a
    // standard normal, so it acts as the standard deviation.
    case Random::UNIFORM: return spec.mean + spec.var * (2.0 * Uniform(seed, flat_idx, step) - 1.0);
    case Random::GAUSSIAN: return spec.mean + spec.var * Gauss(seed, flat_idx, step);
    default: return spec.Gen(-1);
  }
}
