#pragma once
// RndSeed: a stored state of the default random generator, so that a spec (a projection with
// `same_seed`) can replay exactly the same draws each time it runs. The state is the
// generator's 624 words plus its position, held as ints in `seed` so that it saves with the
// object.

#include "taNBase.h"
#include "int_Array.h"

class RndSeed : public taNBase {
 public:
  int_Array seed;   // the saved generator state (empty until one is taken)

  // seeds the default generator from the clock and process id and keeps the new state
  virtual void NewSeed();
  // puts the saved state back into the default generator (takes the current one first when
  // nothing was saved yet)
  virtual void OldSeed();
  // keeps the current state of the default generator
  virtual void GetCurrent();
  // seeds the default generator with i and keeps that state
  virtual void Init(int i);

  TA_BASEFUNS(RndSeed, taNBase);
 public:
  void Copy_(const RndSeed& cp) { seed = cp.seed; }
 private:
  void Initialize() {}
  void Destroy() {}
};
