#pragma once
// TiledGpRFOneToOneWtsPrjnSpec: the full tiled group receptive fields, with one initial
// weight between units of the same index in their groups and another for all other pairs.

#include "TiledGpRFPrjnSpec.h"

class TiledGpRFOneToOneWtsPrjnSpec : public TiledGpRFPrjnSpec {
 public:
  float one_to_one_wt;   // weight between units of the same index in their groups
  float other_wt;        // weight between all other pairs

  void C_Init_Weights(Projection* prjn, RecvCons* cg, Unit* ru) override;

  TA_SIMPLE_BASEFUNS(TiledGpRFOneToOneWtsPrjnSpec, TiledGpRFPrjnSpec);
 private:
  void Initialize() {
    one_to_one_wt = 0.8f;
    other_wt = 0.2f;
    init_wts = true;
  }
  void Destroy() {}
};
