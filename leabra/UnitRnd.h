#pragma once
// UnitRnd: random draws for unit steps from a counter-based stream. A draw is a pure function
// of (seed, unit flat index, step, draw number), so it does not depend on which task runs the
// unit or in what order: a seeded run draws the same values for any thread count.

#include <cstdint>

#include "Random.h"

namespace UnitRnd {

// uniform in [0, 1) with 53 bits
double Uniform(uint64_t seed, int flat_idx, uint64_t step, uint32_t k = 0);
// standard normal (Box-Muller over two uniform draws)
double Gauss(uint64_t seed, int flat_idx, uint64_t step);
// one draw from spec's distribution: UNIFORM, GAUSSIAN and NONE from the stream; the other
// distributions have no counter-based form and draw from the calling thread's generator
double Gen(const Random& spec, uint64_t seed, int flat_idx, uint64_t step);

}  // namespace UnitRnd
