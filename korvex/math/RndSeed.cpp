/*
 * Saves and restores a generator's complete state, so a run can restart at the same point. NewSeed
 * and Init reseed first and then capture through GetCurrent; OldSeed writes the capture back.
 * Capture and restore act on whatever GetRnd(-1) gives the calling thread.
 */
#include "RndSeed.h"
#include "MTRnd.h"

#include <vector>

TA_TYPE_REG(RndSeed, taNBase, "random seeds: can control the random number generator to restart at the same pseudo-random point or at a new one", "") {
  reg.Member(&RndSeed::seed, "seed", "READ_ONLY", "the saved state of the random generator");
  reg.Method(&RndSeed::NewSeed, "NewSeed", "BUTTON", "set the random generator to a new seed from the clock and keep it");
  reg.Method(&RndSeed::OldSeed, "OldSeed", "BUTTON", "restore the random generator to the saved state");
  reg.Method(&RndSeed::GetCurrent, "GetCurrent", "BUTTON", "keep the current state of the random generator");
  reg.Method(&RndSeed::Init, "Init", "BUTTON", "seed the random generator with a number and keep that state", {"i"});
}

void RndSeed::GetCurrent() {
  std::vector<uint32_t> st;
  MTRnd::GetRnd(-1)->GetState(st);
  seed.SetSize((int)st.size());
  // The cast to int keeps the 32 bits, and OldSeed casts them back unchanged.
  for (int i = 0; i < seed.size; ++i) seed.FastEl(i) = (int)st[i];
}

void RndSeed::NewSeed() {
  MTRnd::InitSeeds(MTRnd::GetTimePidSeed());
  GetCurrent();
}

void RndSeed::Init(int i) {
  MTRnd::InitSeeds((uint32_t)i);
  GetCurrent();
}

void RndSeed::OldSeed() {
  // With nothing saved yet, the current state becomes the saved one, so a later call returns to
  // this point.
  if (seed.size == 0) {
    GetCurrent();
    return;
  }
  std::vector<uint32_t> st(seed.size);
  for (int i = 0; i < seed.size; ++i) st[i] = (uint32_t)seed.FastEl(i);
  // A state that SetState refuses is reported with its size.
  if (TestError(!MTRnd::GetRnd(-1)->SetState(st), "OldSeed", "the saved seed has",
                taString(seed.size), "values, not a generator state of",
                taString(MTRnd::N + 1), "- the generator is left as it was"))
    return;
}
