#pragma once
// RandomPrjnSpec: one independent draw per (receiving, sending) pair, connecting the pair
// when the draw falls below p_con. The pattern is drawn whole first (receivers outer,
// senders inner, exactly R x S draws from the default generator), so both sides are then
// allocated exactly and nothing can overflow. self_con and sym_self are not read: on a self
// projection a unit receives from itself with probability p_con.

#include "ProjectionSpec.h"
#include "RndSeed.h"

class RandomPrjnSpec : public ProjectionSpec {
 public:
  float p_con;       // overall probability of connection, kept within 0..1
  bool sym_self;     // declared for symmetry with UniformRndPrjnSpec; this pattern ignores it
  bool same_seed;    // replay rndm_seed at each connect: the same pattern every time
  RndSeed rndm_seed; // the stored generator state used with same_seed

  void Connect_impl(Projection* prjn) override;

  // the edit rule this spec shares with the other probability-driven specs
  static void ClipPCon(float& p) {
    if (p > 1.0f) p = 1.0f;
    if (p < 0.0f) p = 0.0f;
  }
  // one uniform [0, 1) draw from the default generator (0 without one)
  static double DrawUniform();

  TA_SIMPLE_BASEFUNS(RandomPrjnSpec, ProjectionSpec);
 public:
 protected:
  void UpdateAfterEdit_impl() override;
 private:
  void Initialize();
  void Destroy() {}
};
