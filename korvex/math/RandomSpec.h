#pragma once
// RandomSpec: a Random used as a parameter record of a spec (weight initialisation, noise,
// initial values). It adds nothing; it is the type the specs declare.

#include "Random.h"

class RandomSpec : public Random {
 public:
  TA_SIMPLE_BASEFUNS(RandomSpec, Random);
 private:
  void Initialize() {}
  void Destroy() {}
};
