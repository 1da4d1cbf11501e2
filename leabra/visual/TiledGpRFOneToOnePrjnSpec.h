#pragma once
// TiledGpRFOneToOnePrjnSpec: the tiled group receptive fields between layers whose groups
// share one inner structure -- within each group pair of a tile only units of the same index
// (from the given start indices) connect. Optional weights are a gaussian tuning curve over
// the sending group's position in the tile.

#include "TiledGpRFPrjnSpec.h"

class TiledGpRFOneToOnePrjnSpec : public TiledGpRFPrjnSpec {
 public:
  float gauss_sigma;   // width of the gaussian over the tile, in normalised units (init_wts only)
  int su_idx_st;       // first sending unit within each group
  int ru_idx_st;       // first receiving unit within each group
  int gp_n_cons;       // units to connect per group; -1 (or 0) = all

  void Connect_UnitGroup(Projection* prjn, Layer* recv_lay, Layer* send_lay, int rgpidx, int sgpidx,
                         bool alloc_loop) override;
  void C_Init_Weights(Projection* prjn, RecvCons* cg, Unit* ru) override;

  TA_SIMPLE_BASEFUNS(TiledGpRFOneToOnePrjnSpec, TiledGpRFPrjnSpec);
 private:
  void Initialize() {
    gauss_sigma = 1.0f;
    su_idx_st = 0;
    ru_idx_st = 0;
    gp_n_cons = -1;
  }
  void Destroy() {}
};
