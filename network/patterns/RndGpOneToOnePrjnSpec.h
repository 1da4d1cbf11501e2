#pragma once
// RndGpOneToOnePrjnSpec: pairs unit groups by index and, within a pair, gives every receiving
// unit the same number k of connections from a fresh random permutation of the sending
// group's units (k = sending group size * p_con, rounded). The sending side is allocated by
// an estimate with a margin; a sender drawn more often than its room allows loses that
// connection (the group reports it). With same_seed the generator is restored from
// rndm_seed before drawing, so every connect makes the same pattern.

#include "GpOneToOnePrjnSpec.h"
#include "RndSeed.h"

class RndGpOneToOnePrjnSpec : public GpOneToOnePrjnSpec {
 public:
  float p_con;        // share of a sending group's units each receiving unit receives from (0..1)
  bool same_seed;     // restore rndm_seed before drawing (same pattern every connect)
  RndSeed rndm_seed;  // the stored generator state used with same_seed

  void Connect_impl(Projection* prjn) override;

  TA_SIMPLE_BASEFUNS(RndGpOneToOnePrjnSpec, GpOneToOnePrjnSpec);
 protected:
  void UpdateAfterEdit_impl() override;

 private:
  void Initialize();
  void Destroy() {}
};
